#!/usr/bin/env bash
# The conventions every executable keeps on its command line, checked from outside:
# --help (usage and options on standard output, status 0), --version (one line "NAME VERSION",
# status 0), and a wrong command line ("NAME: problem", then the usage, on standard error,
# status 2).
#
#   tool_cli_test.sh VERSION PROGRAM...
set -u
version=$1
shift
source "$(dirname "$0")/../support/checks.sh"

for program in "$@"; do
  name=$(basename "$program")
  "$program" --help > "$work/help.out" 2> "$work/help.err"
  check "$name --help exits 0" test $? -eq 0
  check "$name --help starts with its usage" grep -q "^Usage: $name " <(head -n 1 "$work/help.out")
  check "$name --help lists --version" grep -q "^ *--version " "$work/help.out"
  check "$name --help is silent on stderr" test ! -s "$work/help.err"

  "$program" --version > "$work/version.out" 2> "$work/version.err"
  check "$name --version exits 0" test $? -eq 0
  check "$name --version prints one line '$name $version'" \
    test "$(cat "$work/version.out")" = "$name $version" -a "$(wc -l < "$work/version.out")" -eq 1
  check "$name --version is silent on stderr" test ! -s "$work/version.err"

  for wrong in "--no-such-option" ""; do
    # shellcheck disable=SC2086  # the words of the wrong command line
    "$program" $wrong > "$work/wrong.out" 2> "$work/wrong.err"
    check "$name $wrong: status 2" test $? -eq 2
    check "$name $wrong: nothing on stdout" test ! -s "$work/wrong.out"
    check "$name $wrong: '$name: ...' first on stderr" grep -q "^$name: ." <(head -n 1 "$work/wrong.err")
    check "$name $wrong: then the usage" grep -q "^Usage: $name " <(sed -n 2p "$work/wrong.err")
  done
done
finish
