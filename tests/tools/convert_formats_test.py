"""mvrcg-convert --format dot and --format ggm over a run's samples: each DOT file rendered by
Graphviz's dot with the arrowheads of each edge's kind, and each ggm matrix read back to the
sample's own codes (with --r, read by R as ggm's functions take it). Exits 77 (skipped) where
dot, or with --r R with ggm, is missing.

Usage: convert_formats_test.py SAMPLER CONVERT [--r]"""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(label, condition):
    print(("ok   " if condition else "FAIL ") + label)
    if not condition:
        failures.append(label)


def matrix_of(path):
    """The codes of a sample file (header V0,...,V(n-1), then n rows)."""
    lines = path.read_text().splitlines()
    return [[int(c) for c in line.split(",")] for line in lines[1:]]


def ggm_of(text):
    """The codes of ggm's CSV as rows of ints, after checking its header and row names."""
    lines = text.splitlines()
    n = len(lines) - 1
    header_ok = lines[0] == "".join(f",V{v}" for v in range(n))
    rows = []
    for a, line in enumerate(lines[1:]):
        name, *cells = line.split(",")
        header_ok &= name == f"V{a}"
        rows.append([int(c) for c in cells])
    return header_ok, rows


def ggm_expected(codes):
    """ggm's codes for the sample's: 1 at [a][b] for a -> b, 10 and 100 at both cells."""
    return [[{1: 1, 2: 10, 3: 100}.get(c, 0) for c in row] for row in codes]


def rendered_edges(svg):
    """(tail, head, arrowheads) of every edge group that dot drew."""
    edges = []
    for group in re.findall(r'<g id="edge\d+" class="edge">(.*?)</g>', svg, re.S):
        tail, head = re.search(r"<title>(\d+)&#45;&gt;(\d+)</title>", group).groups()
        edges.append((int(tail), int(head), group.count("<polygon")))
    return sorted(edges)


def drawn_edges(codes):
    """The edges as dot must draw them: directed from tail to head with one arrowhead,
    undirected with none and bidirected with two, from the lower node."""
    edges = []
    for a, row in enumerate(codes):
        for b in range(a + 1, len(row)):
            code = row[b]
            if code == 1:
                edges.append((a, b, 1))
            elif code == -1:
                edges.append((b, a, 1))
            elif code in (2, 3):
                edges.append((a, b, 0 if code == 2 else 2))
    return sorted(edges)


def main():
    sampler, convert = sys.argv[1], sys.argv[2]
    with_r = "--r" in sys.argv[3:]
    if shutil.which("dot") is None:
        print("skipped: Graphviz's dot is not installed (bash tools/install-dependencies.sh --test)")
        return 77
    if with_r and (shutil.which("Rscript") is None or subprocess.run(
            ["Rscript", "-e", "library(ggm)"], capture_output=True).returncode != 0):
        print("skipped: R with the package ggm is not installed (bash tools/install-dependencies.sh --r)")
        return 77
    folder = pathlib.Path(tempfile.mkdtemp(prefix="mvrcg-convert-formats."))
    try:
        (folder / "out").mkdir()
        subprocess.run([sampler, "--seed", "3", "--chains", "2", "--layout", "stream", "6", "10",
                        "20", "out/"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        (record,) = (folder / "out").glob("*.run.json")
        for form in ("matrix", "dot", "ggm"):
            (folder / form).mkdir()
            done = subprocess.run([convert, "--samples", "5-9,14", "--format", form, str(record),
                                   f"{form}/"], cwd=folder, capture_output=True, text=True)
            check(f"--format {form} exits 0 ({done.stderr.strip()})", done.returncode == 0)
        samples = sorted((folder / "matrix").glob("*.eNet"))
        check("12 samples of two chains", len(samples) == 12)
        for sample in samples:
            stem = sample.name[:-len(".eNet")]
            codes = matrix_of(sample)
            dot_file = folder / "dot" / (stem + ".dot")
            svg = subprocess.run(["dot", "-Tsvg", str(dot_file)], capture_output=True, text=True)
            check(f"{stem}: dot renders it", svg.returncode == 0)
            check(f"{stem}: every node drawn", svg.stdout.count('class="node"') == len(codes))
            check(f"{stem}: every edge drawn with the arrowheads of its kind",
                  rendered_edges(svg.stdout) == drawn_edges(codes))
            ggm_file = folder / "ggm" / (stem + ".ggm.csv")
            names_ok, ggm = ggm_of(ggm_file.read_text())
            check(f"{stem}: ggm's header and row names", names_ok)
            check(f"{stem}: ggm's codes read back", ggm == ggm_expected(codes))
            if with_r:
                read = subprocess.run(
                    ["Rscript", "-e", "library(ggm); a <- as.matrix(read.csv(commandArgs(TRUE)[1], "
                     "row.names = 1)); stopifnot(is.numeric(a), identical(rownames(a), colnames(a))); "
                     "cat(rownames(a), sep = ','); cat('\\n'); write.table(a, row.names = FALSE, "
                     "col.names = FALSE, sep = ',')", str(ggm_file)],
                    capture_output=True, text=True)
                lines = read.stdout.splitlines()
                check(f"{stem}: R reads the ggm matrix", read.returncode == 0 and bool(lines))
                if lines:
                    check(f"{stem}: R's names", lines[0] == ",".join(f"V{v}" for v in range(len(codes))))
                    check(f"{stem}: R's codes", [[int(c) for c in l.split(",")] for l in lines[1:]]
                          == ggm_expected(codes))
        kinds = {code for sample in samples for row in matrix_of(sample) for code in row}
        check("the samples hold every kind of edge", {1, -1, 2, 3} <= kinds)
    finally:
        shutil.rmtree(folder)
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
