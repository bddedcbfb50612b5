# Sourced by the end-to-end tests: a fresh working folder that is removed on exit, and checks
# that each print ok or FAILED with their label, tallied by finish.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() {  # check LABEL CONDITION...
  local label=$1; shift
  if "$@"; then echo "ok: $label"; passes=$((passes + 1)); else echo "FAILED: $label"; failures=$((failures + 1)); fi
}
finish() {
  echo "$passes passed, $failures failed"
  test "$failures" -eq 0
}
