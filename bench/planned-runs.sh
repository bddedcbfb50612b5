#!/usr/bin/env bash
# Runs planned to a precision against plain runs of the same samples: for each node count, 4
# chains (4 threads, --seed 1, --layout none --statistics) run with --target-ess; a plain run of
# as many samples per chain (the same seed: the same samples) is timed beside it, whole runs
# both (wall time and peak resident memory from /usr/bin/time). The samples that a fixed run
# with the plan's warm-up needs for the same ESS come from the plain run's summary with that
# warm-up: W + (S - W) x target / least bulk ESS, the ESS growing with the samples kept.
#   bench/planned-runs.sh [BIN]        (BIN: the folder of a release build's programs)
# Prints one Markdown table row per node count.
set -eu
bin=${1:-build/release/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# n, transitions between samples, target ESS, most samples per chain
runs=("8 10 2000 10000000" "16 10 1000 10000000" "32 100 1000 10000000")
echo "| n | n_itsBetweenSamples | target | samples per chain | warm-up | planned: s, MB | plain: s, MB | time ratio | memory ratio | least ESS of the plain run | a fixed run needs | samples ratio |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
timed() { /usr/bin/time -f "%e %M" "$@" 2>&1 > /dev/null | tail -n 1; }
for run in "${runs[@]}"; do
  read -r n its target most <<< "$run"
  mkdir -p "$work/planned" "$work/plain"
  read -r plannedTime plannedKb < <(timed "$bin/mvrcg-sampler" --quiet --seed 1 --chains 4 \
    --target-ess "$target" --layout none --statistics "$n" "$its" "$most" "$work/planned/")
  record="$work/planned/essCG.n$n.it$its.chain0-3.run.json"
  samples=$(grep -o '"checkedAt": [0-9]*' "$record" | grep -o '[0-9]*$')
  warmup=$(grep -o '"warmup": [0-9]*' "$record" | grep -o '[0-9]*$')
  read -r plainTime plainKb < <(timed "$bin/mvrcg-sampler" --quiet --seed 1 --chains 4 \
    --layout none --statistics "$n" "$its" "$samples" "$work/plain/")
  "$bin/mvrcg-summary" --warmup "$warmup" --layout none --chains 4 --csv "$work/s.csv" \
    "$n" "$its" "$samples" "$work/plain/" > /dev/null
  least=$(awk -F, 'NR > 1 && $4 != "NA" { if (least == "" || $4 < least) least = $4 }
                   END { printf "%.0f", least }' "$work/s.csv")
  awk -v n="$n" -v its="$its" -v t="$target" -v s="$samples" -v w="$warmup" -v pt="$plannedTime" \
      -v pm="$plannedKb" -v qt="$plainTime" -v qm="$plainKb" -v e="$least" 'BEGIN {
        need = w + (s - w) * t / e
        printf "| %d | %d | %d | %d | %d | %.2f, %.1f | %.2f, %.1f | %.2f | %.2f | %d | %.0f | %.2f |\n",
               n, its, t, s, w, pt, pm / 1024, qt, qm / 1024, pt / qt, pm / qm, e, need, s / need }'
  rm -rf "$work/planned" "$work/plain"
done
