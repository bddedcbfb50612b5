#!/usr/bin/env bash
# Runs one fuzz target of the fuzz preset for a bounded time from its seed corpus; new inputs go
# to a scratch folder, so the corpus in the repository stays as it is. Skipped (status 77) when
# the fuzz preset has not been built, as on a machine without clang.
# run_fuzzer.sh FUZZER CORPUS SECONDS
set -u
fuzzer=$1
corpus=$2
seconds=$3
if [ ! -x "$fuzzer" ]; then
  echo "skipped: $fuzzer is not built (cmake --workflow --preset fuzz, which needs clang)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A crash leaves its input in the scratch folder's crash- file, which the log names.
# libFuzzer's own status for a failing input is 77, which CTest takes for a skip: ask for 1.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -error_exitcode=1 -timeout_exitcode=1 \
  -artifact_prefix="$scratch/" "$scratch" "$corpus" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
for found in "$scratch"/crash-* "$scratch"/timeout-* "$scratch"/leak-* "$scratch"/oom-*; do
  [ -e "$found" ] && { echo "input that fails, as hex:"; od -An -tx1 "$found" | head -n 20; }
done
exit "$status"
