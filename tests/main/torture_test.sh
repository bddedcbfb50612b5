#!/usr/bin/env bash
# Faults at random moments, in every layout (files, stream, stream.gz): SIGKILL at any moment
# (before the first record too), crash-consistent snapshots cut back at random (what a power
# loss leaves: the record and what it counts, then any part of what followed), and full disks
# and inodes. Every run is resumed until complete and compared with the uninterrupted run of its
# seed, byte for byte (the text of a gzip stream, whose members end where each session synced).
# ROUNDS (default 3) sets how many kills and snapshots each layout takes.
set -u
sampler=$1
rounds=${2:-3}
source "$(dirname "$0")/../support/checks.sh"
cd "$work"
RANDOM=22

# The settings of a layout, for runs of about a second and a half on this machine and build, so
# that a random moment falls inside them: n_samples is sized by a short run first.
declare -A samples
shapeOf() {
  case $1 in
    files) echo "--seed 17 --chains 2 --layout files 8 100 ${samples[$1]}" ;;
    *) echo "--seed 17 --chains 2 --layout $1 --statistics 8 20 ${samples[$1]}" ;;
  esac
}
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
for layout in files stream stream.gz; do
  probe=$([ "$layout" = files ] && echo 300 || echo 3000)
  samples[$layout]=$probe
  mkdir "probe-$layout"
  start=$(milliseconds)
  # shellcheck disable=SC2046
  "$sampler" $(shapeOf "$layout") "probe-$layout/" > /dev/null
  spent=$(($(milliseconds) - start + 1))
  samples[$layout]=$((probe * 1500 / spent < probe ? probe : probe * 1500 / spent > 50 * probe ? 50 * probe : probe * 1500 / spent))
  rm -rf "probe-$layout"
done

# The uninterrupted run of each layout, once, and how long it takes in milliseconds: the random
# moments fall within that time, however fast the machine and the build.
declare -A took
for layout in files stream stream.gz; do
  mkdir "whole-$layout"
  start=$(milliseconds)
  # shellcheck disable=SC2046
  "$sampler" $(shapeOf "$layout") "whole-$layout/" > "whole-$layout.out"
  took[$layout]=$(($(milliseconds) - start + 1))
done

# pause MILLISECONDS: sleeps that long.
pause() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# sameAsWhole LABEL LAYOUT FOLDER: FOLDER holds the files of the uninterrupted run.
sameAsWhole() {
  local label=$1 layout=$2 folder=$3 zipped
  check "$label: complete" grep -q '"status": "complete"' "$folder"/*.run.json
  check "$label: the files of the uninterrupted run" \
    diff -r --exclude='EssentialGraphGenerationSummary*' --exclude='*.json' --exclude='*.gz' "whole-$layout" "$folder"
  for zipped in "whole-$layout"/*.gz; do
    [ -e "$zipped" ] || continue
    check "$label: the text of $(basename "$zipped")" cmp <(zcat "$zipped") <(zcat "$folder/$(basename "$zipped")")
  done
  check "$label: nothing left over" test -z "$(ls "$folder" | grep -e '\.~mvrcg-partial-' -e '\.lock$')"
}

# finishRun LAYOUT FOLDER: resumes the run in FOLDER until it is complete, starting it afresh
# while no record exists (a kill before the first one); the later sessions are killed at random
# moments too, twice at most.
finishRun() {
  local layout=$1 folder=$2 kills=0 status pid
  for _ in $(seq 1 8); do
    if [ -e "$folder"/*.run.json ]; then
      "$sampler" --resume "$folder"/*.run.json >> "$folder.out" 2>> "$folder.err" &
    else
      # shellcheck disable=SC2046
      "$sampler" $(shapeOf "$layout") "$folder/" >> "$folder.out" 2>> "$folder.err" &
    fi
    pid=$!
    if [ "$kills" -lt 2 ]; then
      pause $((RANDOM % ${took[$layout]}))
      kill -KILL "$pid" 2> /dev/null && kills=$((kills + 1))
    fi
    { wait "$pid"; } 2> /dev/null
    status=$?
    [ "$status" -eq 0 ] && grep -q '"status": "complete"' "$folder"/*.run.json && return 0
  done
  cat "$folder.err"
  return 1
}

# Random kills, from the first moment of a run on.
for layout in files stream stream.gz; do
  for round in $(seq 1 "$rounds"); do
    folder=kill-$layout-$round
    mkdir "$folder"
    check "$folder: resumed to the end" finishRun "$layout" "$folder"
    sameAsWhole "$folder" "$layout" "$folder"
  done
done

# Crash-consistent snapshots: the record first, then everything else as it stands a moment
# later, each stream and table then cut back to a random length between what the record counts
# and what the snapshot holds (a power loss keeps any part of what was not yet synced, such as
# the first bytes of a gzip member). The
# snapshot is resumed in the run's place.
for layout in files stream stream.gz; do
  for round in $(seq 1 "$rounds"); do
    folder=snap-$layout-$round
    mkdir "$folder"
    # shellcheck disable=SC2046
    "$sampler" $(shapeOf "$layout") "$folder/" > /dev/null 2>&1 &
    pid=$!
    pause $((${took[$layout]} / 5 + RANDOM % (${took[$layout]} * 3 / 5 + 1)))
    mkdir "$folder.snapshot"
    cp "$folder"/*.run.json "$folder.snapshot/" 2> /dev/null
    pause $((RANDOM % 100))
    cp -n "$folder"/* "$folder.snapshot/" 2> /dev/null
    kill -KILL "$pid" 2> /dev/null
    { wait "$pid"; } 2> /dev/null
    rm -rf "$folder"
    mv "$folder.snapshot" "$folder"
    record=$(ls "$folder"/*.run.json 2> /dev/null)
    if [ -n "$record" ] && [ "$layout" != files ]; then
      for file in "$folder"/*.samples.txt* "$folder"/*.statistics.csv; do
        [ -e "$file" ] || continue
        size=$(stat -c %s "$file")
        case $file in *.statistics.csv) member=statisticsBytes ;; *) member=streamBytes ;; esac
        chain=$(basename "$file" | sed -n 's/.*\.chain\([0-9]*\)\..*/\1/p')
        counted=$(awk -v member="\"$member\":" -v chain="${chain:-0}" '
          /"id":/ { id = $2 + 0 } $1 == member && id == chain { sub(/,/, "", $2); print $2 }' "$record")
        # Every other cut keeps only a few bytes after the counted ones: the start of a write.
        range=$((round % 2 ? 64 : size - counted + 1))
        [ -n "$counted" ] && [ "$size" -gt "$counted" ] &&
          truncate -s $((counted + (RANDOM * 32768 + RANDOM) % range)) "$file"
      done
    fi
    check "$folder: the snapshot resumed to the end" finishRun "$layout" "$folder"
    sameAsWhole "$folder" "$layout" "$folder"
  done
done

# Full disks and no inodes left: the run stops resumably, and once the disk is mended (the file
# system made larger) the resume gives the uninterrupted run.
diskFull() {  # diskFull NAME LAYOUT SMALL-OPTIONS LARGE-OPTIONS
  local name=$1 layout=$2
  if ! smallDisk "$name" "$3"; then
    echo "skipped: $name (mounting a small file system needs root)"
    return
  fi
  # shellcheck disable=SC2046
  "$sampler" $(shapeOf "$layout") "$name/" > "$name.out" 2> "$name.err"
  check "$name: the failed write exits 1" test $? -eq 1
  check "$name: names the reason" grep -q 'No space left on device' "$name.err"
  check "$name: says how to resume" grep -q '^mvrcg-sampler: to resume' "$name.err"
  mount -o "remount,$4" "$name"
  check "$name: resumed on the mended disk" finishRun "$layout" "$name"
  sameAsWhole "$name" "$layout" "$name"
}
diskFull full-files files size=2m size=256m
diskFull full-stream stream size=640k size=256m
diskFull full-gzip stream.gz size=160k size=256m
diskFull full-gzip-early stream.gz size=40k size=256m
diskFull inodes-files files nr_inodes=900 nr_inodes=100000

finish
