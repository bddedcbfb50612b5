#!/usr/bin/env bash
# Times mvrcg-summary against zcat of the same streams: 6 chains x 2,000,000 samples of n = 7
# in stream.gz, ten transitions apart (written once by the sampler, then read again and again),
# each summary given in turn with zcat, every command pinned to the same cores. Prints each
# round's times, then the medians, the median of the rounds' ratios and the summary's peak
# resident memory.
#
#   bench/summary-zcat.sh [BIN]        (default: build/release/bin)
#
# Settings, from the environment:
#   ROUNDS   rounds of the summary and zcat in turn, medians taken   (default 5)
#   PIN      cores for every command, as taskset -c takes them       (default 5)
#   OTHER    a second folder of programs whose summary joins each round, for before and after
#   OUT      folder of the streams, kept for the next call            (default /tmp/summary-zcat)
set -euo pipefail
bin=${1:-build/release/bin}
rounds=${ROUNDS:-5}
pin=(taskset -c "${PIN:-5}")
out=${OUT:-/tmp/summary-zcat}
mkdir -p "$out"
if [ ! -e "$out/essCG.n7.it10.chain5.samples.txt.gz" ]; then
  "$bin/mvrcg-sampler" --quiet --seed 5 --chains 6 --layout stream.gz 7 10 2000000 "$out/" > /dev/null
fi
streams=("$out"/essCG.n7.it10*.samples.txt.gz)

# wall SECONDS_FILE COMMAND...: runs the command, its output thrown away, and appends its wall
# time (and its peak resident memory in kB) to the file.
wall() {
  local file=$1
  shift
  /usr/bin/time -f "%e %M" -a -o "$file" "${pin[@]}" "$@" > /dev/null
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

times=$(mktemp -d)
trap 'rm -rf "$times"' EXIT
summary=(--layout stream.gz --chains 6 7 10 2000000 "$out/")
for round in $(seq 1 "$rounds"); do
  wall "$times/summary" "$bin/mvrcg-summary" "${summary[@]}"
  [ -n "${OTHER:-}" ] && wall "$times/other" "$OTHER/mvrcg-summary" "${summary[@]}"
  wall "$times/zcat" sh -c 'zcat "$@" | wc -l' zcat "${streams[@]}"
  echo "round $round: summary $(tail -1 "$times/summary" | cut -d' ' -f1) s${OTHER:+, other $(tail -1 "$times/other" | cut -d' ' -f1) s}, zcat $(tail -1 "$times/zcat" | cut -d' ' -f1) s"
done
paste -d' ' <(cut -d' ' -f1 "$times/summary") <(cut -d' ' -f1 "$times/zcat") |
  awk '{ print $1 / $2 }' > "$times/ratio"
echo "median: summary $(cut -d' ' -f1 "$times/summary" | median) s ($(cut -d' ' -f2 "$times/summary" | median) kB)," \
  "zcat $(cut -d' ' -f1 "$times/zcat" | median) s, summary / zcat $(median < "$times/ratio")"
if [ -n "${OTHER:-}" ]; then
  paste -d' ' <(cut -d' ' -f1 "$times/other") <(cut -d' ' -f1 "$times/zcat") |
    awk '{ print $1 / $2 }' > "$times/other-ratio"
  echo "other: summary $(cut -d' ' -f1 "$times/other" | median) s ($(cut -d' ' -f2 "$times/other" | median) kB)," \
    "summary / zcat $(median < "$times/other-ratio")"
fi
