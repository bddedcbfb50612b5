#!/usr/bin/env bash
# --start RECORD: each chain starts from the last sample of its namesake in an earlier run, in
# any layout; without transitions every sample is that graph. A record of other nodes, a chain it
# lacks, a chain without samples and a last sample that is no essential graph are refused.
set -u
sampler=$1
source "$(dirname "$0")/../support/checks.sh"
cd "$work"

mkdir gz none files
"$sampler" --no-progress --seed 2 --chains 2 --layout stream.gz 6 10 500 gz/ > /dev/null
"$sampler" --no-progress --seed 2 --chains 2 --layout none --statistics 6 10 500 none/ > /dev/null
gzRecord=gz/essCG.n6.it10.chain0-1.run.json
noneRecord=none/essCG.n6.it10.chain0-1.run.json
for from in gz none; do
  mkdir "still-$from"
  "$sampler" --no-progress --seed 9 --chains 2 --layout stream --start "$from/essCG.n6.it10.chain0-1.run.json" 6 0 3 "still-$from/" > /dev/null
  check "a run started from the $from run exits 0" test $? -eq 0
  for chain in "" .chain1; do
    last=$(zcat "gz/essCG.n6.it10$chain.samples.txt.gz" | tail -n 1 | cut -f 2)
    check "without transitions every sample of chain${chain:-.chain0} is the last of the $from run" \
      test "$(cut -f 2 "still-$from/essCG.n6.it0$chain.samples.txt" | tail -n +2 | sort -u)" = "$last"
  done
done
# A chain started there moves on from there: its first sample differs from that of a fresh run.
mkdir moving fresh
"$sampler" --no-progress --seed 9 --layout stream --start "$gzRecord" 6 10 20 moving/ > /dev/null
"$sampler" --no-progress --seed 9 --layout stream 6 10 20 fresh/ > /dev/null
check "it moves on from the earlier run's graph" test "$(sed -n 2p moving/essCG.n6.it10.samples.txt)" != "$(sed -n 2p fresh/essCG.n6.it10.samples.txt)"

refused() {  # refused LABEL MESSAGE ARGUMENTS...
  local label=$1 message=$2; shift 2
  rm -rf refused && mkdir refused
  "$sampler" --no-progress "$@" refused/ > /dev/null 2> refused.err
  check "$label is refused" test $? -eq 1
  check "$label: saying so" grep -qF "$message" refused.err
}
refused "other nodes" "its graphs have 6 nodes, not 5" --start "$gzRecord" 5 10 5
refused "a chain it lacks" "its run has no chain 2" --chains 3 --start "$gzRecord" 6 10 5
refused "a missing record" "cannot start from missing.run.json" --start missing.run.json 6 10 5
mkdir empty
"$sampler" --no-progress --seed 1 6 10 0 empty/ > /dev/null 2>&1
refused "a chain without samples" "chain 0 of its run has no sample yet" --start empty/essCG.n6.it10.run.json 6 10 5
# A directed cycle 0 -> 1 -> 2 -> 0 as the last sample file: no essential graph.
mkdir cycle
"$sampler" --no-progress --seed 3 6 10 5 cycle/ > /dev/null
printf 'V0,V1,V2,V3,V4,V5\n0,1,-1,0,0,0\n-1,0,1,0,0,0\n1,-1,0,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n' > cycle/essCG.n6.it10.sample4.eNet
refused "a last sample that is no essential graph" "cannot start from cycle/essCG.n6.it10.run.json: the last sample of chain 0 is not the essential graph" --start cycle/essCG.n6.it10.run.json 6 10 5
finish
