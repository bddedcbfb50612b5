#!/usr/bin/env bash
# --target-ess: a run on six nodes planned to an ESS of 2000 over 4 chains stops before
# n_samples, its kept samples (the record's warm-up and spacing) show that ESS in the summary
# with every estimate within 4 standard errors of the exact value, the same seed gives the same
# files, and a run killed midway resumes to them; the mixed kernel's estimates are as near.
set -u
sampler=$1
summary=$2
source "$(dirname "$0")/../support/checks.sh"
cd "$work"

run=(--seed 11 --chains 4 --target-ess 2000 --layout stream 6 10 200000)
record=essCG.n6.it10.chain0-3.run.json
mkdir first second killed
"$sampler" --no-progress "${run[@]}" first/ > first.out
check "the planned run exits 0" test $? -eq 0
line=$(grep '^Target ESS 2000 reached after ' first.out)
check "it says it reached the target" test -n "$line"
samples=$(sed -E 's/^Target ESS 2000 reached after ([0-9]+) samples per chain.*/\1/' <<< "$line")
check "before n_samples ($samples)" test "$samples" -lt 200000
check "every chain stops there" test "$(grep -c '"samplesCompleted": '"$samples"',' "first/$record")" -eq 4
check "the record is complete" grep -q '"status": "complete"' "first/$record"
check "and keeps the decision" grep -q '"reached": true' "first/$record"

"$summary" --record "first/$record" --csv s.csv > s.out
check "the summary of the kept samples exits 0" test $? -eq 0
check "with the run's warm-up and spacing" grep -q '^note: the warm-up and spacing that the run chose for --target-ess 2000' s.out
header=$(head -n 1 s.csv)
check "with the exact columns" test "$header" = "statistic,mean,mcse,ess_bulk,rhat,exact,z,iat,suggested_its"
while IFS=, read -r statistic mean mcse ess rhat exact z rest; do
  check "$statistic: ESS $ess >= 2000" awk -v e="$ess" 'BEGIN { exit !(e >= 2000) }'
  check "$statistic: within 4 standard errors of $exact (z = $z)" awk -v z="$z" 'BEGIN { exit !(z <= 4 && z >= -4) }'
done < <(tail -n +2 s.csv)

"$sampler" --no-progress "${run[@]}" second/ > /dev/null
for f in $(cd first && ls essCG.n6.it10*.samples.txt); do
  check "the same seed, the same $f" cmp "first/$f" "second/$f"
done
check "and the same decision" diff <(grep -A12 '"targetEss"' "first/$record") <(grep -A12 '"targetEss"' "second/$record")

# Killed once the record counts samples, then resumed: the files of the uninterrupted run.
"$sampler" --no-progress "${run[@]}" killed/ > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 3000); do
  count=$(grep -o '"samplesCompleted": [0-9]*' "killed/$record" 2> /dev/null | head -n 1 | grep -o '[0-9]*$')
  [ -n "$count" ] && [ "$count" -gt 3000 ] && break
  sleep 0.01
done
kill -KILL "$pid"
wait "$pid" 2> /dev/null
for _ in 1 2 3 4 5; do
  "$sampler" --resume "killed/$record" > resumed.out 2>&1 && break
done
check "the killed run resumes to the end" grep -q '"status": "complete"' "killed/$record"
for f in $(cd first && ls essCG.n6.it10*.samples.txt); do
  check "killed and resumed: $f" cmp "first/$f" "killed/$f"
done
check "with the same decision" diff <(grep -A12 '"targetEss"' "first/$record") <(grep -A12 '"targetEss"' "killed/$record")

# The mixed kernel keeps the uniform law: a run planned to an ESS of 1000 (keeping only its
# statistics) finds every exact mean on six nodes within 4 standard errors.
mkdir mixed
"$sampler" --no-progress --seed 12 --chains 4 --kernel mixed --target-ess 1000 --layout none \
  --statistics 6 10 200000 mixed/ > mixed.out
check "the mixed kernel's run reaches its target" grep -q '^Target ESS 1000 reached after ' mixed.out
check "its record keeps the kernel" grep -q '"--kernel"' "mixed/$record"
"$summary" --record "mixed/$record" --csv m.csv > /dev/null
while IFS=, read -r statistic mean mcse ess rhat exact z rest; do
  check "mixed kernel, $statistic: within 4 standard errors of $exact (z = $z)" awk -v z="$z" 'BEGIN { exit !(z <= 4 && z >= -4) }'
done < <(tail -n +2 m.csv)
finish
