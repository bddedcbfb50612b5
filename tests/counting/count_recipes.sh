# Sourced by the tests of the recipes of docs/counting.md, after checks.sh.

# count_options < RECIPE: the count's options and n, as the recipe's --levels line gives them.
count_options() { sed -n 's/^levels=$(mvrcg-count --levels \(.*\))$/\1/p'; }

# same_as_one_process OPTIONS RECIPE_OUTPUT LEVEL_FOLDER LABEL: a level file per level, and the
# recipe's output ending in the combined estimate that one process of OPTIONS prints, line for
# line but for the time.
same_as_one_process() {
  local options=$1 output=$2 folder=$3 label=$4 levels
  # shellcheck disable=SC2086  # the recipe's options, split as the shell splits them there
  levels=$(mvrcg-count --levels $options)
  check "$label: the count has levels" test "${levels:-0}" -gt 1
  check "$label: a level file per level" test "$(ls "$folder"/*.level | wc -l)" -eq "$levels"
  # shellcheck disable=SC2086
  mvrcg-count --quiet $options > whole.out
  check "$label: one process of the same options exits 0" test $? -eq 0
  check "$label: the combined estimate is one process's" \
    diff <(grep -v '^time: ' whole.out) <(tail -n "$(wc -l < whole.out)" "$output" | grep -v '^time: ')
  check "$label: with the estimate and all levels" grep -q "^levels: $levels$" whole.out
}
