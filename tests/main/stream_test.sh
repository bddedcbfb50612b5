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
check "no lock left" test ! -e killed/essCG.n9.it100.lock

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
check "naming the folder" diff <(echo 'mvrcg-sampler: the folder missing/ does not exist') missing.err

# Runs that meet: a process that would write a file that a running process writes is refused,
# whatever the two runs and their records are called; runs of other chains of the same
# settings go on beside it.
mkdir meet apart
"$sampler" --seed 5 --chains 3 --layout stream --statistics 10 100 400000 meet/ > /dev/null 2>&1 &
pid=$!
record=meet/essCG.n10.it100.chain0-2.run.json
check "the long run counts samples" waitForSamples "$record" 400000
met() {  # met LABEL CHAIN ARGUMENTS...: refused, naming the long run's process and CHAIN
  local label=$1 chain=$2; shift 2
  "$sampler" "$@" > met.out 2> met.err
  check "$label: refused" test $? -eq 1
  check "$label: naming the process and the chain" grep -qF "the run is in use by process $pid, which writes chain $chain (its lock is on meet/essCG.n10.it100.lock)" met.err
  check "$label: in one line" test "$(wc -l < met.err)" -eq 1
}
met "a chain inside its range" 1 --seed 5 --chain-id 1 --layout stream --statistics 10 100 1000 meet/
met "another seed and record on chain 0" 0 --seed 2 --chains 2 --layout stream 10 100 50 meet/
met "per-sample files, which share the summary" 2 --seed 5 --chain-id 2 10 100 5 meet/
met "a range that reaches into it" 2 --seed 5 --chain-id 2 --chains 4 --layout stream 10 100 5 meet/
met "a resume of a chain inside" 0 --resume "$record"
"$sampler" --seed 5 --chain-id 3 --chains 2 --layout stream --statistics 10 100 300 meet/ > beside.out 2> beside.err
check "other chains of the same settings run beside it" test $? -eq 0
check "leaving the running one its lock" test -e meet/essCG.n10.it100.lock
kill -TERM "$pid"
wait "$pid"
check "the long run stops as asked" test $? -eq 143
count=$(grep -o '"samplesCompleted": [0-9]*' "$record" | head -n 1 | grep -o '[0-9]*$')
check "its stream holds the counted samples" test "$(wc -l < meet/essCG.n10.it100.samples.txt)" -eq $((count + 1))
check "and no NUL byte" cmp <(tr -d '\000' < meet/essCG.n10.it100.samples.txt) meet/essCG.n10.it100.samples.txt
check "the last run to end removes the lock" test ! -e meet/essCG.n10.it100.lock
"$sampler" --seed 5 --chain-id 3 --chains 2 --layout stream --statistics 10 100 300 apart/ > /dev/null
for f in chain3.samples.txt chain4.samples.txt chain3.statistics.csv chain4.statistics.csv; do
  check "run beside the other as alone: $f" cmp apart/essCG.n10.it100.$f meet/essCG.n10.it100.$f
done

# A stopped run whose stream and table hold bytes after the lengths the record counts, as a full
# disk or a power loss leaves them (the start of a gzip member, half a line): resume reads only
# the counted bytes and cuts the rest off. Lengths that do not hold exactly the counted samples
# and rows are refused before anything is cut. (The run of 1000 samples, its record then asking
# for 4000, is the run of 4000 stopped after 1000 at the same place however fast the machine is:
# a chain's samples depend on its seed alone.)
# stoppedAfter1000 FOLDER LAYOUT: the record of the run of 4000 samples, stopped after 1000.
stoppedAfter1000() {
  "$sampler" --seed 3 --layout "$2" --statistics 8 20 1000 "$1/" > /dev/null
  sed -i 's/"1000",/"4000",/;s/"n_samples": 1000,/"n_samples": 4000,/;s/"status": "complete"/"status": "stopped"/' "$1/essCG.n8.it20.run.json"
}
for layout in stream stream.gz; do
  name=tail-$layout
  mkdir "$name" "$name-whole" "$name-short"
  "$sampler" --seed 3 --layout "$layout" --statistics 8 20 4000 "$name-whole/" > /dev/null
  stoppedAfter1000 "$name" "$layout"
  record=$name/essCG.n8.it20.run.json
  stream=$(ls "$name"/essCG.n8.it20.samples.txt*)
  table=$name/essCG.n8.it20.statistics.csv
  if [ "$layout" = stream.gz ]; then
    printf '0\tx\n' | gzip -1 | head -c 12 >> "$stream"
  else
    printf '99999\t0-' >> "$stream"
  fi
  printf '0,17,3' >> "$table"
  check "$name: resumed past the bytes after the counted ones" resumeUntilDone "$name" "$record"
  check "$name: the text of the uninterrupted run" cmp <(zcat -f "$name-whole/$(basename "$stream")") <(zcat -f "$stream")
  check "$name: the table of the uninterrupted run" cmp "$name-whole/essCG.n8.it20.statistics.csv" "$table"

  stoppedAfter1000 "$name-short" "$layout"
  record=$name-short/essCG.n8.it20.run.json
  cp "$record" "$name.json"
  kept() { ls "$name-short" | grep -v 'run.json$' | sed "s|^|$name-short/|" | xargs cat | md5sum; }
  before=$(kept)
  for member in streamBytes statisticsBytes; do
    for bytes in 0 5 200; do
      sed "s/\"$member\": [0-9]*/\"$member\": $bytes/" "$name.json" > "$record"
      "$sampler" --resume "$record" > short.out 2> short.err
      check "$name: $member $bytes is refused" test $? -eq 1
      check "$name: $member $bytes: saying why" grep -q "hold [a-z0-9]* \(samples\|rows\), not the 1000 it counts\|expected a line end\|expected the header\|the gzip data is damaged" short.err
    done
  done
  check "$name: the refusals cut nothing" test "$(kept)" = "$before"
done

# A lock file left by a kill after the run was complete goes with the next resume of the run,
# or the next run of the same settings.
touch tail-stream/essCG.n8.it20.lock
"$sampler" --resume tail-stream/essCG.n8.it20.run.json > stale.out 2> stale.err
check "the resume of a complete run exits 0" test $? -eq 0
check "and removes the stale lock" test ! -e tail-stream/essCG.n8.it20.lock
touch tail-stream/essCG.n8.it20.lock
"$sampler" --seed 3 --chain-id 7 8 20 3 tail-stream/ > /dev/null
check "so does a later run of other chains" test ! -e tail-stream/essCG.n8.it20.lock

# A folder that takes no new file, whose files are writable, with a stale lock: a run and a
# resume there are refused before any file is touched. (Root writes into any folder, so as root
# the runs are made by nobody.)
mkdir readonly
"$sampler" --seed 6 --layout stream --statistics 5 10 300 readonly/ > /dev/null
sed -i 's/"status": "complete"/"status": "running"/' readonly/essCG.n5.it10.run.json
touch readonly/essCG.n5.it10.lock
chmod a+rw readonly/*
chmod a-w readonly
chmod a+rx "$work"
asUser=()
[ "$(id -u)" -eq 0 ] && asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if "${asUser[@]}" test ! -w readonly && "${asUser[@]}" test -w readonly/essCG.n5.it10.samples.txt; then
  before=$(cat readonly/* | md5sum)
  "${asUser[@]}" "$sampler" --seed 6 --layout stream --statistics 5 10 300 readonly/ > readonly.out 2> readonly.err
  check "a run in a read-only folder exits 1" test $? -eq 1
  check "and computes nothing" diff <(echo 'Running Essential Graph Sampling') readonly.out
  check "naming the folder" diff <(echo 'mvrcg-sampler: cannot write in the folder readonly/: Permission denied') readonly.err
  "${asUser[@]}" "$sampler" --resume readonly/essCG.n5.it10.run.json > readonly.out 2> readonly.err
  check "a resume there exits 1" test $? -eq 1
  check "naming the folder" diff <(echo 'mvrcg-sampler: cannot resume from readonly/essCG.n5.it10.run.json: cannot write in the folder readonly/: Permission denied') readonly.err
  check "its files are as they were" test "$(cat readonly/* | md5sum)" = "$before"
else
  echo "skipped: a read-only folder (no user here for whom the folder is read-only)"
fi
chmod u+w readonly

# The record cannot be written at the stop (the inodes run out, so no new record replaces the
# first, which counts nothing): the message says what the record holds and what a resume from
# it does, and once there is room the resume gives the uninterrupted run.
if smallDisk inodes nr_inodes=64; then
  mkdir inodes-whole
  shape=(--seed 4 --layout stream 8 20 20000)
  "$sampler" "${shape[@]}" inodes-whole/ > /dev/null
  # The lock, the stream and the first record take the last three.
  fillers=0
  while [ "$(freeInodes inodes)" -gt 3 ]; do : > "inodes/filler$fillers"; fillers=$((fillers + 1)); done
  "$sampler" "${shape[@]}" inodes/ > inodes.out 2> inodes.err
  check "no inode for the record: exits 1" test $? -eq 1
  check "the failed write is told once" test "$(grep -c 'cannot write inodes/essCG.n8.it20.run.json: No space left on device' inodes.err)" -eq 1
  check "the stop says what the record holds" grep -q '^mvrcg-sampler: stopped by a failed write after [0-9]* of 20000 samples; inodes/essCG.n8.it20.run.json could not be updated: it still says "running" and counts 0 of them$' inodes.err
  check "and what a resume does" grep -qx 'mvrcg-sampler: to resume, which starts every chain again from its first sample: mvrcg-sampler --resume inodes/essCG.n8.it20.run.json' inodes.err
  check "which is so" grep -q '"samplesCompleted": 0,' inodes/essCG.n8.it20.run.json
  rm inodes/filler*
  check "resumed once there is room" resumeUntilDone inodes inodes/essCG.n8.it20.run.json
  check "to the uninterrupted run" cmp inodes-whole/essCG.n8.it20.samples.txt inodes/essCG.n8.it20.samples.txt
  # Later in a run: the record keeps the counts of its last write, from which a resume goes on.
  rm -f inodes/*
  fillers=0
  while [ "$(freeInodes inodes)" -gt 4 ]; do : > "inodes/filler$fillers"; fillers=$((fillers + 1)); done
  "$sampler" --seed 4 --layout stream 8 20 100000000 inodes/ > inodes.out 2> inodes.err &
  pid=$!
  check "the long run counts samples" waitForSamples inodes/essCG.n8.it20.run.json 100000000
  # The spare inode that each record write takes for its new copy, taken away.
  until : > inodes/spare 2> /dev/null; do sleep 0.01; done
  wait "$pid"
  check "no inode for a later record: exits 1" test $? -eq 1
  counted=$(grep -o '"samplesCompleted": [0-9]*' inodes/essCG.n8.it20.run.json | grep -o '[0-9]*$')
  check "the stop names the count the record holds" grep -q "^mvrcg-sampler: stopped by a failed write after [0-9]* of 100000000 samples; inodes/essCG.n8.it20.run.json could not be updated: it still says \"running\" and counts $counted of them\$" inodes.err
  check "and that a resume goes on from it" grep -qx "mvrcg-sampler: to resume from those $counted samples: mvrcg-sampler --resume inodes/essCG.n8.it20.run.json" inodes.err
  check "which has counted samples" test "$counted" -gt 0
else
  echo "skipped: a record that cannot be written at the stop (mounting a small file system needs root)"
fi

# mvrcg-convert asked for samples that the run does not have: an error naming its range.
mkdir few
"$sampler" --seed 2 --layout stream 5 10 250 few/ > /dev/null
for samples in 300 999999 0-250; do
  "$convert" --samples "$samples" few/essCG.n5.it10.run.json few/back- > few.out 2> few.err
  check "convert --samples $samples: exits 1" test $? -eq 1
  check "convert --samples $samples: names the range" grep -q "^mvrcg-convert: --samples asks for sample [0-9]*, but chain 0 of few/essCG.n5.it10.run.json has samples 0 to 249 on disk$" few.err
  check "convert --samples $samples: writes nothing" test -z "$(ls few | grep back-)"
done

finish
