#!/usr/bin/env bash
# Times the same transitions of one chain written out in each layout: per-sample files, the
# stream with or without its statistics table, the stream gzip-compressed (with or without the
# table), the table alone (layout none), and no output to speak of: one sample after all the transitions (the chain's path does not depend on how
# often it is sampled, so every run below makes exactly the same transitions). Prints the median
# wall time of each, the transitions per second, and the share of the no-output throughput.
#
#   bench/output-layouts.sh [SAMPLER]        (default: build/release/bin/mvrcg-sampler)
#
# Settings, from the environment:
#   SIZES        node counts                          (default "8 16")
#   SPACINGS     n_itsBetweenSamples                  (default "10 100")
#   TRANSITIONS  transitions per run                  (default 2000000)
#   REPEATS      timed runs of each, median taken     (default 3)
#   LAYOUTS      which of "files stream stream+statistics stream.gz stream.gz+statistics
#                none+statistics"                     (default "files stream+statistics
#                                                     stream.gz+statistics")
#   PIN          cores to pin every run to, as taskset -c takes them (default: not pinned)
#   OUT          folder to write in                   (default a fresh folder under /tmp)
set -euo pipefail
sampler=${1:-build/release/bin/mvrcg-sampler}
sizes=${SIZES:-"8 16"}
spacings=${SPACINGS:-"10 100"}
transitions=${TRANSITIONS:-2000000}
repeats=${REPEATS:-3}
layouts=${LAYOUTS:-"files stream+statistics stream.gz+statistics"}
pin=()
[ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")
out=${OUT:-$(mktemp -d)}
trap 'rm -rf "$out"/run-*' EXIT

# seconds OPTIONS... N ITS SAMPLES: the median wall time of REPEATS runs in a fresh folder.
seconds() {
  local times=()
  for _ in $(seq 1 "$repeats"); do
    rm -rf "$out/run-$$" && mkdir -p "$out/run-$$"
    local start end
    start=$(date +%s.%N)
    ${pin[@]+"${pin[@]}"} "$sampler" --seed 1 --no-progress "$@" "$out/run-$$/" > /dev/null
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

echo "| n | its | layout | seconds | transitions/s | share of no output |"
echo "|---|---|---|---|---|---|"
for n in $sizes; do
  for its in $spacings; do
    samples=$((transitions / its))
    none=$(seconds "$n" "$transitions" 1)
    for layout in "no output|" "files|--layout files" "stream|--layout stream" \
                  "stream + statistics|--layout stream --statistics" \
                  "stream.gz|--layout stream.gz" \
                  "stream.gz + statistics|--layout stream.gz --statistics" \
                  "none + statistics|--layout none --statistics"; do
      label=${layout%%|*}
      read -r -a options <<< "${layout#*|}"
      [ "$label" = "no output" ] || [[ " $layouts " == *" ${label// /} "* ]] || continue
      if [ "$label" = "no output" ]; then
        time=$none
      else
        time=$(seconds "${options[@]}" "$n" "$its" "$samples")
      fi
      awk -v n="$n" -v its="$its" -v label="$label" -v t="$time" -v none="$none" -v total="$transitions" \
        'BEGIN { printf "| %d | %d | %s | %.3f | %.3g | %.0f%% |\n", n, its, label, t, total / t, 100 * none / t }'
    done
  done
done
