#!/usr/bin/env bash
# The GNU parallel recipe of docs/counting.md, run as the page shows it with the installed
# programs on the PATH: one task per level, a level file each, and their combination, whose
# output is that of one process of the same options (but for the time). Exits 77 (skipped)
# without GNU parallel.
#
#   count_parallel_recipe_test.sh CMAKE BUILD_DIR COUNTING_PAGE
set -u
if ! command -v parallel > /dev/null; then
  echo "skipped: GNU parallel is not installed (tools/install-dependencies.sh --test installs it)"
  exit 77
fi
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/recipes.sh"
source "$(dirname "$0")/count_recipes.sh"
install_into_path "$1" "$2"

recipe=$(code_block "$3" "GNU parallel on one machine")
check "the page has the recipe" grep -q -- '--level {} --output count7/{}.level' <<< "$recipe"
cd "$work"
bash -e -c "$recipe" > recipe.out 2> recipe.err
check "the recipe exits 0" test $? -eq 0 || cat recipe.err
same_as_one_process "$(count_options <<< "$recipe")" recipe.out count7 "parallel"
finish
