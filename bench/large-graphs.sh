#!/usr/bin/env bash
# Whole runs at hundreds to thousands of nodes: for each n the same run of TRANSITIONS
# transitions from the empty graph in two samples (seed 1, `--layout LAYOUT --statistics`),
# made by each sampler in turn on one core, so that a change in the machine's load hits all
# alike. Prints per sampler the median time (see CLOCK), the transitions per second at the
# median and the median peak resident set (from /usr/bin/time).
#
#   bench/large-graphs.sh SAMPLER [SAMPLER...]
#
# Settings, from the environment:
#   SIZES        node counts                              (default "512 1024 2048 2049 4096 8192")
#   TRANSITIONS  transitions per run                      (default 100000)
#   REPEATS      runs of each sampler per size            (default 3)
#   LAYOUT       the --layout of the runs                 (default none)
#   CORE         the core that taskset pins the runs to   (default: not pinned)
#   CLOCK        "wall" for the wall time, "cpu" for the user and system time of the run, which
#                a machine shared with other work lengthens less (default wall)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 SAMPLER [SAMPLER...]" >&2
  exit 2
fi
sizes=${SIZES:-"512 1024 2048 2049 4096 8192"}
transitions=${TRANSITIONS:-100000}
repeats=${REPEATS:-3}
layout=${LAYOUT:-none}
clock=${CLOCK:-wall}
pin=()
[ -n "${CORE:-}" ] && pin=(taskset -c "$CORE")
out=$(mktemp -d "${TMPDIR:-/tmp}/mvrcg-large.XXXXXX")
trap 'rm -rf "$out"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "| n | sampler | seconds | transitions/s | peak kB |"
echo "|---|---|---|---|---|"
for n in $sizes; do
  declare -A times=() peaks=()
  for ((r = 0; r < repeats; ++r)); do
    for sampler in "$@"; do
      rm -rf "$out/run" && mkdir -p "$out/run"
      line=$( { /usr/bin/time -f "%e %U %S %M" ${pin[@]+"${pin[@]}"} "$sampler" --seed 1 --no-progress \
                 --layout "$layout" --statistics "$n" "$((transitions / 2))" 2 "$out/run/" \
                 >/dev/null; } 2>&1 | tail -n 1)
      read -r wall user system peak <<< "$line"
      if [ "$clock" = cpu ]; then
        times[$sampler]+="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') "
      else
        times[$sampler]+="$wall "
      fi
      peaks[$sampler]+="$peak "
    done
  done
  for sampler in "$@"; do
    t=$(printf '%s\n' ${times[$sampler]} | median)
    m=$(printf '%s\n' ${peaks[$sampler]} | median)
    awk -v n="$n" -v s="$sampler" -v t="$t" -v m="$m" -v k="$transitions" \
      'BEGIN { printf "| %d | %s | %.2f | %.0f | %d |\n", n, s, t, k / t, m }'
  done
  unset times peaks
done
