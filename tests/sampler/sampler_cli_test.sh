#!/usr/bin/env bash
# The program as a user starts it: exit statuses, streams and files of a few whole runs.
set -u
sampler=$1
source "$(dirname "$0")/../support/checks.sh"

cd "$work"
"$sampler" 1 2 > usage.out 2> usage.err
check "usage exits 2" test $? -eq 2
check "usage text" diff <(printf 'Running Essential Graph Sampling\n\nProgram should be called with 5 arguments: n_vars n_itsBetweenSamples n_samples savePath\n\n') usage.out
check "usage writes no file" test "$(ls | wc -l)" -eq 2
check "and tells on stderr how to get the options" diff <(echo "mvrcg-sampler: run 'mvrcg-sampler --help' for the options") usage.err

mkdir out
"$sampler" --seed 11 5 10 250 out/ > run.out 2> run.err
check "run exits 0" test $? -eq 0
check "run is silent on stderr" test ! -s run.err
check "250 samples, a summary and a run record" test "$(ls out | wc -l)" -eq 252
check "last sample" test -s out/essCG.n5.it10.sample249.eNet
check "summary" test -s out/EssentialGraphGenerationSummary.n5.i10.txt
check "run record" grep -q '"seed": 11,' out/essCG.n5.it10.run.json

# The chain itself, pinned. The reference and the fast transition share the proposal's draws, so
# a change there would pass every test that compares them with each other; it cannot pass these.
# With --generator rand: the runs of the C library's rand() as they always were, which must never
# change.
mkdir golden
"$sampler" --generator rand --seed 42 5 10 250 golden/ > golden.out 2> /dev/null
check "rand: the example run's last sample" diff - golden/essCG.n5.it10.sample249.eNet <<'END'
V0,V1,V2,V3,V4
0,1,0,0,1
-1,0,1,3,0
0,-1,0,0,0
0,3,0,0,3
-1,0,0,3,0
END
check "rand: the example run's ratio" grep -qx 'Percentage of successful transitions: 0.0528' golden.out
mkdir golden-chains
"$sampler" --generator rand --seed 42 --chains 3 5 10 250 golden-chains/ > golden-chains.out 2> /dev/null
check "rand: the example family's ratios" diff - <(grep '^Percentage' golden-chains.out) <<'END'
Percentage of successful transitions: 0.0649333
Percentage of successful transitions in chain 0: 0.0528
Percentage of successful transitions in chain 1: 0.0704
Percentage of successful transitions in chain 2: 0.0716
END

# The default generator's runs, the README's example among them: the one place to pin them
# anew when the default generator changes.
mkdir default-golden
"$sampler" --seed 42 5 10 250 default-golden/ > default-golden.out 2> /dev/null
check "default: the example run's last sample" diff - default-golden/essCG.n5.it10.sample249.eNet <<'END'
V0,V1,V2,V3,V4
0,1,0,0,0
-1,0,1,-1,0
0,-1,0,0,-1
0,1,0,0,0
0,0,1,0,0
END
check "default: the example run's ratio" grep -qx 'Percentage of successful transitions: 0.0896' default-golden.out
mkdir default-chains
"$sampler" --seed 42 --chains 3 5 10 250 default-chains/ > default-chains.out 2> /dev/null
check "default: the example family's ratios" diff - <(grep '^Percentage' default-chains.out) <<'END'
Percentage of successful transitions: 0.0842667
Percentage of successful transitions in chain 0: 0.0896
Percentage of successful transitions in chain 1: 0.1004
Percentage of successful transitions in chain 2: 0.0628
END
check "default and rand differ" test "$(cat default-golden/essCG.n5.it10.sample249.eNet)" != "$(cat golden/essCG.n5.it10.sample249.eNet)"

mkdir chains
"$sampler" --seed 11 --chains 4 5 10 25 chains/ > chains.out 2> chains.err
check "four chains exit 0" test $? -eq 0
check "four chains write 100 samples, 4 summaries and a record" test "$(ls chains | wc -l)" -eq 105
check "chain 0 is the single run" cmp out/essCG.n5.it10.sample24.eNet chains/essCG.n5.it10.sample24.eNet
check "one ratio line per chain" test "$(grep -c '^Percentage of successful transitions in chain [0-3]: ' chains.out)" -eq 4

"$sampler" 3 1 1 missing/ > lost.out 2> lost.err
check "unwritable path fails" test $? -eq 1
check "the missing folder is named" diff <(echo 'mvrcg-sampler: the folder missing/ does not exist') lost.err
check "before anything is computed" test "$(cat lost.out)" = "Running Essential Graph Sampling"

"$sampler" --bogus 3 1 1 out/ > bad.out 2> bad.err
check "unknown option fails" test $? -eq 2
"$sampler" --chains 0 3 1 1 out/ > bad.out 2> bad.err
check "no chains fails" test $? -eq 2
check "no chains is explained" grep -q "^mvrcg-sampler: --chains takes an integer from 1 to 4096, not '0'" bad.err

"$sampler" --version > version.out 2> version.err
check "version exits 0" test $? -eq 0
check "version is its own line alone" grep -qx 'mvrcg-sampler [0-9]*\.[0-9]*\.[0-9]*' version.out
check "version is one line" test "$(wc -l < version.out)" -eq 1
"$sampler" --help > help.out 2> help.err
check "help starts with its usage" test "$(head -c 6 help.out)" = "Usage:"

"$sampler" 3 1 1 out/ --seed 2 > late.out 2> late.err
check "an option after the positional arguments fails" test $? -eq 2
check "and is named" grep -q "^mvrcg-sampler: option '--seed' after the positional arguments" late.err

# Positional numbers that are not whole numbers from 0 to 2^31-1 are refused with status 2, in
# a folder of their own so that a run in the wrong folder would show.
mkdir numbers && cd numbers
refusedNumbers() {  # refusedNumbers LABEL NAME TEXT ARGUMENTS...
  local label=$1 name=$2 text=$3; shift 3
  "$sampler" "$@" > refused.out 2> refused.err
  check "$label: exits 2" test $? -eq 2
  check "$label: names it" grep -qF "mvrcg-sampler: $name must be a whole number from 0 to 2147483647, not \"$text\"" refused.err
  check "$label: writes nothing" test "$(ls | sort | tr '\n' ' ')" = "refused.err refused.out "
}
refusedNumbers "the folder first" n_vars out/ out/ 5 10 250
refusedNumbers "a word" n_vars five five 10 5 ../out/
refusedNumbers "beyond an int" n_vars 99999999999 99999999999 10 5 ../out/
refusedNumbers "an exponent" n_samples 1e1 --seed 1 3 2 1e1 ../out/
cd ..
mkdir negative
"$sampler" --seed 1 3 2 -20 negative/ > negative.out 2> negative.err
check "a negative count still runs" test $? -eq 0
check "and is warned of" diff <(echo 'mvrcg-sampler: warning: n_samples -20 is negative: no samples are taken') negative.err

# A folder as savePath without its '/': the files go beside it, as before, but it is told of.
mkdir -p glued/out && cd glued
"$sampler" --seed 2 3 1 2 out > glued.out 2> glued.err
check "a folder as prefix runs" test $? -eq 0
check "and is warned of" diff <(echo 'mvrcg-sampler: warning: savePath "out" is a folder, but savePath is a prefix: the files are named outessCG.n3.it1.run.json and so on; "out/" names the folder') glued.err
check "its files beside the folder" test -s outessCG.n3.it1.sample1.eNet -a -z "$(ls out)"
cd ..

check "the seed is shown after the announcement" diff <(sed -n 2,3p run.out) <(printf 'Sampling 250 nr of Essential MVR-CGs with 5 number of nodes\nSeed: 11\n')

# --quiet keeps of standard output the seed, ratio and time lines only, and changes no file.
mkdir quiet
"$sampler" --quiet --seed 11 5 10 250 quiet/ > quiet.out 2> quiet.err
check "quiet exits 0" test $? -eq 0
check "quiet prints the seed, ratio and time lines alone" diff <(grep -e '^Seed' -e '^Percentage' -e '^Calculation' run.out | sed 's/time: .*/time:/') <(sed 's/time: .*/time:/' quiet.out)
check "quiet is silent on stderr" test ! -s quiet.err
check "quiet writes the same files" diff -r --exclude='*.txt' --exclude='*.json' out quiet
"$sampler" --quiet --seed 3 1 2 3 missing/ > quiet-missing.out 2> quiet-missing.err
check "quiet keeps the errors" test -s quiet-missing.err -a ! -s quiet-missing.out
mkdir quiet-chains
"$sampler" --quiet --seed 42 --chains 3 5 10 250 quiet-chains/ > quiet-chains.out
check "quiet keeps every ratio line of a family" diff <(grep '^Percentage' default-chains.out) <(grep -v -e '^Calculation' -e '^Seed' quiet-chains.out)

# Without --seed every process draws its own: twenty started at once, as a scheduler or GNU
# parallel starts them, share no seed, and each prints the one its record keeps.
for k in $(seq 1 20); do
  mkdir "drawn$k"
  "$sampler" --quiet 4 1 2 "drawn$k/" > "drawn$k.out" &
done
wait
check "twenty processes started together draw twenty seeds" test "$(cat drawn*.out | grep '^Seed: ' | sort -u | wc -l)" -eq 20
check "each the seed its record keeps" test "$(for k in $(seq 1 20); do grep -q "\"seed\": $(sed -n 's/^Seed: //p' "drawn$k.out")," "drawn$k/essCG.n4.it1.run.json" && echo kept; done | wc -l)" -eq 20

# Bytes that are not UTF-8 in a path: the record stays strict JSON and gives them back.
mkdir odd
"$sampler" --seed 2 3 1 1 "$(printf 'odd/\xff\xc3-')" > odd.out 2>&1
check "a path that is not UTF-8 runs" test $? -eq 0
if command -v python3 > /dev/null; then
  check "its record is strict JSON and holds the path's bytes" python3 -c '
import json, os, sys
record = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(os.fsencode(record["savePath"]) != b"odd/\xff\xc3-")' "$(printf 'odd/\xff\xc3-')essCG.n3.it1.run.json"
fi

mkdir shown
"$sampler" --progress --seed 11 5 10 250 shown/ > shown.out 2> shown.err
check "forced progress exits 0" test $? -eq 0
check "forced progress is on stderr" grep -q 'transitions/s' shown.err
check "and not on stdout" diff <(grep -v '^Calculation time' run.out) <(grep -v '^Calculation time' shown.out)
check "nor in the samples" diff -r --exclude='*.txt' --exclude='*.json' out shown

finish
