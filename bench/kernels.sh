#!/usr/bin/env bash
# The proposal kernels compared: for each node count and kernel, 4 chains (4 threads) of the
# same transitions keep only their statistics (--layout none --statistics); the summary with
# --warmup auto gives the warm-up it drops, the slowest statistic's autocorrelation time (iat, in
# transitions) and the least bulk ESS, and the sampler's CPU time gives ESS per CPU-second.
#   bench/kernels.sh [BIN]        (BIN: the folder of a release build's programs)
# Prints one Markdown table row per node count and kernel. NODES="16 32" and KERNELS="mixed"
# take some of them only.
set -eu
bin=${1:-build/release/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# n, transitions between samples, samples per chain
runs=("8 100 20000" "16 500 20000" "32 2000 100000" "64 10000 30000")
echo "| n | kernel | transitions per chain | warm-up (samples) | slowest statistic | iat (transitions) | least ESS | CPU s | ESS per CPU-second |"
echo "|---|---|---|---|---|---|---|---|---|"
for run in "${runs[@]}"; do
  read -r n its samples <<< "$run"
  [[ " ${NODES:-$n} " == *" $n "* ]] || continue
  for kernel in ${KERNELS:-local mixed component}; do
    out="$work/$n-$kernel/"
    mkdir -p "$out"
    cpu=$( { /usr/bin/time -f "%U %S" "$bin/mvrcg-sampler" --quiet --seed 1 --chains 4 \
             --kernel "$kernel" --layout none --statistics "$n" "$its" "$samples" "$out" \
             > /dev/null; } 2>&1 | tail -n 1 | awk '{ print $1 + $2 }')
    # The warm-up found, in samples per chain, from the summary's first line.
    warmup=$("$bin/mvrcg-summary" --warmup auto --layout none --chains 4 --csv "$work/s.csv" \
      "$n" "$its" "$samples" "$out" | sed -n '1s/.*(warm-up \([0-9]*\) by MSER-5).*/\1/p')
    # The slowest statistic by iat, and the least ESS over all statistics.
    row=$(awk -F, 'NR > 1 && $NF != "NA" { iat = $(NF - 1); if (iat > worst) { worst = iat; name = $1 } }
                   NR > 1 && $4 != "NA" { if (least == "" || $4 < least) least = $4 }
                   END { printf "%s|%.0f|%.0f", name, worst, least }' "$work/s.csv")
    IFS='|' read -r name iat least <<< "$row"
    rate=$(awk -v e="$least" -v c="$cpu" 'BEGIN { printf "%.1f", e / c }')
    echo "| $n | $kernel | $((its * samples)) | ${warmup:-0} | $name | $iat | $least | $cpu | $rate |"
    rm -rf "$out"
  done
done
