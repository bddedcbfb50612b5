#!/usr/bin/env bash
# The stream layouts end to end: they hold the graphs of the per-sample files of the same seed
# (converted back byte for byte), survive a kill and a failed write (resumed to the bytes of an
# uninterrupted run), and a second process on the same run is refused.
set -u
sampler=$1
convert=$2
source "$(dirname "$0")/../support/checks.sh"
cd "$work"

# waitForSamples RECORD TOTAL: returns once the record counts a sample of chain 0, not its last.
waitForSamples() {
  local record=$1 total=$2 count
  for _ in $(seq 1 3000); do
    count=$(grep -o '"samplesCompleted": [0-9]*' "$record" 2> /dev/null | head -n 1 | grep -o '[0-9]*$')
    [ -n "$count" ] && [ "$count" -gt 0 ] && [ "$count" -lt "$total" ] && return 0
    sleep 0.01
  done
  return 1
}

settings=(--seed 21 --chains 2)
shape=(7 10 400)
mkdir files stream gz back gzback
"$sampler" "${settings[@]}" "${shape[@]}" files/ > files.out
"$sampler" "${settings[@]}" --layout stream --statistics "${shape[@]}" stream/ > stream.out
"$sampler" "${settings[@]}" --layout stream.gz "${shape[@]}" gz/ > gz.out
check "a stream file per chain" test -s stream/essCG.n7.it10.samples.txt -a -s stream/essCG.n7.it10.chain1.samples.txt
check "a statistics table per chain" test "$(wc -l < stream/essCG.n7.it10.chain1.statistics.csv)" -eq 401
check "the same ratio lines" diff <(grep '^Percentage' files.out) <(grep '^Percentage' stream.out)
"$convert" stream/essCG.n7.it10.chain0-1.run.json back/
check "convert exits 0" test $? -eq 0
check "the stream converted gives the sample files" diff -r --exclude='*.txt' --exclude='*.json' files back
"$convert" gz/essCG.n7.it10.chain0-1.run.json gzback/
check "the gzip stream converted gives the sample files" diff -r --exclude='*.txt' --exclude='*.json' files gzback
check "the gzip stream is the plain one" cmp <(zcat gz/essCG.n7.it10.chain1.samples.txt.gz) stream/essCG.n7.it10.chain1.samples.txt
mkdir chosen
"$convert" --chain 1 --samples 3-4,9 --dot stream/essCG.n7.it10.chain0-1.run.json chosen/
check "chosen samples as DOT" test "$(ls chosen)" = "$(printf 'essCG.n7.it10.chain1.sample3.dot\nessCG.n7.it10.chain1.sample4.dot\nessCG.n7.it10.chain1.sample9.dot')"
check "DOT starts a digraph" grep -q '^digraph sample {$' chosen/essCG.n7.it10.chain1.sample9.dot
"$convert" --samples 9-3 x y > /dev/null 2> usage.err
check "a usage error exits 2" test $? -eq 2
check "on stderr" grep -q '^mvrcg-convert: --samples takes' usage.err

# resumeUntilDone NAME RECORD: resumes until the run completes (at most five sessions).
resumeUntilDone() {
  local status
  for _ in 1 2 3 4 5; do
    "$sampler" --resume "$2" >> "$1.resumed.out" 2>> "$1.resumed.err"
    status=$?
    [ "$status" -eq 0 ] && return 0
  done
  return 1
}

# A kill once the record counts samples, then resume: the stream and table of the whole run.
long=(--seed 5 --chains 2 --layout stream --statistics 9 100 60000)
mkdir whole killed
"$sampler" "${long[@]}" whole/ > /dev/null
"$sampler" "${long[@]}" killed/ > /dev/null 2>&1 &
pid=$!
record=killed/essCG.n9.it100.chain0-1.run.json
check "the record counts samples while the run goes" waitForSamples "$record" 60000
# Meanwhile a second process on the same run is refused, naming the first.
"$sampler" --resume "$record" > second.out 2> second.err
check "a second process is refused" test $? -eq 1
check "naming the one that holds the run" grep -q "the run is in use by process $pid" second.err
kill -KILL "$pid"
wait "$pid" 2> /dev/null
check "killed run resumes to the end" resumeUntilDone killed "$record"
for f in essCG.n9.it100.samples.txt essCG.n9.it100.chain1.samples.txt essCG.n9.it100.statistics.csv essCG.n9.it100.chain1.statistics.csv; do
  check "killed and resumed: $f" cmp "whole/$f" "killed/$f"
done
check "no lock left" test ! -e "$record.lock"

# A write that fails (the file size limit) stops the run, once told; resumed without the
# limit, it finishes to the bytes of the uninterrupted run. In both layouts.
failedWrite() {  # failedWrite NAME LIMIT-KIB N_VARS LAYOUT-ARGUMENTS...
  local name=$1 limit=$2 n=$3; shift 3
  mkdir "$name" "$name-whole"
  "$sampler" --seed 8 "$@" "$n" 20 200 "$name-whole/" > /dev/null
  (ulimit -f "$limit"; exec "$sampler" --seed 8 "$@" "$n" 20 200 "$name/") > "$name.out" 2> "$name.err"
  check "$name: a failed write exits 1" test $? -eq 1
  check "$name: named once" test "$(grep -c 'cannot write .*: File too large' "$name.err")" -eq 1
  check "$name: record says stopped" grep -q '"status": "stopped"' "$name"/*.run.json
  check "$name: with the reason" grep -q '"stopReason": "cannot write .*File too large"' "$name"/*.run.json
  check "$name: says how to resume" grep -q "^mvrcg-sampler: to resume: " "$name.err"
  check "$name: resumed once the disk is mended" resumeUntilDone "$name" "$name"/*.run.json
  check "$name: the files of the uninterrupted run" diff -r --exclude='*.txt' --exclude='*.json' "$name-whole" "$name"
}
failedWrite files-limit 2 40
failedWrite stream-limit 8 30 --layout stream --statistics

# A savePath folder that cannot take files is refused before anything is computed.
"$sampler" 3 1 5 missing/ > missing.out 2> missing.err
check "a missing folder exits 1" test $? -eq 1
check "and computes nothing" diff <(echo 'Running Essential Graph Sampling') missing.out
check "naming the file it could not create" grep -q '^mvrcg-sampler: cannot write missing/essCG.n3.it1.run.json.lock: No such file or directory$' missing.err
if [ "$(id -u)" -ne 0 ]; then
  mkdir readonly && chmod a-w readonly
  "$sampler" 3 1 5 readonly/ > readonly.out 2> readonly.err
  check "a read-only folder exits 1" test $? -eq 1
  check "and computes nothing" diff <(echo 'Running Essential Graph Sampling') readonly.out
fi

finish
