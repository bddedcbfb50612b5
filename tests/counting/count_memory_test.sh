#!/usr/bin/env bash
# mvrcg-count under an address-space limit (ulimit -v) with more chains of large graphs than it
# leaves room for: refused before any chain is made, with the memory message and status 1,
# never an out-of-memory kill. Takes a program built without the sanitizers, whose shadow
# memory no such limit leaves room for.
set -u
count=$1
source "$(dirname "$0")/../support/checks.sh"

cd "$work"
limited() {  # limited OUT ERR ARGS...: mvrcg-count under a 1 GB address-space limit
  local out=$1 err=$2; shift 2
  (ulimit -v 1000000 && exec "$count" "$@") > "$out" 2> "$err"
}

limited m.out m.err --threads 1024 4096
check "1024 chains on 4096 nodes under the limit fail with 1, not a kill" test $? -eq 1
check "the refusal names the graphs and the memory in MiB" \
  grep -Eqx "mvrcg-count: the graphs of 1024 chains on 4096 nodes need [0-9]+ MiB, more than the [0-9]+ MiB of memory available" m.err
check "nothing is estimated" test -z "$(cat m.out)"

limited s.out s.err --threads 1 --max-edges 2 9
check "a small count under the same limit completes" test $? -eq 0
check "and prints its estimate" grep -q "^estimate: " s.out

finish
