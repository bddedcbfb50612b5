#!/usr/bin/env bash
# `cmake --install` of the build into a fresh prefix: every executable in its bin/, each of them
# answering there, the Python module where Debian's python3 looks under /usr/local, and the R
# package where Debian's R looks under /usr/local.
#
#   install_test.sh CMAKE BUILD_DIR [python PYTHON_DIR PYTHON] [r R_DIR RSCRIPT]
set -u
cmake=$1
build=$2
shift 2
python_dir=""
r_dir=""
while [ $# -gt 0 ]; do
  case $1 in
    python) python_dir=$2; python=$3 ;;
    r) r_dir=$2; rscript=$3 ;;
  esac
  shift 3
done
source "$(dirname "$0")/support/checks.sh"

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.out" 2>&1
check "cmake --install exits 0" test $? -eq 0
for program in mvrcg-sampler mvrcg-summary mvrcg-enumerate mvrcg-check-validity mvrcg-convert mvrcg-count; do
  check "$program installed in bin/" test -x "$prefix/bin/$program"
  check "installed $program --help names it" grep -q "^Usage: $program " <("$prefix/bin/$program" --help)
done
check "nothing but executables in bin/" test "$(find "$prefix/bin" -type f ! -perm -u+x | wc -l)" -eq 0

if [ -n "$python_dir" ]; then
  check "the module's folder is on Debian's python3 path under /usr/local" \
    "$python" -c "import sys; sys.exit('/usr/local/$python_dir' not in sys.path)"
  imported=$(cd "$work" && PYTHONPATH="$prefix/$python_dir" "$python" -c \
    "import mvrcg; print(mvrcg.__file__); print(mvrcg.sample(4, 10, 3, seed=1).samples.shape)")
  check "the installed module is imported from the prefix" \
    test "$(head -n 1 <<< "$imported")" = "$prefix/$python_dir/mvrcg/__init__.py"
  check "the installed module samples" test "$(tail -n 1 <<< "$imported")" = "(1, 3, 4, 4)"
fi

if [ -n "$r_dir" ]; then
  check "the R package's folder is on Debian's R library path under /usr/local" \
    "$rscript" -e "quit(status = !('/usr/local/$r_dir' %in% normalizePath(.libPaths(), mustWork = FALSE)))"
  loaded=$(cd "$work" && R_LIBS="$prefix/$r_dir" "$rscript" -e \
    "cat(find.package('mvrcg'), dim(mvrcg::mvrcg_sample(4, 10, 3, seed = 1)[['graphs']]), sep = '\n')")
  check "the installed R package is loaded from the prefix" \
    test "$(head -n 1 <<< "$loaded")" = "$prefix/$r_dir/mvrcg"
  check "the installed R package samples" test "$(tail -n 4 <<< "$loaded" | tr '\n' ' ')" = "4 4 3 1 "
fi
finish
