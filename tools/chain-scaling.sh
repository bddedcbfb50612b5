#!/usr/bin/env bash
# Times whole runs of the release sampler with K chains, each chain doing the same work, and
# prints transitions per second and the efficiency: throughput / (K x single-chain throughput).
# Every K is run REPEATS times, interleaved, and the fastest run counts, since other work on the
# machine only ever slows a run down; the load average is printed before and after.
#
#   tools/chain-scaling.sh [SAMPLER] [N_VARS] [ITS_BETWEEN_SAMPLES] [SAMPLES] [REPEATS] [K...]
#
# Defaults: build/release/bin/mvrcg-sampler 20 1000 3000 3 1 2 4 8 <cores>. The list of K must
# hold 1, the single chain that the efficiency compares with.
set -euo pipefail
sampler=${1:-build/release/bin/mvrcg-sampler}
nVars=${2:-20}
its=${3:-1000}
samples=${4:-3000}
repeats=${5:-3}
shift $(($# < 5 ? $# : 5))
chainCounts=("$@")
[ "${#chainCounts[@]}" -gt 0 ] || chainCounts=(1 2 4 8 "$(nproc)")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
times="$work/times"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
for ((r = 0; r < repeats; r++)); do
  for k in "${chainCounts[@]}"; do
    rm -rf "$work/out" && mkdir "$work/out"
    start=$(date +%s%N)
    "$sampler" --seed 1 --chains "$k" "$nVars" "$its" "$samples" "$work/out/" > /dev/null
    echo "$k $(($(date +%s%N) - start))" >> "$times"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "n_vars $nVars, $its transitions between samples, $samples samples per chain, best of $repeats"
echo
awk -v its="$its" -v samples="$samples" -v order="${chainCounts[*]}" '
  { if (!($1 in best) || $2 < best[$1]) best[$1] = $2 }
  END {
    if (!(1 in best)) { print "the list of K must hold 1" > "/dev/stderr"; exit 1 }
    single = its * samples / (best[1] / 1e9)
    print "| chains K | seconds | transitions per second | efficiency |"
    print "|---:|---:|---:|---:|"
    n = split(order, ks, " ")
    for (i = 1; i <= n; i++) {
      k = ks[i]; seconds = best[k] / 1e9; rate = k * its * samples / seconds
      printf "| %d | %.2f | %.0f | %.2f |\n", k, seconds, rate, rate / (k * single)
    }
  }' "$times"
