#!/usr/bin/env bash
# The GNU parallel recipe of docs/many-chains.md, run as the page shows it with the installed
# programs on the PATH, for 4 chains instead of 16: it writes the streams of one --chains 4 run,
# byte for byte. Exits 77 (skipped) without GNU parallel.
#
#   parallel_recipe_test.sh CMAKE BUILD_DIR MANY_CHAINS_PAGE
set -u
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/recipes.sh"
parallel_recipe "$1" "$2" "$3"
check "the page has the recipe" grep -q '^parallel --will-cite mvrcg-sampler .*::: $(seq 0 15)$' <<< "$recipe"
recipe=${recipe//'$(seq 0 15)'/'$(seq 0 3)'}
arguments=$(grep -o -- '--seed .* out/' <<< "$recipe" | sed 's/--chain-id {} //; s| out/$||')

cd "$work"
mkdir apart && (cd apart && bash -e -c "$recipe" > ../recipe.out 2>&1)
check "the recipe exits 0" test $? -eq 0
mkdir -p together/out
# shellcheck disable=SC2086  # the recipe's arguments, split as the shell splits them there
mvrcg-sampler --chains 4 $arguments together/out/ > together.out
check "one process of 4 chains exits 0" test $? -eq 0
check "4 chains of samples" test "$(samples_on_disk together/out)" -eq "$((4 * ${arguments##* }))"
check "the recipe keeps them as one stream per chain" test "$(ls apart/out/*.samples.txt | wc -l)" -eq 4
same_chains together/out apart/out "parallel"
check "a record per process" test "$(ls apart/out/*.run.json | wc -l)" -eq 4
finish
