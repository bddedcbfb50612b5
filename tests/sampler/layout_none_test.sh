#!/usr/bin/env bash
# --layout none: a run that keeps only its statistics tables. They are those of a stream run of
# the same seed, the summary reads them alike, and a killed run resumes to the tables of an
# uninterrupted one from the last graph its record keeps.
set -u
sampler=$1
summary=$2
source "$(dirname "$0")/../support/checks.sh"
cd "$work"

"$sampler" --layout none 4 10 20 ./ > alone.out 2> alone.err
check "--layout none without --statistics is refused" test $? -eq 2
check "saying why" grep -q "^mvrcg-sampler: --layout none keeps no graphs, so it needs --statistics to keep anything" alone.err

settings=(--seed 8 --chains 2 --statistics)
shape=(6 10 2000)
mkdir none stream
"$sampler" "${settings[@]}" --layout none "${shape[@]}" none/ > none.out
check "a run of layout none exits 0" test $? -eq 0
"$sampler" "${settings[@]}" --layout stream "${shape[@]}" stream/ > stream.out
check "no graph is written" test -z "$(ls none | grep -E 'samples|eNet')"
for f in essCG.n6.it10.statistics.csv essCG.n6.it10.chain1.statistics.csv; do
  check "the table of a stream run: $f" cmp "stream/$f" "none/$f"
done
check "the same ratio lines" diff <(grep '^Percentage' none.out) <(grep '^Percentage' stream.out)
check "the record names the layout" grep -q '"layout": "none"' none/essCG.n6.it10.chain0-1.run.json
"$summary" --layout none --chains 2 "${shape[@]}" none/ > none.summary
check "the summary reads the tables" test $? -eq 0
"$summary" --layout stream --chains 2 "${shape[@]}" stream/ > stream.summary
check "and finds what it finds in the graphs" cmp none.summary stream.summary
check "a table of six statistics" test "$(grep -c "^no bidirected edge " none.summary)" -eq 1
"$summary" --record none/essCG.n6.it10.chain0-1.run.json > record.summary
check "also from the record" cmp <(tail -n +2 none.summary) <(tail -n +2 record.summary)
sed -i '5s/^1,3,/1,5,/' none/essCG.n6.it10.chain1.statistics.csv
"$summary" --layout none --chains 2 "${shape[@]}" none/ > /dev/null 2> damaged.err
check "a damaged table fails" test $? -eq 1
check "naming its line" grep -q "essCG.n6.it10.chain1.statistics.csv: line 5: expected the row of chain 1, sample 3" damaged.err

# killRun RECORD SAMPLES ARGS...: starts a run of ARGS and kills it once RECORD counts some of
# the SAMPLES of its first chain, but not all; sets count to what the record counted then.
killRun() {
  local record=$1 samples=$2
  shift 2
  "$sampler" "$@" > /dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 3000); do
    count=$(grep -o '"samplesCompleted": [0-9]*' "$record" 2> /dev/null | head -n 1 | grep -o '[0-9]*$')
    [ -n "$count" ] && [ "$count" -gt 0 ] && [ "$count" -lt "$samples" ] && break
    sleep 0.01
  done
  kill -KILL "$pid"
  wait "$pid" 2> /dev/null
}
# resumeRun RECORD: resumes the run of RECORD, again while it finds the killed run's lock.
resumeRun() {
  for _ in 1 2 3 4 5; do
    "$sampler" --resume "$1" > /dev/null 2>&1 && break
  done
}

# A kill once the record counts samples, then resume.
long=(--seed 5 --chains 2 --layout none --statistics 9 100 60000)
mkdir whole killed
"$sampler" "${long[@]}" whole/ > /dev/null
record=killed/essCG.n9.it100.chain0-1.run.json
killRun "$record" 60000 "${long[@]}" killed/
check "the killed run's record keeps its last graph" grep -q '"lastSample": "V0,V1' "$record"
resumeRun "$record"
check "the killed run resumes to the end" grep -q '"status": "complete"' "$record"
for f in essCG.n9.it100.statistics.csv essCG.n9.it100.chain1.statistics.csv; do
  check "killed and resumed: $f" cmp "whole/$f" "killed/$f"
done
# A last sample of 300 nodes, whose text (many times the pieces the record is written in) the
# record makes from the graph a line at a time: it is the last sample file of a files run, and a
# killed run resumes from it to the tables of an uninterrupted one.
mkdir bigfiles bignone
"$sampler" --seed 4 --statistics --layout files 300 10 50 bigfiles/ > /dev/null
"$sampler" --seed 4 --statistics --layout none 300 10 50 bignone/ > /dev/null
# lastSampleOf RECORD OUT: the last sample that the record of a one-chain run keeps, into OUT.
lastSampleOf() {
  python3 -c 'import json, sys; sys.stdout.write(json.load(open(sys.argv[1]))["chains"][0]["lastSample"])' \
    "$1" > "$2"
}
lastSampleOf bignone/essCG.n300.it10.run.json bignone/last.eNet
check "a large last sample in the record is the last sample file" \
  cmp bigfiles/essCG.n300.it10.sample49.eNet bignone/last.eNet
check "of 300 rows" test "$(wc -l < bignone/last.eNet)" -eq 301
big=(--seed 6 --layout none --statistics 300 10 30000)
mkdir bigwhole bigkilled
"$sampler" "${big[@]}" bigwhole/ > /dev/null
record=bigkilled/essCG.n300.it10.run.json
killRun "$record" 30000 "${big[@]}" bigkilled/
check "the killed run's record counts some samples" test "${count:-0}" -gt 0
resumeRun "$record"
check "the killed run of 300 nodes resumes to the end" grep -q '"status": "complete"' "$record"
check "to the table of the uninterrupted run" \
  cmp bigwhole/essCG.n300.it10.statistics.csv bigkilled/essCG.n300.it10.statistics.csv
lastSampleOf bigwhole/essCG.n300.it10.run.json bigwhole/last.eNet
lastSampleOf "$record" bigkilled/last.eNet
check "and to its record's last sample" test -s bigwhole/last.eNet -a -s bigkilled/last.eNet
check "the same" cmp bigwhole/last.eNet bigkilled/last.eNet
finish
