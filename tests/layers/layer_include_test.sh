#!/usr/bin/env bash
# The build holds the layers: a source of a layer, compiled with that layer's include folders
# only (its own and those of the layers it links), cannot include a header of a layer above it
# or beside it, while one of a layer below it compiles. Each case is one argument
# "LAYER|HEADER|builds or refused|FOLDER:FOLDER...".
#
#   layer_include_test.sh COMPILER CASE...
set -u
compiler=$1
shift
source "$(dirname "$0")/../support/checks.sh"

for case in "$@"; do
  IFS='|' read -r layer header expected folders <<< "$case"
  includes=()
  IFS=':' read -r -a dirs <<< "$folders"
  for dir in "${dirs[@]}"; do includes+=(-I "$dir"); done
  printf '#include "%s"\n' "$header" > "$work/probe.cpp"
  "$compiler" -std=c++20 -fsyntax-only -DMVRCG_VERSION='"0"' "${includes[@]}" "$work/probe.cpp" \
    > "$work/probe.err" 2>&1
  status=$?
  if [ "$expected" = builds ]; then
    check "$layer includes $header" test "$status" -eq 0
  else
    check "$layer cannot include $header" test "$status" -ne 0
    check "$layer: $header is not found" grep -q "$header: No such file" "$work/probe.err"
  fi
done
finish
