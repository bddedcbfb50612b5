#!/usr/bin/env bash
# A sampler run read back by the summary, and the exact values beside its estimates, the
# programs as a user starts them.
set -u
sampler=$1
summary=$2
enumerate=$3
source "$(dirname "$0")/../support/checks.sh"

cd "$work"
mkdir out
"$sampler" --seed 5 5 10 400 out/ > sampler.out
"$summary" --csv s.csv --trace t.svg 5 10 400 out/ > summary.out 2> summary.err
check "summary exits 0" test $? -eq 0
check "summary is silent on stderr" test ! -s summary.err
check "first line names the run" grep -qx "Summary of 1 chain, 400 samples per chain, graphs on 5 nodes" summary.out
check "six statistics in the csv" test "$(wc -l < s.csv)" -eq 7
check "the csv has the exact columns" test "$(head -n 1 s.csv)" = "statistic,mean,mcse,ess_bulk,rhat,exact,z,iat,suggested_its"
check "the table has the exact columns" grep -Eq "^statistic .* exact +z +iat +suggested_its$" summary.out
check "trace is an svg" grep -q "^<svg xmlns=\"http://www.w3.org/2000/svg\"" t.svg
check "trace is complete" test "$(tail -n 1 t.svg)" = "</svg>"

# The trace of a chosen statistic, titled with the run's seed from its record.
"$summary" --trace u.svg --trace-statistic undirected-edges --record out/essCG.n5.it10.run.json > record.out
check "a record summary with a trace exits 0" test $? -eq 0
check "the trace names the run and its seed" grep -q ">n = 5, 10 transitions between samples, 1 chain, seed 5</text>" u.svg
check "the trace shows the chosen statistic" grep -q ">Undirected edges per sample</text>" u.svg
# The report page: the same table as the console's, on a page that ends.
"$summary" --html page.html --record out/essCG.n5.it10.run.json > page.out
check "a summary with a report page exits 0" test $? -eq 0
check "the console shows the same summary" diff page.out record.out
check "the page is complete" test "$(tail -n 1 page.html)" = "</html>"
check "the page has a row per statistic" test "$(grep -c '^<tr data-statistic=' page.html)" -eq 6
check "the page draws the chain's last sample" grep -q '<figure class="graph" data-chain="0" data-sample="399">' page.html
"$summary" --html no/such/folder/page.html 5 10 400 out/ > /dev/null 2> page.err
check "a page that cannot be written fails with 1" test $? -eq 1
check "and is named" grep -q "^mvrcg-summary: .*no/such/folder/page.html" page.err
# A record read from another folder finds its samples beside it.
mkdir elsewhere
(cd elsewhere && "$summary" --record ../out/essCG.n5.it10.run.json > ../record.out 2> ../record.err)
check "a record read from another folder" test $? -eq 0
check "reads the same samples" diff <(tail -n +2 summary.out) <(tail -n +2 record.out)

# A record nested without end is refused with its place, not a crash.
printf '[%.0s' $(seq 28000) > deep.json
"$summary" --record deep.json > deep.out 2> deep.err
check "a record nested without end is refused" test $? -eq 1
check "with the place" grep -q "deep.json: not JSON: line 1, column 65 (byte 64): arrays and objects nested deeper than 64 levels" deep.err

# The mean number of undirected edges, counted by awk from the files: cells of 2, two per edge.
expected=$(awk -F, 'FNR > 1 { for (i = 1; i <= NF; i++) if ($i == 2) n++ } END { printf "%.10f", n / 2 / 400 }' out/essCG.n5.it10.sample*.eNet)
reported=$(awk -F, '$1 == "undirected edges" { printf "%.10f", $2 }' s.csv)
check "mean of undirected edges ($reported) matches the files ($expected)" test "$expected" = "$reported"

# The exact values are those that mvrcg-enumerate prints for five nodes.
"$enumerate" --threads 2 5 > exact.out
check "enumerate exits 0" test $? -eq 0
for statistic in "undirected edges" "directed edges" "bidirected edges" "adjacencies" \
                 "no bidirected edge" "no directed and no bidirected edge"; do
  enumerated=$(awk -v s="$statistic" 'index($0, s " ") == 1 { printf "%.9g", $NF }' exact.out)
  beside=$(awk -F, -v s="$statistic" '$1 == s { printf "%.9g", $6 }' s.csv)
  check "exact $statistic: $beside in the summary, $enumerated enumerated" test -n "$beside" -a "$beside" = "$enumerated"
done
"$enumerate" 7 > seven.out 2> seven.err
check "enumerate refuses 7 nodes with status 2" test $? -eq 2
check "enumerate names the bad node count" grep -q "got '7'" seven.err

printf 'V0,V1,V2,V3,V4\n0,0,0\n' > out/essCG.n5.it10.sample7.eNet
"$summary" 5 10 400 out/ > cut.out 2> cut.err
check "a damaged sample fails" test $? -eq 1
check "the damaged sample and its line are named" grep -q "out/essCG.n5.it10.sample7.eNet:2: " cut.err

rm out/essCG.n5.it10.sample7.eNet
"$summary" 5 10 400 out/ > lost.out 2> lost.err
check "a missing sample fails" test $? -eq 1
check "the missing sample is named" grep -q "cannot read out/essCG.n5.it10.sample7.eNet" lost.err
check "a file missing in the middle earns no hint" test "$(wc -l < lost.err)" -eq 1

# A run read with the wrong layout or the wrong n_vars: the error, then what lies beside it.
mkdir run
"$sampler" --seed 5 --layout stream.gz 10 100 50 run/ > /dev/null
hinted() {  # hinted LABEL HINT ARGUMENTS...
  local label=$1 hint=$2; shift 2
  "$summary" "$@" > hinted.out 2> hinted.err
  check "$label: fails" test $? -eq 1
  check "$label: says what it could not read, then the hint" diff - hinted.err <<END
$(head -n 1 hinted.err)
mvrcg-summary: hint: $hint
END
  check "$label: the file it could not read" grep -q "^mvrcg-summary: cannot read run/essCG" hinted.err
}
hinted "a stream read as files" "run/essCG.n10.it100.samples.txt.gz lies beside it: add --layout stream.gz" 10 100 50 run/
hinted "a stream of another kind" "run/essCG.n10.it100.samples.txt.gz lies beside it: add --layout stream.gz" --layout stream 10 100 50 run/
hinted "the wrong n_vars" "the run record run/essCG.n10.it100.run.json lies beside it: read its run with --record run/essCG.n10.it100.run.json" --layout stream.gz 12 100 50 run/

"$summary" 5 10 out/ > usage.out 2> usage.err
check "a wrong command line fails with 2" test $? -eq 2
check "it says what is wrong first" test "$(head -n 1 usage.err)" = "mvrcg-summary: expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, got 3"
check "then shows the usage on stderr" grep -q "^Usage: mvrcg-summary" usage.err
check "and nothing on stdout" test ! -s usage.out
"$summary" --help > help.out 2> help.err
check "--help exits 0" test $? -eq 0
check "--help shows the usage and the options" grep -q "^  --trace-statistic NAME" help.out
check "--help names the report page" grep -q "^  --html FILE " help.out
"$summary" --version > version.out
check "--version exits 0" test $? -eq 0
check "--version prints one line" test "$(wc -l < version.out)" -eq 1 -a "$(cut -d' ' -f1 version.out)" = mvrcg-summary
"$summary" --bogus 5 10 400 out/ > bogus.out 2> bogus.err
check "an unknown option fails with 2" test $? -eq 2
check "and is named" test "$(head -n 1 bogus.err)" = "mvrcg-summary: unknown option '--bogus'"

finish
