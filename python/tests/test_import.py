import glob
import os
import pathlib
import subprocess
import sys

import pytest

import mvrcg
from mvrcg._interpreter import BUILT_FOR


def other_interpreters():
    """Every python3 on the PATH and of pyenv that is not this one, as [path]."""
    found = []
    candidates = [os.path.join(d, "python3") for d in os.environ.get("PATH", "").split(os.pathsep)]
    candidates += glob.glob(os.path.expanduser("~/.pyenv/versions/3.*/bin/python3"))
    seen = {os.path.realpath(sys.executable)}
    for path in candidates:
        real = os.path.realpath(path)
        if os.access(path, os.X_OK) and real not in seen and "shims" not in path:
            seen.add(real)
            found.append([real])
    return found


# This interpreter without its site packages (no numpy) always; every other python3 found.
INTERPRETERS = [[sys.executable, "-S"]] + other_interpreters()


@pytest.mark.parametrize("interpreter", INTERPRETERS, ids=" ".join)
def test_an_import_that_fails_names_the_interpreter_built_for_and_how_to_run_it(interpreter):
    package = str(pathlib.Path(mvrcg.__file__).parent.parent)
    done = subprocess.run(interpreter + ["-c", "import mvrcg; print(mvrcg.__version__)"],
                          capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": package})
    if done.returncode == 0:
        # An interpreter of the same version with numpy imports it and works.
        assert done.stdout.strip() == mvrcg.__version__
        return
    last = done.stderr.strip().splitlines()[-1]
    assert last.startswith(f"ImportError: mvrcg was built for {BUILT_FOR} (Python "), last
    if interpreter[1:] == ["-S"]:
        assert "cannot import what it needs: No module named 'numpy'" in last, last
        assert "bash tools/install-dependencies.sh --python installs its packages" in last, last
    else:
        assert f"but this is {os.path.realpath(interpreter[0])} (Python " in last or \
            f"but this is {interpreter[0]} (Python " in last, last
        assert f"Run it with {BUILT_FOR}: `{BUILT_FOR} script.py`" in last, last


def test_the_module_names_the_interpreter_it_runs_under_as_built_for():
    assert os.path.realpath(BUILT_FOR) == os.path.realpath(sys.executable)
