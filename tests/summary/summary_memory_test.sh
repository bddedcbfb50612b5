#!/usr/bin/env bash
# The summary under a small address-space limit (ulimit -v), with a sample count far beyond it:
# a clear message and status 1, never an out-of-memory kill. Takes a sampler and a summary built
# without the sanitizers, whose shadow memory no such limit leaves room for.
set -u
sampler=$1
summary=$2
source "$(dirname "$0")/../support/checks.sh"

cd "$work"
mkdir empty run
"$sampler" --seed 3 --layout stream 3 1 5 run/ > sampler.out
check "sampler writes a stream of 5 samples" test -f run/essCG.n3.it1.samples.txt

limited() {  # limited OUT ERR ARGS...: the summary under a 300 MB address-space limit
  local out=$1 err=$2; shift 2
  (ulimit -v 300000 && exec "$summary" "$@") > "$out" 2> "$err"
}

limited v.out v.err --version
check "the summary starts under the limit" test $? -eq 0
check "it prints its version" grep -Eqx "mvrcg-summary [0-9.]+" v.out

limited e.out e.err 0 100 200000000 empty/
check "an empty folder fails with 1" test $? -eq 1
check "the missing first sample is named" \
  grep -qx "mvrcg-summary: cannot read empty/essCG.n0.it100.sample0.eNet: No such file or directory" e.err

limited m.out m.err --layout stream 3 1 200000000 run/
check "a sample count beyond the limit fails with 1, not a kill" test $? -eq 1
check "the refusal says why and what to do" \
  grep -Eq "^mvrcg-summary: the statistics of 1 chain of 200000000 kept samples need [0-9]+ MiB, more than the [0-9]+ MiB of memory available; keep fewer samples \(--thin K, --warmup N\) or fewer chains$" m.err
check "nothing on standard output" test ! -s m.out

limited t.out t.err --thin 100000 --layout stream 3 1 200000000 run/
check "thinned to fit, it reads to where the stream ends, status 1" test $? -eq 1
check "the short stream is named" grep -q "^mvrcg-summary: cannot read run/essCG.n3.it1.samples.txt: it ends after 5 samples" t.err

limited r.out r.err --record run/essCG.n3.it1.run.json
check "the record of the same run reads under the limit" test $? -eq 0
check "and summarises its 5 samples" grep -qx "Summary of 1 chain, 5 samples per chain, graphs on 3 nodes" r.out

finish
