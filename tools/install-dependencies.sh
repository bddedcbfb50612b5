#!/usr/bin/env bash
# Installs the Debian packages that the project needs, where missing: by default what building
# and running the programs needs (the compiler, CMake, zlib, libdeflate and Random123), and on request what
# the tests, the benchmarks or the Python module need besides.
#
#   bash tools/install-dependencies.sh [--python] [--r] [--test] [--cluster] [--bench] [--fuzz] [--format] [--all]
#
#   --python  the Python module mvrcg: pybind11, numpy, networkx and pandas for Debian's python3
#   --r       the R package mvrcg: R with Rcpp, posterior, igraph, testthat and ggm (the tests
#             check equivalence with it)
#   --test    the tests: GoogleTest, pytest, GNU parallel, Chromium (the report page rendered
#             headless), Graphviz (mvrcg-convert's DOT rendered) and the Python module's packages
#   --cluster the one-node Slurm cluster of the long tests: slurm-wlm and munge
#   --bench   the benchmarks: Google Benchmark
#   --fuzz    the fuzz targets: clang with libFuzzer
#   --format  clang-format, which lays the code out as .clang-format says
#   --all     all of these (what CI installs)
set -euo pipefail

usage="usage: bash tools/install-dependencies.sh [--python] [--r] [--test] [--cluster] [--bench] [--fuzz] [--format] [--all]"
run=(g++ cmake make zlib1g-dev libdeflate-dev librandom123-dev libboost-dev)  # Random123: the default generator,
# Philox; Boost: the exact counts of mvrcg-count
python=(pybind11-dev python3-dev python3-numpy python3-networkx python3-pandas)
r=(r-base-dev r-cran-rcpp r-cran-posterior r-cran-igraph r-cran-testthat r-cran-ggm)
test=(libgtest-dev python3-pytest parallel chromium graphviz "${python[@]}")
cluster=(slurm-wlm munge)
bench=(libbenchmark-dev)
fuzz=(clang libclang-rt-dev)  # the fuzz preset's compiler and libFuzzer
format=(clang-format)

packages=("${run[@]}")
for option in "$@"; do
  case $option in
    --python) packages+=("${python[@]}") ;;
    --r) packages+=("${r[@]}") ;;
    --test) packages+=("${test[@]}") ;;
    --cluster) packages+=("${cluster[@]}") ;;
    --bench) packages+=("${bench[@]}") ;;
    --fuzz) packages+=("${fuzz[@]}") ;;
    --format) packages+=("${format[@]}") ;;
    --all) packages+=("${test[@]}" "${r[@]}" "${cluster[@]}" "${bench[@]}" "${fuzz[@]}" "${format[@]}") ;;
    --help) echo "$usage"; exit 0 ;;
    *) echo "install-dependencies.sh: unknown option '$option'" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
