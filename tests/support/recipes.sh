# Sourced by the tests of the many-machine recipes of docs/many-chains.md and docs/counting.md,
# after checks.sh: the build installed into a fresh prefix whose bin/ comes first on the PATH, as
# a user has the programs, and the recipes' code blocks as the page shows them.

# install_into_path CMAKE BUILD_DIR: cmake --install into $work/prefix, its bin/ first on PATH.
install_into_path() {
  if ! "$1" --install "$2" --prefix "$work/prefix" > "$work/install.out" 2>&1; then
    echo "FAILED: cmake --install $2"; cat "$work/install.out"; exit 1
  fi
  export PATH="$work/prefix/bin:$PATH"
  check "mvrcg-sampler is found on the PATH in the prefix" \
    test "$(command -v mvrcg-sampler)" = "$work/prefix/bin/mvrcg-sampler"
}

# parallel_recipe CMAKE BUILD_DIR PAGE: the start of a test of a page's GNU parallel recipe:
# skipped (exit 77) without GNU parallel, else the build installed on the PATH and the recipe's
# code block as the page shows it in $recipe.
parallel_recipe() {
  if ! command -v parallel > /dev/null; then
    echo "skipped: GNU parallel is not installed (tools/install-dependencies.sh --test installs it)"
    exit 77
  fi
  install_into_path "$1" "$2"
  recipe=$(code_block "$3" "GNU parallel on one machine")
}

# code_block PAGE TEXT: the first ```sh block of PAGE after the first line that holds TEXT.
code_block() {
  awk -v text="$2" '
    !seen && index($0, text) { seen = 1; next }
    seen && !inside && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$1"
}

# samples_on_disk FOLDER: how many samples the folder holds, as sample files or as the lines of
# its streams after their header lines.
samples_on_disk() {
  local count stream
  count=$(find "$1" -maxdepth 1 -name '*.eNet' | wc -l)
  for stream in "$1"/*.samples.txt; do
    [ -e "$stream" ] && count=$((count + $(wc -l < "$stream") - 1))
  done
  echo "$count"
}

# same_chains TOGETHER APART LABEL: the sample files or streams of the two folders, byte for
# byte, and each chain's ratio line (the time line differs from run to run).
same_chains() {
  check "$3: the same sample files" diff <(cd "$1" && ls ./*.eNet ./*.samples.txt 2> /dev/null) \
    <(cd "$2" && ls ./*.eNet ./*.samples.txt 2> /dev/null)
  check "$3: the same samples, byte for byte" diff -r --exclude='*.txt' --exclude='*.json' "$1" "$2"
  local summary name
  for summary in "$1"/*.txt; do
    name=${summary#"$1"/}
    check "$3: the same ratio in $name" test "$(head -n 1 "$summary")" = "$(head -n 1 "$2/$name")"
  done
}
