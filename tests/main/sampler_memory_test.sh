#!/usr/bin/env bash
# The sampler under an address-space limit (ulimit -v) with graphs far beyond it: refused
# before anything is allocated, with the memory message and status 1, never an out-of-memory
# kill. Takes a sampler built without the sanitizers, whose shadow memory no such limit leaves
# room for.
set -u
sampler=$1
source "$(dirname "$0")/../support/checks.sh"

cd "$work"
mkdir out small
limited() {  # limited OUT ERR ARGS...: the sampler under an 8 GB address-space limit
  local out=$1 err=$2; shift 2
  (ulimit -v 8000000 && exec "$sampler" "$@") > "$out" 2> "$err"
}

limited m.out m.err 100000 10 5 out/
check "100000 nodes under the limit fail with 1, not a kill" test $? -eq 1
check "the refusal names the graphs and the memory in MiB" \
  grep -Eqx "mvrcg-sampler: the graphs of 1 chain on 100000 nodes need [0-9]+ MiB, more than the [0-9]+ MiB of memory available" m.err
check "nothing is written" test -z "$(ls out)"

limited s.out s.err --seed 1 8 10 5 small/
check "a small run under the same limit completes" test $? -eq 0
check "and writes its samples" test -f small/essCG.n8.it10.sample4.eNet

finish
