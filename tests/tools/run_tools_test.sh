#!/usr/bin/env bash
# The programs that read a run back or write what they make of it, checked from outside: every
# reader of a run record refuses a file larger than any record before it reads it, every
# output path that is not a regular file is refused and left as it is, and the converter finds
# the files beside the record, locks the chains it writes as the sampler does, refuses a run
# that keeps no graphs and leaves no temporary file when it is stopped.
#
#   run_tools_test.sh SAMPLER SUMMARY CONVERT
set -u
sampler=$1
summary=$2
convert=$3
source "$(dirname "$0")/../support/checks.sh"
cd "$work"

# refused LABEL STATUS MESSAGE-PATTERN COMMAND...: COMMAND ends with STATUS and says why.
# differ A B: the files A and B differ.
differ() { ! cmp -s "$1" "$2"; }

refused() {
  local label=$1 status=$2 pattern=$3
  shift 3
  "$@" > refused.out 2> refused.err
  local got=$?
  check "$label: status $status" test "$got" -eq "$status"
  check "$label: says why" grep -q -- "$pattern" refused.err
}

mkdir run
"$sampler" --seed 81 6 50 20 run/ > /dev/null
record=run/essCG.n6.it50.run.json

# A record larger than any record can be, in every reader, before it is read: a device without
# end, and a regular file one byte past the bound.
head -c $((64 * 1024 * 1024 + 1)) /dev/zero > huge.json
larger="larger than 64 MiB, more than any run record can be"
for big in /dev/zero huge.json; do
  refused "summary --record $big" 1 "$larger" "$summary" --record "$big"
  refused "convert $big" 1 "$larger" "$convert" "$big" conv-
  refused "sampler --start $big" 1 "cannot start from $big: it is $larger" "$sampler" --start "$big" 6 50 5 "$work/run/start-"
  refused "sampler --resume $big" 1 "cannot resume from $big: it is $larger" "$sampler" --resume "$big"
done
rm huge.json

# An output path that is not a regular file is refused, in every program that takes one, and
# what is there stays.
mkfifo fifo
mkdir folder
touch target
ln -s target link
for path in fifo folder link; do
  for option in --html --csv --trace; do
    refused "summary $option $path" 1 "cannot write $path: it is a" "$summary" "$option" "$path" --record "$record"
  done
  kind=$(stat -c %F "$path")
  check "$path is left a $kind" test "$(stat -c %F "$path")" = "$kind"
done
check "the link's target stays empty" test ! -s target
mkdir blocked
mkfifo blocked/essCG.n6.it50.sample0.eNet
refused "convert onto a FIFO" 1 "cannot write blocked/essCG.n6.it50.sample0.eNet: it is a FIFO" "$convert" "$record" blocked/
check "the FIFO stays" test -p blocked/essCG.n6.it50.sample0.eNet
"$summary" --csv new.csv --record "$record" > /dev/null
check "a new output file is written" test -s new.csv
"$summary" --csv new.csv --record "$record" > /dev/null
check "and a regular one replaced" test $? -eq 0

# The files beside the record, wherever the converter and the summary are started: another run
# of the same settings in the working folder is not read, nor the folder an absolute savePath
# named before the run was copied.
mkdir -p X/out out conv fromcopy
(cd X && "$sampler" --seed 81 6 50 20 out/ > /dev/null)
"$sampler" --seed 82 6 50 20 out/ > /dev/null
"$convert" X/out/essCG.n6.it50.run.json conv/ 2> conv.err
check "convert of a record elsewhere: exits 0" test $? -eq 0
check "converts the run beside the record" diff -r -x '*.json' -x 'Essential*' X/out conv
mkdir absolute
"$sampler" --seed 83 6 50 20 "$work/absolute/" > /dev/null
cp -r absolute copied
"$sampler" --seed 84 6 50 20 "$work/absolute/" > /dev/null
"$convert" copied/essCG.n6.it50.run.json fromcopy/
check "convert of a copied run with an absolute savePath: the copy's files" \
  diff -r -x '*.json' -x 'Essential*' copied fromcopy
"$summary" --csv copied.csv --record copied/essCG.n6.it50.run.json > copied.out
"$summary" --csv seed83.csv 6 50 20 copied/ > /dev/null
check "summary --record of the copy: the copy's samples" cmp copied.csv seed83.csv
"$summary" --csv seed84.csv --record absolute/essCG.n6.it50.run.json > /dev/null
check "which are not those now at the absolute folder" differ copied.csv seed84.csv

# A run that keeps no graphs, also beside an older run of the same settings that kept them.
mkdir none
"$sampler" --seed 5 6 50 20 none/ > /dev/null
"$sampler" --seed 6 --layout none --statistics 6 50 20 none/ > /dev/null
refused "convert of a layout none run" 1 "keeps no graphs (layout none)" "$convert" none/essCG.n6.it50.run.json none-conv/
check "and writes nothing" test ! -e none-conv

# The converter holds the lock of the chains it writes: refused, naming the holder, while a
# run writes them; a run started while it converts is refused the same way.
mkdir busy
"$sampler" --seed 6 9 1000 100000 busy/ > /dev/null 2>&1 &
pid=$!
while [ ! -e busy/essCG.n9.it1000.run.json ] && kill -0 "$pid" 2> /dev/null; do sleep 0.01; done
mkdir other
"$sampler" --seed 7 9 1000 20 other/ > /dev/null
refused "convert into the chains of a running run" 1 "in use by process $pid, which writes chain 0" \
  "$convert" other/essCG.n9.it1000.run.json busy/
check "the running run's first sample is its own" differ busy/essCG.n9.it1000.sample0.eNet other/essCG.n9.it1000.sample0.eNet
kill -TERM "$pid"
wait "$pid" 2> /dev/null

# Stopped by a signal while it writes, the converter ends as the signal ends a program, without
# a temporary file or its lock left, and with every file it wrote whole. (A job in the
# background of a script ignores SIGINT and SIGQUIT from its start.)
mkdir many
"$sampler" --seed 3 --layout stream --statistics 30 1 20000 many/ > /dev/null
for signal in TERM HUP PIPE; do
  rm -rf stopped && mkdir stopped
  "$convert" many/essCG.n30.it1.run.json stopped/ 2> /dev/null &
  pid=$!
  # Signalled once a sample file is written (the lock comes first, and a signal before any
  # sample would leave no file to look at).
  while ! ls stopped | grep -q '\.eNet$' && kill -0 "$pid" 2> /dev/null; do sleep 0.005; done
  kill "-$signal" "$pid"
  wait "$pid"
  status=$?
  check "convert stopped by SIG$signal: ends by it" test "$status" -gt 128
  check "convert stopped by SIG$signal: no temporary file or lock left" \
    test -z "$(ls -a stopped | grep -e '\.~mvrcg-partial-' -e '\.lock$')"
  written=$(ls stopped | wc -l)
  check "convert stopped by SIG$signal: stopped before the end" test "$written" -lt 20000
  last=$(ls stopped | sed 's/.*sample\([0-9]*\)\.eNet/\1/' | sort -n | tail -n 1)
  check "convert stopped by SIG$signal: its last file whole" \
    test "$(wc -l < "stopped/essCG.n30.it1.sample$last.eNet")" -eq 31
done

finish
