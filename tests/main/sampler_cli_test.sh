#!/usr/bin/env bash
# The program as a user starts it: exit statuses, streams and files of a few whole runs.
set -u
sampler=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check LABEL CONDITION...
  local label=$1; shift
  if "$@"; then echo "ok: $label"; else echo "FAILED: $label"; failures=$((failures + 1)); fi
}

cd "$work"
"$sampler" 1 2 > usage.out 2> usage.err
check "usage exits 0" test $? -eq 0
check "usage text" diff <(printf 'Running Essential Graph Sampling\n\nProgram should be called with 5 arguments: n_vars n_itsBetweenSamples n_samples savePath\n\n') usage.out
check "usage writes no file" test "$(ls | wc -l)" -eq 2

mkdir out
"$sampler" --seed 11 5 10 250 out/ > run.out 2> run.err
check "run exits 0" test $? -eq 0
check "run is silent on stderr" test ! -s run.err
check "250 samples and a summary" test "$(ls out | wc -l)" -eq 251
check "last sample" test -s out/essCG.n5.it10.sample249.eNet
check "summary" test -s out/EssentialGraphGenerationSummary.n5.i10.txt

"$sampler" 3 1 1 missing/ > lost.out 2> lost.err
check "unwritable path fails" test $? -ne 0
check "unwritable path is named" grep -q "cannot write missing/essCG.n3.it1.sample0.eNet" lost.err

"$sampler" --bogus 3 1 1 out/ > bad.out 2> bad.err
check "unknown option fails" test $? -eq 2

echo "$((14 - failures)) passed, $failures failed"
test "$failures" -eq 0
