#!/usr/bin/env bash
# Builds BASE_REV and the working tree in Release, runs the sampler of both on the same
# arguments for a few sizes and sample layouts, checks that every file they write is
# byte-identical (a gzip stream decompressed), and prints the median wall time of each, their ratio, the transitions per
# second of each at the median, and the median peak memory (largest resident set, from
# /usr/bin/time) of each; a run's peak varies by some tens of kB from one run to the next.
#
#   bench/compare.sh BASE_REV
#
# Settings, from the environment:
#   SIZES        node counts to run                       (default "10 20 40 64")
#   ITERATIONS   n_itsBetweenSamples                      (default 20000)
#   SAMPLES      n_samples                                (default 50)
#   REPEATS      timed runs of each program per size      (default 5)
#   SEED         the --seed of every run                  (default 1)
#   LAYOUTS      the --layout of the runs, each in turn   (default "files")
#   OPTIONS      further options of every run             (default none; e.g. --statistics)
#   JOBS         parallel build jobs                      (default 6)
#   TREE_OPTIONS options given to the working tree's sampler only, such as "--generator rand"
#                                                         (default none)
#   COMPARE      "files" to check that the sample files are byte-identical, "none" to time only,
#                as for options that change the samples   (default files)
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BASE_REV" >&2
  exit 2
fi
base_rev=$1
sizes=${SIZES:-"10 20 40 64"}
iterations=${ITERATIONS:-20000}
samples=${SAMPLES:-50}
repeats=${REPEATS:-5}
seed=${SEED:-1}
layouts=${LAYOUTS:-files}
read -r -a options <<< "${OPTIONS:-}"
jobs=${JOBS:-6}
read -r -a tree_options <<< "${TREE_OPTIONS:-}"
compare=${COMPARE:-files}

tree=$(git rev-parse --show-toplevel)
base_commit=$(git -C "$tree" rev-parse --verify "$base_rev^{commit}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mvrcg-compare.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Both programs come from copies of their sources, so that the working tree, with its
# uncommitted changes, is measured as it is and neither build touches the other.
mkdir -p "$scratch/base-src" "$scratch/tree-src"
git -C "$tree" archive "$base_commit" | tar -x -C "$scratch/base-src"
git -C "$tree" ls-files -z --cached --others --exclude-standard |
  (cd "$tree" && xargs -0 tar -c --ignore-failed-read -f - 2>/dev/null) | tar -x -C "$scratch/tree-src"

build() {
  local name=$1
  echo "building $name ..." >&2
  cmake -S "$scratch/$name-src" -B "$scratch/$name-build" -DCMAKE_BUILD_TYPE=Release \
    -DMVRCG_BUILD_TESTS=OFF -DMVRCG_BUILD_BENCH=OFF >/dev/null
  cmake --build "$scratch/$name-build" --target mvrcg-sampler -j "$jobs" >/dev/null
}
build base
build tree

# The sampler of a build: in bin/ since all executables share one folder, at the top before.
sampler_of() {
  if [ -x "$scratch/$1-build/bin/mvrcg-sampler" ]; then echo "$scratch/$1-build/bin/mvrcg-sampler"
  else echo "$scratch/$1-build/mvrcg-sampler"; fi
}
base_sampler=$(sampler_of base)
tree_sampler=$(sampler_of tree)

measure_rss=false
if /usr/bin/time -f %M true >/dev/null 2>&1; then measure_rss=true; fi

# One run into a fresh folder; prints "seconds kilobytes" (kilobytes 0 without /usr/bin/time).
# run_once PROGRAM N OUT LAYOUT [OPTION...]
run_once() {
  local program=$1 n=$2 out=$3 layout=$4
  shift 4
  rm -rf "$out" && mkdir -p "$out"
  local start end rss=0
  local arguments=(--seed "$seed" --layout "$layout" ${options[@]+"${options[@]}"} "$n" "$iterations"
                   "$samples" "$out/")
  start=$(date +%s.%N)
  if $measure_rss; then
    rss=$( { /usr/bin/time -f %M "$program" "$@" "${arguments[@]}" >/dev/null; } 2>&1 | tail -n 1)
  else
    "$program" "$@" "${arguments[@]}" >/dev/null
  fi
  end=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $rss"
}

# same_output BASE_FOLDER TREE_FOLDER: the same files, the same bytes (of a .gz, decompressed).
same_output() {
  diff -r -q -x 'EssentialGraphGenerationSummary*' -x '*.run.json' -x '*.gz' "$1" "$2" >/dev/null ||
    return 1
  local base_zipped tree_zipped
  base_zipped=$(cd "$1" && find . -name '*.gz' | sort)
  tree_zipped=$(cd "$2" && find . -name '*.gz' | sort)
  [ "$base_zipped" = "$tree_zipped" ] || return 1
  local file
  for file in $base_zipped; do
    cmp -s <(zcat "$1/$file") <(zcat "$2/$file") || return 1
  done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-4s %-9s %10s %10s %6s %12s %12s %9s %9s %s\n' n layout base_s tree_s ratio \
  base_trans/s tree_trans/s base_kB tree_kB files
status=0
for n in $sizes; do
for layout in $layouts; do
  base_times=() tree_times=() base_rss=() tree_rss=() identical="identical"
  [ "$compare" = files ] || identical="not compared"
  # Alternate the two programs, so that a change in the machine's load hits both alike.
  for ((r = 0; r < repeats; ++r)); do
    read -r t m < <(run_once "$base_sampler" "$n" "$scratch/base-out" "$layout")
    base_times+=("$t") base_rss+=("$m")
    read -r t m < <(run_once "$tree_sampler" "$n" "$scratch/tree-out" "$layout" ${tree_options[@]+"${tree_options[@]}"})
    tree_times+=("$t") tree_rss+=("$m")
    # The summary files hold the elapsed time; everything else must match byte for byte, a
    # gzip stream in its text (its members end at timed flushes, so its bytes differ from run
    # to run).
    if [ "$compare" = files ] && ! same_output "$scratch/base-out" "$scratch/tree-out"; then
      identical="DIFFER"
      status=1
    fi
  done
  base_median=$(printf '%s\n' "${base_times[@]}" | median)
  tree_median=$(printf '%s\n' "${tree_times[@]}" | median)
  ratio=$(awk -v a="$base_median" -v b="$tree_median" 'BEGIN { print a / b }')
  per_second() { awk -v t="$1" -v k="$((iterations * samples))" 'BEGIN { printf "%.0f", k / t }'; }
  printf '%-4s %-9s %10.4f %10.4f %6.3f %12s %12s %9s %9s %s\n' "$n" "$layout" "$base_median" \
    "$tree_median" "$ratio" "$(per_second "$base_median")" "$(per_second "$tree_median")" \
    "$(printf '%s\n' "${base_rss[@]}" | median)" "$(printf '%s\n' "${tree_rss[@]}" | median)" \
    "$(find "$scratch/tree-out" -type f | wc -l) $identical"
done
done
exit $status
