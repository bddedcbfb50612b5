"""mvrcg-enumerate --members against R's ggm, an implementation of its own: for every essential
graph on four nodes (mvrcg-enumerate --list 4), ggm's MarkEqRcg finds each member Markov
equivalent to the first, and the first members of two classes on one skeleton not equivalent;
no chain graph is listed in two classes. Exits 77 (skipped) where R
with ggm is not installed.

Usage: members_ggm_test.py ENUMERATE"""

import itertools
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

NODES = 4


def ggm_rows(edges):
    """ggm's adjacency codes of a one-line edge list: 1 at [a][b] for a -> b, 100 at both cells
    of a <-> b."""
    rows = [[0] * NODES for _ in range(NODES)]
    if edges == "(no edges)":
        return rows
    for edge in edges.split(", "):
        a, mark, b = re.fullmatch(r"(\d+)(<->|->|<-|-)(\d+)", edge).groups()
        a, b = int(a), int(b)
        if mark == "->":
            rows[a][b] = 1
        elif mark == "<-":
            rows[b][a] = 1
        elif mark == "<->":
            rows[a][b] = rows[b][a] = 100
        else:
            raise ValueError(f"a member with an undirected edge: {edges}")
    return rows


def skeleton(edges):
    return frozenset((int(a), int(b)) for a, b in re.findall(r"(\d+)[<>-]+(\d+)", edges))


def main():
    enumerate_tool = sys.argv[1]
    if shutil.which("Rscript") is None or subprocess.run(
            ["Rscript", "-e", "library(ggm)"], capture_output=True).returncode != 0:
        print("skipped: R with the package ggm is not installed (bash tools/install-dependencies.sh --r)")
        return 77
    essential_graphs = subprocess.run([enumerate_tool, "--list", str(NODES)], check=True,
                                      capture_output=True, text=True).stdout.splitlines()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="mvrcg-members-ggm."))
    classes = []
    try:
        for k, essential in enumerate(essential_graphs):
            # The essential graph as a matrix file, from its edge list.
            cells = [[0] * NODES for _ in range(NODES)]
            if essential != "(no edges)":
                for edge in essential.split(", "):
                    a, mark, b = re.fullmatch(r"(\d+)(<->|->|<-|-)(\d+)", edge).groups()
                    a, b = int(a), int(b)
                    code = {"->": 1, "<-": -1, "-": 2, "<->": 3}[mark]
                    cells[a][b], cells[b][a] = code, {1: -1, -1: 1}.get(code, code)
            path = folder / f"g{k}.eNet"
            path.write_text(",".join(f"V{v}" for v in range(NODES)) + "\n" +
                            "".join(",".join(map(str, row)) + "\n" for row in cells))
            lines = subprocess.run([enumerate_tool, "--members", str(path)], check=True,
                                   capture_output=True, text=True).stdout.splitlines()
            assert lines[0] == f"essential graph: {essential}", lines[0]
            assert lines[1] == f"members: {len(lines) - 2}", lines[1]
            classes.append((essential, lines[2:]))
    finally:
        shutil.rmtree(folder)
    members = [m for _, listed in classes for m in listed]
    failures = []
    if len(members) != len(set(members)):
        failures.append("a chain graph is listed in two classes")
    # R: one call per pair, in one session; each line "label TRUE|FALSE expected".
    script = ["library(ggm)", f"n <- paste0('V', 0:{NODES - 1})",
              f"g <- function(v) matrix(v, {NODES}, {NODES}, byrow = TRUE, dimnames = list(n, n))",
              "ok <- 0; bad <- 0",
              "check <- function(label, a, b, equivalent) {",
              "  if (isTRUE(MarkEqRcg(a, b)) == equivalent) ok <<- ok + 1",
              "  else { bad <<- bad + 1; cat('FAIL', label, '\\n') } }"]

    def matrix(edges):
        return "g(c(" + ",".join(str(c) for row in ggm_rows(edges) for c in row) + "))"

    pairs = 0
    for essential, listed in classes:
        for member in listed[1:]:
            script.append(f"check('{essential}: {member} ~ {listed[0]}', {matrix(member)}, "
                          f"{matrix(listed[0])}, TRUE)")
            pairs += 1
    for (e1, l1), (e2, l2) in itertools.combinations(classes, 2):
        if skeleton(e1) == skeleton(e2):
            script.append(f"check('{e1} vs {e2}', {matrix(l1[0])}, {matrix(l2[0])}, FALSE)")
            pairs += 1
    script.append("cat('checked', ok + bad, 'failed', bad, '\\n')")
    done = subprocess.run(["Rscript", "-"], input="\n".join(script), capture_output=True, text=True)
    print(done.stdout.strip()[-2000:])
    if done.returncode != 0:
        failures.append("R failed: " + done.stderr.strip()[-1000:])
    elif f"checked {pairs} failed 0" not in done.stdout:
        failures.append("ggm disagrees on some pairs")
    print(f"{len(classes)} classes, {len(members)} members, {pairs} pairs checked by ggm")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
