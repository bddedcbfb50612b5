#!/usr/bin/env bash
# The test command of the README: the test workflow (a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, then CTest), and after it every test that skipped, with what it
# said about why (a tool, a package or a permission it needs is missing). Its status is the
# workflow's. Under CI=true a skip fails its test instead (see mvrcg_skippable).
set -uo pipefail
cd "$(dirname "$0")/.."
console=$(mktemp)
trap 'rm -f "$console"' EXIT
cmake --workflow --preset test 2>&1 | tee "$console"
status=${PIPESTATUS[0]}
log=build/test/Testing/Temporary/LastTest.log
# CTest lists the tests that did not run as "  N - NAME (Skipped)".
mapfile -t skipped < <(sed -n '/^The following tests did not run:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$console")
if [ "${#skipped[@]}" -gt 0 ]; then
  echo
  echo "${#skipped[@]} test(s) skipped:"
  for name in "${skipped[@]}"; do
    echo "  $name:"
    # Its output, between "Output:" and "<end of output>" in its entry of the log.
    awk -v start="\"$name\" start time:" '
      index($0, start) == 1 { inside = 1; next }
      inside && /^<end of output>$/ { exit }
      inside && seen { print "    " $0 }
      inside && /^-+$/ { seen = 1 }' "$log"
  done
fi
exit "$status"
