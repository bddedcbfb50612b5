#!/usr/bin/env bash
# `cmake --install` of the build into a fresh prefix: every executable in its bin/, each of them
# answering there, and the Python module where Debian's python3 looks under /usr/local.
#
#   install_test.sh CMAKE BUILD_DIR [PYTHON_DIR PYTHON]
set -u
cmake=$1
build=$2
python_dir=${3:-}
python=${4:-}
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
finish
