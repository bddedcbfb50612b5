#!/usr/bin/env bash
# Runs planned to a precision against plain runs of the same samples: for each node count, 4
# chains (4 threads, --seed SEED, --layout none --statistics) run with --target-ess; a plain run of
# as many samples per chain (the same seed: the same samples) is timed beside it, whole runs
# both (wall time, peak resident memory and user + system time from /usr/bin/time), ROUNDS times
# in turn (default 5):
# the table shows the medians and the median of the rounds' ratios, so that a shared machine's
# swings fall on both alike. The samples that a fixed run with the plan's warm-up needs for the
# same ESS come from the plain run's summary with that warm-up: W + (S - W) x target / least
# ESS, the ESS growing with the samples kept, once by the bulk ESS (ess_bulk) and once by the
# ESS behind the standard error (chains x (S - W) / iat in samples), the one the plan estimates;
# and what a fixed run needs for the whole target, ESS and R-hat at most 1.01 by the summary:
# the fewest samples, in steps of 2 % of S from the bulk ESS's figure on, whose summary with
# that warm-up shows both.
#   [ROUNDS=5] [SEED=1] [NODES="8 16 32"] bench/planned-runs.sh [BIN]
#   (BIN: the folder of a release build's programs; SEED the --seed of both runs, NODES the
#   node counts of the table's rows to run)
# Pin it to as many cores as chains for figures that compare: taskset -c 0-3 bench/...
# Prints one Markdown table row per node count.
set -eu
bin=${1:-build/release/bin}
rounds=${ROUNDS:-5}
seed=${SEED:-1}
nodes=" ${NODES:-8 16 32} "
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# n, transitions between samples, target ESS, most samples per chain
runs=("8 10 2000 10000000" "16 10 1000 10000000" "32 100 1000 10000000")
echo "| n | n_itsBetweenSamples | target | samples per chain | warm-up | planned: s, MB | plain: s, MB | time ratio | CPU time ratio | memory ratio | least bulk ESS of the plain run | a fixed run needs | samples ratio | least ESS of its mcse | a fixed run needs | samples ratio | for ESS and R-hat: a fixed run needs | samples ratio |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
timed() { /usr/bin/time -f "%e %M %U %S" "$@" 2>&1 > /dev/null | tail -n 1 | awk '{ print $1, $2, $3 + $4 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for run in "${runs[@]}"; do
  read -r n its target most <<< "$run"
  [[ $nodes == *" $n "* ]] || continue
  : > "$work/rounds"
  for ((round = 0; round < rounds; ++round)); do
    rm -rf "$work/planned" "$work/plain"
    mkdir -p "$work/planned" "$work/plain"
    read -r plannedTime plannedKb plannedCpu < <(timed "$bin/mvrcg-sampler" --quiet --seed "$seed" --chains 4 \
      --target-ess "$target" --layout none --statistics "$n" "$its" "$most" "$work/planned/")
    record="$work/planned/essCG.n$n.it$its.chain0-3.run.json"
    samples=$(grep -o '"checkedAt": [0-9]*' "$record" | grep -o '[0-9]*$')
    warmup=$(grep -o '"warmup": [0-9]*' "$record" | grep -o '[0-9]*$')
    read -r plainTime plainKb plainCpu < <(timed "$bin/mvrcg-sampler" --quiet --seed "$seed" --chains 4 \
      --layout none --statistics "$n" "$its" "$samples" "$work/plain/")
    echo "$plannedTime $plannedKb $plainTime $plainKb $plannedCpu $plainCpu" >> "$work/rounds"
  done
  "$bin/mvrcg-summary" --warmup "$warmup" --layout none --chains 4 --csv "$work/s.csv" \
    "$n" "$its" "$samples" "$work/plain/" > /dev/null
  # Least bulk ESS, and least chains x kept / iat (the iat column counts transitions).
  read -r bulk mcseEss < <(awk -F, -v kept=$((4 * (samples - warmup))) -v its="$its" '
    NR > 1 && $4 != "NA" {
      if (bulk == "" || $4 < bulk) bulk = $4
      e = kept / ($6 / its); if (mcse == "" || e < mcse) mcse = e
    }
    END { printf "%.0f %.0f\n", bulk, mcse }' "$work/s.csv")
  least=$(awk -v s="$samples" -v w="$warmup" -v t="$target" -v e="$bulk" \
    'BEGIN { printf "%d", w + (s - w) * t / e }')
  whole=$samples
  for ((at = least; at < samples; at += samples / 50)); do
    "$bin/mvrcg-summary" --warmup "$warmup" --layout none --chains 4 --csv "$work/p.csv" \
      "$n" "$its" "$at" "$work/plain/" > /dev/null
    if awk -F, -v t="$target" 'NR > 1 && $4 != "NA" && ($4 < t || $5 > 1.01) { short = 1 }
                               END { exit short }' "$work/p.csv"; then
      whole=$at
      break
    fi
  done
  pt=$(awk '{ print $1 }' "$work/rounds" | median)
  pm=$(awk '{ print $2 }' "$work/rounds" | median)
  qt=$(awk '{ print $3 }' "$work/rounds" | median)
  qm=$(awk '{ print $4 }' "$work/rounds" | median)
  tr=$(awk '{ print $1 / $3 }' "$work/rounds" | median)
  mr=$(awk '{ print $2 / $4 }' "$work/rounds" | median)
  cr=$(awk '{ print $5 / $6 }' "$work/rounds" | median)
  awk -v n="$n" -v its="$its" -v t="$target" -v s="$samples" -v w="$warmup" -v pt="$pt" \
      -v pm="$pm" -v qt="$qt" -v qm="$qm" -v tr="$tr" -v cr="$cr" -v mr="$mr" -v e="$bulk" -v f="$mcseEss" -v h="$whole" 'BEGIN {
        need = w + (s - w) * t / e
        needMcse = w + (s - w) * t / f
        printf "| %d | %d | %d | %d | %d | %.2f, %.1f | %.2f, %.1f | %.2f | %.2f | %.2f | %d | %.0f | %.2f | %d | %.0f | %.2f | %d | %.2f |\n",
               n, its, t, s, w, pt, pm / 1024, qt, qm / 1024, tr, cr, mr, e, need, s / need,
               f, needMcse, s / needMcse, h, s / h }'
done
