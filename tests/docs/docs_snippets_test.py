"""Every shell, Python and R block of the README and of docs/ is run as a reader would run it, or
says why not.

Each fenced block tagged sh, python or r must follow a marker line:

  <!-- snippet -->                    run here, in the order of its page
  <!-- snippet: continues -->         run here after the page's previous block of its language,
                                      in the same process (it uses what that one made)
  <!-- snippet: run by TEST -->       run by the CTest test TEST, which must exist
  <!-- snippet: not run: REASON -->   not run, for the reason given

The blocks of one page run one after another in one scratch folder, as a reader following the
page would run them: the build's programs on the PATH, the Python module on PYTHONPATH, the R
package on R_LIBS, and `build/<preset>` and `tools/` of the folder leading to the build under
test and the source tree. The build itself stands in for the page's build commands: `cmake
--workflow --preset P` only checks that the preset exists, `cmake --install` installs the build
under test into a scratch prefix, and tools/install-dependencies.sh runs as it is, where a
missing package skips the page (its apt-get and sudo only report what they would install).

  docs_snippets_test.py SOURCE_DIR BUILD_DIR CTEST [--python PYTHON] [--rscript RSCRIPT]

PYTHON and RSCRIPT are named where the build has the Python module and the R package; the
blocks of a language without them are skipped.
"""

import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tempfile

LANGUAGES = {"sh": "sh", "shell": "sh", "bash": "sh", "python": "python", "r": "r"}
MARKER = re.compile(r"^<!-- snippet(?:: (?P<continues>continues)|: run by (?P<test>\S+)"
                    r"|: not run: (?P<reason>.+\S))? -->$")
SKIPPED = 77


def blocks(page):
    """(line, language, marker match or None, text) of every fenced block tagged with a language."""
    lines = page.read_text().splitlines()
    found = []
    line = 0
    while line < len(lines):
        fence = re.match(r"^```(\S*)\s*$", lines[line])
        if not fence:
            line += 1
            continue
        end = line + 1
        while end < len(lines) and lines[end] != "```":
            end += 1
        language = LANGUAGES.get(fence.group(1).lower())
        if language:
            before = line - 1
            while before >= 0 and not lines[before].strip():
                before -= 1
            marker = MARKER.match(lines[before]) if before >= 0 else None
            found.append((line + 1, language, marker, "\n".join(lines[line + 1:end]) + "\n"))
        line = end + 1
    return found


def write_script(path, text):
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


def shims(folder, source, build, cmake):
    """Stand-ins for the build commands and the package manager, in `folder`."""
    folder.mkdir()
    write_script(folder / "cmake", f"""#!/usr/bin/env bash
# The build under test stands in for the page's build.
set -e
if [ "$1" = --workflow ] && [ "$2" = --preset ]; then
  (cd "{source}" && "{cmake}" --workflow --list-presets) | grep -qx "  \\"$3\\"" \\
    || {{ echo "cmake: no workflow preset $3" >&2; exit 1; }}
  exit 0
fi
if [ "$1" = --install ]; then
  shift 2
  prefix="$PWD/prefix"
  [ "$1" = --prefix ] && prefix=$2
  exec "{cmake}" --install "{build}" --prefix "$prefix" > /dev/null
fi
echo "cmake: the docs test does not stand in for: cmake $*" >&2
exit 1
""")
    for command in ("apt-get", "sudo"):
        write_script(folder / command, f"""#!/usr/bin/env bash
echo "{command} $*: a package is missing, which the docs test does not install" >&2
exit {SKIPPED}
""")


def test_names(build):
    """The names of the build's tests, from the files in which CMake and GoogleTest's discovery
    declare them: `ctest -N` would rewrite the log of a CTest run that goes on meanwhile (this
    test's own, among the long tests)."""
    names = set()
    declared = re.compile(r"^\s*add_test\(\s*(?:\[(=*)\[(.*?)\]\1\]|([^\s()]+))", re.M)
    files = list(build.rglob("CTestTestfile.cmake")) + list(build.rglob("*_tests.cmake"))
    for path in files:
        for match in declared.finditer(path.read_text(errors="replace")):
            names.add(match.group(2) if match.group(2) is not None else match.group(3))
    return names


def main():
    source, build, ctest = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    options = dict(zip(sys.argv[4::2], sys.argv[5::2]))
    interpreters = {"sh": "bash", "python": options.get("--python"), "r": options.get("--rscript")}
    cmake = shutil.which(str(pathlib.Path(ctest).with_name("cmake")))
    pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    tests = test_names(build)
    failures, skips, runs = [], [], 0
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        shims(scratch / "shims", source, build, cmake)
        environment = dict(os.environ)
        environment["PATH"] = f"{scratch / 'shims'}:{build / 'bin'}:{os.environ['PATH']}"
        environment["PYTHONPATH"] = str(build / "python")
        environment["R_LIBS"] = str(build / "r" / "library")
        environment["PYTHONDONTWRITEBYTECODE"] = "1"
        for number, page in enumerate(pages):
            name = page.relative_to(source)
            folder = scratch / f"page{number}"
            (folder / "build").mkdir(parents=True)
            for preset in ("release", "test", "bench", "fuzz"):
                (folder / "build" / preset).symlink_to(build)
            (folder / "tools").symlink_to(source / "tools")
            (folder / "bench").symlink_to(source / "bench")
            found = blocks(page)
            unmarked = [f"{name}:{line}: a {language} block without a snippet marker"
                        for line, language, marker, _ in found if marker is None]
            failures += unmarked
            scripts = {}  # the last script of each language on the page
            for line, language, marker, text in found if not unmarked else []:
                where = f"{name}:{line}"
                if marker.group("reason"):
                    print(f"not run: {where}: {marker.group('reason')}")
                    continue
                if marker.group("test"):
                    if marker.group("test") not in tests:
                        failures.append(f"{where}: run by {marker.group('test')}, "
                                        "which is not a test of this build")
                    else:
                        print(f"run by {marker.group('test')}: {where}")
                    continue
                if not interpreters[language]:
                    skips.append(f"{where}: the build has no {language} package")
                    continue
                if marker.group("continues"):
                    if language not in scripts:
                        failures.append(f"{where}: continues no {language} block before it")
                        break
                    text = scripts[language] + text
                scripts[language] = text
                script = folder / f"snippet{line}"
                script.write_text(text)
                flags = ["-e", "-o", "pipefail"] if language == "sh" else []
                command = [interpreters[language], *flags, str(script)]
                done = subprocess.run(command, cwd=folder, env=environment, text=True,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      timeout=600)
                runs += 1
                if done.returncode == SKIPPED:
                    skips.append(f"{where}: {done.stdout.strip().splitlines()[-1]}")
                    break
                if done.returncode != 0:
                    failures.append(f"{where}: exit status {done.returncode}:\n{done.stdout}")
                    break
                print(f"ok: {where} ({language})")
    for skip in skips:
        print(f"skipped: {skip}")
    for failure in failures:
        print(f"FAILED: {failure}")
    print(f"{runs} snippets run, {len(skips)} skipped, {len(failures)} failed")
    if failures:
        return 1
    return SKIPPED if skips else 0


if __name__ == "__main__":
    sys.exit(main())
