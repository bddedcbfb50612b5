#!/usr/bin/env bash
# Runs stopped by SIGINT or SIGTERM, or killed by SIGKILL, at random moments and resumed until
# they are complete, give the sample files of the uninterrupted run byte for byte and its ratio
# lines; the run record refuses what does not match. ROUNDS (default 1) repeats the interrupted
# runs with further seeds.
set -u
sampler=$1
rounds=${2:-1}
# Makes a record one of the versions that read the settings from the arguments: no "settings".
OLDER_RECORD='/^  "settings": {$/,/^  },$/d'
source "$(dirname "$0")/../support/checks.sh"
cd "$work"

# The samples that the record in folder $1 counts over all chains (0 before it exists).
counted() { cat "$1"/*.run.json 2> /dev/null | awk '/"samplesCompleted"/ { sum += $2 } END { print sum + 0 }'; }

# waitForProgress FOLDER PID: returns once the record in FOLDER counts more samples than when
# called, while the process PID still runs (the moment a signal lands is then one the run has
# reached, whatever the machine's speed); fails when the process ends first.
waitForProgress() {
  local start
  start=$(counted "$1")
  while kill -0 "$2" 2> /dev/null; do
    [ "$(counted "$1")" -gt "$start" ] && return 0
    sleep 0.01
  done
  return 1
}

# signalOnProgress FOLDER PID SIGNAL: once the record in FOLDER counts more samples than when
# called, freezes the process PID (SIGSTOP), sends it SIGNAL and lets it go on, so that the
# signal lands at the moment the run was seen at, not one poll later; fails when the process
# ends first.
signalOnProgress() {
  waitForProgress "$1" "$2" || return 1
  kill -STOP "$2" 2> /dev/null
  kill "-$3" "$2" 2> /dev/null
  kill -CONT "$2" 2> /dev/null
  return 0
}

# interrupt NAME SIGNAL CHAINS SEED [LAYOUT [GENERATOR [BOUNDS...]]]: starts the run, interrupts it with
# SIGNAL, resumes it (and interrupts each resumed run the same way) until it completes, then
# compares it with the uninterrupted run of the same seed, layout and generator (with its
# statistics tables for a stream). With OLDER set, each record is first made one of a version
# that knew no generator: neither the option among its arguments nor the generator member, nor
# the settings as members.
# BOUNDS (options such as --max-edges 3) restrict both runs alike. A run that completes before
# the signal lands (a restricted one is quick, more so on a fast machine) is started again
# with twice the samples, so that the signal lands inside the run by construction of the case,
# not by the machine's speed.
interrupt() {
  local name=$1 signal=$2 chains=$3 seed=$4 layout=${5:-files} generator=${6:-philox}
  shift $(($# < 6 ? $# : 6))
  local options=(--seed "$seed" --chains "$chains" --generator "$generator" "$@")
  [ "$layout" = files ] || options+=(--layout "$layout" --statistics)
  local samples=$((chains == 1 ? 1600 : 1000)) settings whole pid status expected
  case $signal in INT) expected=130 ;; TERM) expected=143 ;; KILL) expected=137 ;; esac
  for attempt in 1 2 3 4 5 6; do
    settings=("${options[@]}" 10 3000 "$samples")
    whole="whole-$seed-$chains-$samples-$layout-$generator$(echo "$*" | tr -c 'a-z0-9' '_')"
    mkdir -p "$whole"
    rm -rf "$name" && mkdir "$name"
    [ -e "$whole.out" ] || "$sampler" "${settings[@]}" "$whole/" > "$whole.out"
    "$sampler" "${settings[@]}" "$name/" > "$name.out" 2> "$name.err" &
    pid=$!
    signalOnProgress "$name" "$pid" "$signal"
    { wait "$pid"; } 2> /dev/null
    status=$?
    [ "$status" -ne 0 ] && break
    samples=$((samples * 2))
  done
  check "$name: stopped with status $expected" test "$status" -eq "$expected"
  if [ "$signal" != KILL ]; then
    check "$name: says how to resume" grep -q "^mvrcg-sampler: to resume: mvrcg-sampler --resume $name/essCG" "$name.err"
    check "$name: no summary for an unfinished run" test -z "$(ls "$name" | grep '^EssentialGraphGenerationSummary')"
    check "$name: record says stopped" grep -q '"status": "stopped"' "$name"/*.run.json
  fi
  record=$(ls "$name"/*.run.json)
  local resumes=0
  while :; do
    if [ -n "${OLDER:-}" ]; then
      sed -i -e "$OLDER_RECORD" -e '/^  "generator": /d' -e '/^    "--generator",$/{N;d}' "$record"
      check "$name: the record is one without a generator" test -z "$(grep -e '"--generator"' -e '^  "generator"' "$record")"
    fi
    "$sampler" --resume "$record" >> "$name.resumed.out" 2> "$name.resumed.err" &
    pid=$!
    [ "$resumes" -lt 2 ] && signalOnProgress "$name" "$pid" "$signal"
    { wait "$pid"; } 2> /dev/null
    status=$?
    resumes=$((resumes + 1))
    [ "$status" -eq 0 ] && break
    if [ "$status" -ne "$expected" ] || [ "$resumes" -gt 3 ]; then
      check "$name: resumed run ends" false
      cat "$name.resumed.err"
      return
    fi
  done
  # A gzip stream's members end where each session synced: the same text, not the same bytes.
  check "$name: the samples of the uninterrupted run" \
    diff -r --exclude='EssentialGraphGenerationSummary*' --exclude='*.json' --exclude='*.gz' "$whole" "$name"
  local zipped
  for zipped in "$whole"/*.gz; do
    [ -e "$zipped" ] || continue
    check "$name: the text of $(basename "$zipped")" cmp <(zcat "$zipped") <(zcat "$name/$(basename "$zipped")")
  done
  # A kill after the ratio lines but before the record said "complete" repeats them in the
  # next session, the same again.
  check "$name: its ratio lines" diff <(grep '^Percentage' "$whole.out") \
    <(grep '^Percentage' "$name.resumed.out" | awk '!seen[$0]++')
  check "$name: a summary per chain" test "$(ls "$name" | grep -c '^EssentialGraphGenerationSummary')" -eq "$chains"
  check "$name: record says complete" grep -q '"status": "complete"' "$record"
  check "$name: no temporary file left" test -z "$(ls "$name" | grep -e '\.~mvrcg-partial-' -e '\.lock$')"
}

for round in $(seq 1 "$rounds"); do
  seed=$((round * 7919 + 13))
  interrupt "int-1-$round" INT 1 "$seed"
  interrupt "kill-3-$round" KILL 3 "$seed"
  interrupt "kill-stream-2-$round" KILL 2 "$seed" stream
  interrupt "int-gzip-1-$round" INT 1 "$seed" stream.gz
  interrupt "kill-rand-2-$round" KILL 2 "$seed" files rand
  # A record of a version before the generator could be chosen resumes as the rand run it was.
  OLDER=1 interrupt "int-older-1-$round" INT 1 "$seed" files rand
  interrupt "term-bounded-2-$round" TERM 2 "$seed" stream philox --max-edges 4 --max-bidirected 1
  check "the bounded run's record keeps its bounds" grep -q '"maxEdges": 4' "term-bounded-2-$round"/*.run.json
  if [ "$round" -gt 1 ] || [ "$rounds" -gt 1 ]; then
    interrupt "term-3-$round" TERM 3 "$seed"
    interrupt "kill-1-$round" KILL 1 "$seed"
  fi
done

# A killed run's temporary files are removed on resume, other files are not.
mkdir left
"$sampler" --seed 4 3 5 20 left/ > /dev/null
sed -i 's/"status": "complete"/"status": "running"/' left/essCG.n3.it5.run.json
touch left/essCG.n3.it5.sample7.eNet.~mvrcg-partial-AbC123 left/essCG.n3.it5.run.json.~mvrcg-partial-x1y2z3 \
  left/other.~mvrcg-partial-AbC123 left/essCG.n3.it5.run.json.tmp-backup
"$sampler" --resume left/essCG.n3.it5.run.json > left.out 2> left.err
check "resume of a run with all its samples completes it" test $? -eq 0
check "its leftovers are removed" test ! -e left/essCG.n3.it5.sample7.eNet.~mvrcg-partial-AbC123 -a ! -e left/essCG.n3.it5.run.json.~mvrcg-partial-x1y2z3
check "other files stay" test -e left/other.~mvrcg-partial-AbC123 -a -e left/essCG.n3.it5.run.json.tmp-backup

# stoppedRun FOLDER [OPTION...]: a run of seed 9 into FOLDER, stopped by SIGTERM once its
# record counts samples.
stoppedRun() {
  local folder=$1
  shift
  mkdir "$folder"
  "$sampler" "$@" --seed 9 4 3000 4000 "$folder/" > /dev/null 2> "$folder.err" &
  local pid=$!
  check "$folder: the run counts samples" waitForProgress "$folder" "$pid"
  kill -TERM "$pid"
  wait "$pid"
  check "$folder: the run stopped" test $? -eq 143
}

# Refusals: the record must describe its run and match the files on disk.
stoppedRun refuse --generator rand
record=refuse/essCG.n4.it3000.run.json
refused() {  # refused LABEL STATUS MESSAGE-PATTERN COMMAND...
  local label=$1 status=$2 pattern=$3; shift 3
  "$@" > refused.out 2> refused.err
  local got=$?
  check "$label: status $status" test "$got" -eq "$status"
  check "$label: says why" grep -q -- "$pattern" refused.err
}
refused "positional arguments" 2 "--resume takes no other arguments" "$sampler" --resume "$record" 4 3000 4000 refuse/
refused "other options" 2 "--resume takes no other arguments" "$sampler" --seed 1 --resume "$record"
refused "missing record" 1 "cannot resume from nowhere.json: cannot read it" "$sampler" --resume nowhere.json
cp "$record" moved.json
refused "record away from its run" 1 "its run keeps its record at $record" "$sampler" --resume moved.json
cp "$record" saved.json
last=$(grep -o '"samplesCompleted": [0-9]*' "$record" | grep -o '[0-9]*$')
mv "refuse/essCG.n4.it3000.sample$((last - 1)).eNet" gone.eNet
refused "missing last sample" 1 "the last sample of chain 0 is unusable: cannot read refuse/essCG.n4.it3000.sample$((last - 1)).eNet" "$sampler" --resume "$record"
head -n 3 gone.eNet > "refuse/essCG.n4.it3000.sample$((last - 1)).eNet"
refused "cut last sample" 1 "the last sample of chain 0 is unusable: refuse/essCG.n4.it3000.sample$((last - 1)).eNet:" "$sampler" --resume "$record"
# A directed cycle is a graph, but no essential graph: every later sample would fail the test.
printf 'V0,V1,V2,V3\n0,1,0,-1\n-1,0,1,0\n0,-1,0,1\n1,0,-1,0\n' > "refuse/essCG.n4.it3000.sample$((last - 1)).eNet"
refused "a last sample that is no essential graph" 1 "the last sample of chain 0 is not the essential graph of an MVR chain graph" "$sampler" --resume "$record"
mv gone.eNet "refuse/essCG.n4.it3000.sample$((last - 1)).eNet"
refused "a folder as record" 1 "cannot resume from refuse: cannot read it: Is a directory" "$sampler" --resume refuse
printf '[%.0s' $(seq 28000) > deep.json
refused "nesting without end" 1 "cannot resume from deep.json: not JSON: line 1, column 65 (byte 64): arrays and objects nested deeper than 64 levels" "$sampler" --resume deep.json
refused "an empty record name" 2 "--resume needs a run record, not an empty name" "$sampler" --resume=
edit() {  # edit LABEL SED-SCRIPT PATTERN: the record changed by SED-SCRIPT is refused
  sed "$2" saved.json > "$record"
  refused "$1" 1 "$3" "$sampler" --resume "$record"
}
# The same for the record as a version wrote it that read the settings from its arguments.
editOlder() {
  sed -e "$OLDER_RECORD" -e "$2" saved.json > "$record"
  refused "$1 (older record)" 1 "$3" "$sampler" --resume "$record"
}
editOlder "other arguments" 's/"4000",/"4001",/' "the settings do not match the arguments"
editOlder "other seed" '0,/"seed": 9,/s//"seed": 8,/' "the seed does not match the arguments"
edit "other seed" '0,/"seed": 9,/s//"seed": 8,/' "chain 0 has not the seed of the run"
edit "counts that do not fit" "s/\"proposed\": [0-9]*/\"proposed\": 1/" "chain 0 has counts that do not fit together"
edit "generator position past the state" 's/"front": [0-9]*/"front": 40/' "chains\[0\].generator.front: expected a whole number from 0 to 31, got 40"
edit "generator out of place" 's/"front": [0-9]*/"front": 31/;s/"rear": [0-9]*/"rear": 31/' "chain 0: generator positions out of place"
# All zero but the type word: the proposal would redraw its second node for ever.
awk '/"words"/ { words = 1; n = 0; print; next } words && /\]/ { words = 0 } words && n++ > 0 { sub(/-?[0-9]+/, "0") } { print }' saved.json > "$record"
refused "a generator of zeros" 1 "chain 0: the generator's words are all even, which no seed gives" "$sampler" --resume "$record"
edit "elapsed time past any clock" 's/"elapsedMilliseconds": [0-9]*/"elapsedMilliseconds": 9223372036854775807/' "elapsedMilliseconds 9223372036854775807 is more than a century"
edit "a NUL byte in a path" 's|"refuse/|"refuse\\u0000/|g' "an argument holds a NUL byte"
edit "cut record" '$d' "not JSON: line [0-9]*, column 1 (byte [0-9]*): the text ends, expected ',' or '}'"
edit "member missing" '/"accepted"/d' "the member chains\[0\].accepted is missing"
editOlder "a rand record naming philox" 's/"generator": "rand"/"generator": "philox"/' "the generator does not match the arguments"
edit "a rand record naming philox" 's/"generator": "rand"/"generator": "philox"/' "the member chains\[0\].generator.key is missing"
cp saved.json "$record"
"$sampler" --resume "$record" > /dev/null 2>&1
check "the restored record resumes" test $? -eq 0
refused "complete run" 0 "is complete: nothing to resume" "$sampler" --resume "$record"

# The members that options write stand in the record exactly when the arguments give the
# options, the kernel among them; an older record without a kernel takes its arguments'.
stoppedRun members --layout stream --statistics --max-edges 5 --kernel mixed
record=members/essCG.n4.it3000.run.json
cp "$record" saved.json
check "the record keeps its kernel" grep -q '^  "kernel": "mixed",$' saved.json
editOlder "bounds whose option was dropped" '/"--max-edges",$/{N;d}' "the member bounds does not match the arguments"
editOlder "a bound whose option was dropped" 's/"maxEdges": 5/"maxDegree": 5/' "the member bounds.maxEdges is missing"
editOlder "statistics whose option was dropped" '/"--statistics",$/d' "the member chains\[0\].statisticsBytes does not match the arguments"
editOlder "bounds dropped, their option kept" '/^  "bounds": {$/,/^  },$/d' "the member bounds is missing"
editOlder "another kernel" 's/"kernel": "mixed"/"kernel": "local"/' "the member kernel does not match the arguments"
editOlder "a kernel whose option was dropped" '/"--kernel",$/{N;d}' "the member kernel does not match the arguments"
edit "an unknown kernel" 's/"kernel": "mixed"/"kernel": "wide"/' 'kernel: unknown kernel "wide", expected "local", "mixed" or "component"'
editOlder "an unknown kernel" 's/"kernel": "mixed"/"kernel": "wide"/' 'kernel: unknown kernel "wide", expected "local", "mixed" or "component"'
editOlder "another layout" 's/"layout": "stream"/"layout": "files"/' "the member layout does not match the arguments"
# A record of this version is read from its members: a setting edited there is the run's, which
# its files then refuse, and its arguments are only the text of its command line.
edit "statistics dropped from the settings" 's/"statistics": true/"statistics": false/' "the member chains\[0\].statisticsBytes does not match the arguments"
edit "another layout" 's/"layout": "stream"/"layout": "files"/' "the member chains\[0\].streamBytes does not match the arguments"
# Members that other members and files can tell.
edit "no accepted transition, yet edges" 's/"accepted": [0-9]*/"accepted": 0/' "the last sample of chain 0 has edges, yet the record counts no accepted transition"
edit "fewer generator words than transitions" 's/"words": [0-9]*/"words": 3/' "chain 0: the generator has drawn fewer words than its [0-9]* transitions take"
sed -e "$OLDER_RECORD" -e '/^  "kernel": /d' saved.json > "$record"
"$sampler" --resume "$record" > /dev/null 2>&1
check "a record without a kernel resumes with its arguments' kernel" test $? -eq 0
check "and then names it" grep -q '^  "kernel": "mixed",$' "$record"
sed 's/"--kernel",/"--no-such-option",/' saved.json > "$record"
"$sampler" --resume "$record" > /dev/null 2>&1
check "a record whose arguments no parser takes resumes from its members" test $? -eq 0

# A valid last graph swapped for another: the last row of the statistics table tells.
stoppedRun swapped --statistics
record=swapped/essCG.n4.it3000.run.json
last=$(grep -o '"samplesCompleted": [0-9]*' "$record" | grep -o '[0-9]*$')
sample="swapped/essCG.n4.it3000.sample$((last - 1)).eNet"
other=$(grep -q '[123]' <(tail -n +2 "$sample") && echo '0,0,0,0\n0,0,0,0\n0,0,0,0\n0,0,0,0' || echo '0,2,0,0\n2,0,0,0\n0,0,0,0\n0,0,0,0')
printf "V0,V1,V2,V3\n$other\n" > "$sample"
refused "a last sample file swapped" 1 "the last sample of chain 0 and its counts are not those of the last counted row of swapped/essCG.n4.it3000.statistics.csv" "$sampler" --resume "$record"
stoppedRun swappednone --layout none --statistics
record=swappednone/essCG.n4.it3000.run.json
cp "$record" saved.json
other=$(grep -q '"lastSample": "V0,V1,V2,V3\\n0,0,0,0\\n0,0,0,0\\n0,0,0,0\\n0,0,0,0\\n"' saved.json && echo '0,2,0,0\\n2,0,0,0\\n0,0,0,0\\n0,0,0,0' || echo '0,0,0,0\\n0,0,0,0\\n0,0,0,0\\n0,0,0,0')
edit "a last sample in the record swapped" "s/\"lastSample\": \"[^\"]*\"/\"lastSample\": \"V0,V1,V2,V3\\\\n$other\\\\n\"/" "the last sample of chain 0 and its counts are not those of the last counted row of swappednone/essCG.n4.it3000.statistics.csv"

# The default generator's state: its key must be the chain's own, its count a count.
stoppedRun philox
record=philox/essCG.n4.it3000.run.json
cp "$record" saved.json
edit "another chain's key" '/"key": \[/{n;n;s/0/1/}' "chain 0: the generator's key is not the run seed 9 and the chain id 0"
edit "a count below zero" 's/"words": \([0-9]\)/"words": -\1/' "chains\[0\].generator.words: expected a whole number from 0 to 9223372036854775807, got -"
edit "an unknown generator" 's/"generator": "philox"/"generator": "mt19937"/' "generator: unknown generator \"mt19937\", expected philox or rand"
edit "a rand state" 's/"key": \[/"front": 1, "rear": 4, "wordz": [/' "the member chains\[0\].generator.key is missing"
cp saved.json "$record"
"$sampler" --resume "$record" > /dev/null 2>&1
check "the restored philox record resumes" test $? -eq 0

finish
