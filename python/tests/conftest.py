import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def binaries():
    """The folder of the build's executables, which CTest names in MVRCG_BIN."""
    folder = os.environ.get("MVRCG_BIN")
    if not folder:
        pytest.skip("MVRCG_BIN names no build folder (run the tests through CTest)")
    return pathlib.Path(folder)


@pytest.fixture
def run_sampler(binaries, tmp_path):
    """Runs mvrcg-sampler with the arguments into tmp_path/out/ and gives the run record's path."""

    def run(*arguments):
        out = tmp_path / "out"
        out.mkdir(exist_ok=True)
        subprocess.run([str(binaries / "mvrcg-sampler"), *map(str, arguments), "out/"],
                       cwd=tmp_path, check=True, stdout=subprocess.DEVNULL)
        (record,) = out.glob("*.run.json")
        return record

    return run
