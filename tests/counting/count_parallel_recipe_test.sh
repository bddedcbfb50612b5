#!/usr/bin/env bash
# The GNU parallel recipe of docs/counting.md, run as the page shows it with the installed
# programs on the PATH: one task per level, a level file each, and their combination, whose
# output is that of one process of the same options (but for the time). Exits 77 (skipped)
# without GNU parallel.
#
#   count_parallel_recipe_test.sh CMAKE BUILD_DIR COUNTING_PAGE
set -u
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/recipes.sh"
source "$(dirname "$0")/count_recipes.sh"
parallel_recipe "$1" "$2" "$3"
check "the page has the recipe" grep -q -- '--level {} --output count7/{}.level' <<< "$recipe"
cd "$work"
bash -e -c "$recipe" > recipe.out 2> recipe.err
check "the recipe exits 0" test $? -eq 0 || cat recipe.err
same_as_one_process "$(count_options <<< "$recipe")" recipe.out count7 "parallel"
finish
