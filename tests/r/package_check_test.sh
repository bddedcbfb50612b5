#!/usr/bin/env bash
# R CMD check of the R package mvrcg as the build makes it (its sources with the build's
# Makevars), which must end without an error or a warning; notes are allowed. Without LaTeX the
# manual's PDF is left out.
#
#   package_check_test.sh R PACKAGE_SOURCE MAKEVARS BIN
set -u
r=$1
source_dir=$2
makevars=$3
bin=$4
source "$(dirname "$0")/../support/checks.sh"

cp -r "$source_dir" "$work/mvrcg"
# The committed glue of Rcpp must be what its attributes make of the sources now.
"$r" -s -e "invisible(Rcpp::compileAttributes('$work/mvrcg'))"
check "R/RcppExports.R is up to date (Rcpp::compileAttributes('r'))" \
  cmp -s "$source_dir/R/RcppExports.R" "$work/mvrcg/R/RcppExports.R"
check "src/RcppExports.cpp is up to date" \
  cmp -s "$source_dir/src/RcppExports.cpp" "$work/mvrcg/src/RcppExports.cpp"
cp "$makevars" "$work/mvrcg/src/Makevars"
cd "$work"
"$r" CMD build --no-build-vignettes mvrcg > build.out 2>&1
check "R CMD build makes the tarball" test -f mvrcg_*.tar.gz
manual=()
command -v pdflatex > /dev/null || manual=(--no-manual)
# The tests that compare with the programs run in the check too.
MVRCG_BIN=$bin "$r" CMD check "${manual[@]}" mvrcg_*.tar.gz > check.out 2>&1
status=$?
cat check.out
check "R CMD check exits 0" test $status -eq 0
check "R CMD check ends with no error and no warning" \
  grep -Eq '^Status: (OK|[0-9]+ NOTEs?)$' check.out
finish
