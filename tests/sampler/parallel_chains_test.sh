#!/usr/bin/env bash
# Three chains started as separate processes through GNU parallel write what one process with
# --chains 3 writes: the same files, byte for byte. Exits 77 (skipped) without GNU parallel.
set -u
sampler=$1
if ! command -v parallel > /dev/null; then
  echo "skipped: GNU parallel is not installed (tools/install-dependencies.sh installs it)"
  exit 77
fi
source "$(dirname "$0")/../support/checks.sh"

cd "$work"
mkdir together apart
"$sampler" --seed 2024 --chains 3 6 20 50 together/ > together.out
check "one process exits 0" test $? -eq 0
parallel --will-cite "$sampler" --seed 2024 --chain-id {} 6 20 50 apart/ ::: 0 1 2 > apart.out
check "three processes exit 0" test $? -eq 0

check "150 sample files" test "$(ls together/*.eNet | wc -l)" -eq 150
check "the same sample files" diff <(cd together && ls *.eNet) <(cd apart && ls *.eNet)
check "the same samples, byte for byte" diff -r --exclude='*.txt' --exclude='*.json' together apart
for summary in together/*.txt; do
  name=${summary#together/}
  check "same ratio in $name" test "$(head -n 1 "$summary")" = "$(head -n 1 "apart/$name")"
done
check "a record per process" test "$(ls apart/*.run.json | wc -l)" -eq 3

finish
