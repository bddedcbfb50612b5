#!/usr/bin/env python3
"""The report pages of mvrcg-summary --html in headless Chromium, made by the commands that
docs/reading-results.md shows for n = 6, 30 and 200 (its sh blocks marked as run by this test,
run as written with the programs under test standing in for build/release/bin): every page
renders without a console message and inside the window's width; every statistic has its row
and either its section or, where it takes one value in every sample, its one line; each chain's
drawing has as many edges of each kind as that chain's last sample, on a circle of nodes that
do not overlap up to 30 nodes and as an adjacency matrix beyond; traces with more samples than
pixel columns are drawn as bands with their mean, shorter ones as lines.

    report_page_browser_test.py SAMPLER SUMMARY [--screenshots FOLDER]

Exits 77 (skipped) where Chromium is not installed. With --screenshots, keeps a picture of the
top of each page in FOLDER as the docs show them: report-page.png (n = 6), report-page-30.png
and report-page-200.png (docs/ is renewed so).
"""

import html.parser
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DOCS = pathlib.Path(__file__).resolve().parents[2] / "docs" / "reading-results.md"
MARKER = "<!-- snippet: run by summary_report_page_browser -->"
STATISTICS = ["undirected edges", "directed edges", "bidirected edges", "adjacencies",
              "no bidirected edge", "no directed and no bidirected edge"]
KINDS = {1: "directed", -1: "directed", 2: "undirected", 3: "bidirected"}
MAX_CIRCLE_NODES = 30
TRACE_COLUMNS = 620  # the trace panel's width in pixels
WINDOW_WIDTH = 1180
# The height of each page's picture, enough to show its first drawing whole.
PICTURES = {6: ("report-page.png", 1400), 30: ("report-page-30.png", 1480),
            200: ("report-page-200.png", 1520)}

passes = failures = 0


def check(label, condition):
    global passes, failures
    print(("ok: " if condition else "FAILED: ") + label)
    passes, failures = passes + bool(condition), failures + (not condition)


def chromium(browser, page, work, *what):
    """Runs headless Chromium with a fresh profile on the page; gives its standard output and
    the console messages it logged."""
    profile = tempfile.mkdtemp(dir=work)
    command = [browser, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile}", "--enable-logging=stderr", "--v=0",
               "--hide-scrollbars", *what, page.as_uri()]
    if os.geteuid() == 0:  # Chromium's sandbox does not run as root
        command.insert(1, "--no-sandbox")
    done = subprocess.run(command, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        sys.exit(f"chromium failed with status {done.returncode}:\n{done.stderr}")
    console = [line for line in done.stderr.splitlines() if ":CONSOLE" in line]
    return done.stdout, console


# Measured in the rendered page, by a script added to a copy of it (the page itself has none):
# how wide the page is, and per circle drawing the boxes of its node circles and labels.
MEASURE = """<script>
const boxes = (svg, selector) => [...svg.querySelectorAll(selector)].map(e => {
  const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });
const drawings = [...document.querySelectorAll("svg.mvrcg-graph")].map(svg => ({
  view: svg.dataset.view, width: svg.getBoundingClientRect().width,
  figure: svg.closest("figure").getBoundingClientRect().width,
  circles: boxes(svg, "g.node circle"), labels: boxes(svg, "g.node text")}));
const out = document.createElement("pre");
out.id = "measured";
out.textContent = JSON.stringify({pageWidth: document.documentElement.scrollWidth, drawings});
document.body.appendChild(out);
</script>"""


class PageReader(html.parser.HTMLParser):
    """The table rows, the statistics' sections and one-line entries, the traces' shapes per
    section, and the drawings with their edges by kind and their shapes."""

    def __init__(self):
        super().__init__()
        self.rows, self.entries, self.constants, self.drawings = [], [], [], {}
        self.open_figures, self.section, self.traces = [], None, {}
        self.groups = []  # the classes of the SVG groups open around the current element
        self.measured, self.in_measured = "", False
        self.exact, self.in_exact = [], False

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        classes = attributes.get("class", "").split()
        if tag == "tr" and "data-statistic" in attributes:
            self.rows.append(attributes["data-statistic"])
        if tag == "section" and "statistic" in classes:
            self.entries.append(attributes["data-statistic"])
            self.section = attributes["data-statistic"]
            self.traces[self.section] = {"trace-line": 0, "trace-band": 0, "trace-mean": 0}
        if tag == "p" and "constant" in classes:
            self.entries.append(attributes["data-statistic"])
            self.constants.append(attributes["data-statistic"])
        if tag in ("polyline", "polygon") and self.section:
            for name in set(classes) & {"trace-line", "trace-band", "trace-mean"}:
                self.traces[self.section][name] += 1
        if tag == "figure" and "graph" in classes:
            chain = int(attributes["data-chain"])
            self.drawings[chain] = {"directed": 0, "undirected": 0, "bidirected": 0,
                                    "view": None, "nodes": 0, "arrowheads": 0, "cells": 0}
            self.open_figures.append(chain)
        if self.open_figures:
            drawing = self.drawings[self.open_figures[-1]]
            if tag == "svg":
                drawing["view"] = attributes.get("data-view")
            if tag == "g" and "edge" in classes:
                (kind,) = set(classes) - {"edge"}
                drawing[kind] += 1
            drawing["nodes"] += tag == "g" and "node" in classes
            # The legend's arrowheads are not an edge's.
            drawing["arrowheads"] += ("arrowhead" in classes and bool(self.groups)
                                      and "edge" in self.groups[-1])
            drawing["cells"] += "cell" in classes
        if tag == "p" and "exact" in classes:
            self.in_exact = True
            self.exact.append("")
        if tag == "g":
            self.groups.append(classes)
        if tag == "pre" and attributes.get("id") == "measured":
            self.in_measured = True

    def handle_endtag(self, tag):
        if tag == "g" and self.groups:
            self.groups.pop()
        if tag == "figure" and self.open_figures:
            self.open_figures.pop()
        if tag == "section":
            self.section = None
        if tag == "pre":
            self.in_measured = False
        if tag == "p":
            self.in_exact = False

    def handle_data(self, data):
        if self.in_measured:
            self.measured += data
        if self.in_exact:
            self.exact[-1] += data


def edges_of_line(edges):
    """The edges of each kind of a graph in the one-line form ("0->1, 1<->2, 2-3")."""
    counts = {"directed": 0, "undirected": 0, "bidirected": 0}
    for edge in edges.split(", "):
        if edge == "(no edges)" or not edge:
            continue
        kind = "bidirected" if "<->" in edge else "directed" if ">" in edge or "<" in edge \
            else "undirected"
        counts[kind] += 1
    return counts


def edges_of_matrix(text):
    """The edges of each kind of a sample file, counted from its matrix text."""
    lines = text.splitlines()[1:]  # under the header line of node names
    rows = [[int(cell) for cell in line.split(",")] for line in lines if line.strip()]
    counts = {"directed": 0, "undirected": 0, "bidirected": 0}
    for a, row in enumerate(rows):
        for b in range(a + 1, len(row)):
            if row[b]:
                counts[KINDS[row[b]]] += 1
    return counts


def statistics_of(counts):
    """The six statistics of a sample, in the order of STATISTICS."""
    d, u, b = counts["directed"], counts["undirected"], counts["bidirected"]
    return (u, d, b, u + d + b, int(b == 0), int(b == 0 and d == 0))


class Run:
    """One block of the docs: the sampler's and the summary's commands and what they name."""

    def __init__(self, block):
        self.block = block
        summary = next(shlex.split(line) for line in block.splitlines() if "mvrcg-summary" in line)
        values = {"--chains": "1", "--layout": "files"}
        positional = []
        words = iter(summary[1:])
        for word in words:
            if word in ("--chains", "--layout", "--html"):
                values[word] = next(words)
            else:
                positional.append(word)
        self.chains, self.layout, self.page = int(values["--chains"]), values["--layout"], values["--html"]
        nodes, self.its, samples, self.prefix = positional[-4:]
        self.nodes, self.samples = int(nodes), int(samples)

    def chain_samples(self, work, chain):
        """The edge counts of every sample of one chain, in order."""
        base = f"{self.prefix}essCG.n{self.nodes}.it{self.its}.{'' if chain == 0 else f'chain{chain}.'}"
        if self.layout == "stream":
            lines = (work / f"{base}samples.txt").read_text().splitlines()
            return [edges_of_line(line.split("\t", 1)[1]) for line in lines if not line.startswith("#")]
        return [edges_of_matrix((work / f"{base}sample{k}.eNet").read_text())
                for k in range(self.samples)]


def runs_of_docs():
    """The docs' blocks that this test runs, each after its marker line."""
    text = DOCS.read_text()
    blocks = re.findall(re.escape(MARKER) + r"\n```sh\n(.*?)```", text, flags=re.S)
    return [Run(block) for block in blocks]


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_page(browser, run, work, screenshots):
    n = run.nodes
    page = work / run.page
    dom, console = chromium(browser, page, work, "--dump-dom")
    check(f"n = {n}: the page renders without a console message: " + " | ".join(console), not console)
    reader = PageReader()
    reader.feed(dom)
    check(f"n = {n}: every statistic has its row in the table", reader.rows == STATISTICS)
    check(f"n = {n}: every statistic has its section or its line, in order", reader.entries == STATISTICS)

    if n <= 6:
        check(f"n = {n}: every section gives its exact value on {n} nodes",
              len(reader.exact) == len(reader.traces) and all(
                  text.startswith("Exact value: ") and "/" in text and
                  text.endswith(f"essential graphs on {n} nodes.") for text in reader.exact))
    samples = [run.chain_samples(work, chain) for chain in range(run.chains)]
    values = [[statistics_of(counts) for counts in chain] for chain in samples]
    constant = [name for s, name in enumerate(STATISTICS)
                if len({v[s] for chain in values for v in chain}) == 1]
    check(f"n = {n}: one line for each statistic of one value in every sample: {constant}",
          reader.constants == constant)
    long = run.samples > TRACE_COLUMNS
    for name, shapes in reader.traces.items():
        expected = ({"trace-line": 0, "trace-band": run.chains, "trace-mean": run.chains} if long
                    else {"trace-line": run.chains, "trace-band": 0, "trace-mean": 0})
        check(f"n = {n}: {name}: the {run.samples} samples per chain drawn as "
              f"{'bands with their mean' if long else 'lines'}: {shapes}", shapes == expected)

    check(f"n = {n}: a drawing for each of the {run.chains} chains",
          sorted(reader.drawings) == list(range(run.chains)))
    view = "circle" if n <= MAX_CIRCLE_NODES else "matrix"
    for chain in range(run.chains):
        drawing = reader.drawings.get(chain, {})
        expected = samples[chain][-1]
        check(f"n = {n}: chain {chain}'s drawing has the edges of its last sample: {expected}",
              {kind: drawing.get(kind) for kind in expected} == expected)
        edges = sum(expected.values())
        if view == "circle":
            check(f"n = {n}: chain {chain} on a circle of {n} nodes with its arrowheads",
                  drawing.get("view") == "circle" and drawing["nodes"] == n and
                  drawing["arrowheads"] == expected["directed"] + 2 * expected["bidirected"])
        else:
            check(f"n = {n}: chain {chain} as a matrix of two cells per edge, no circle",
                  drawing.get("view") == "matrix" and drawing["nodes"] == 0 and
                  drawing["cells"] == 2 * edges)

    measured_page = work / f"measured-{n}.html"
    measured_page.write_text(page.read_text().replace("</body>", MEASURE + "\n</body>"))
    dom, _ = chromium(browser, measured_page, work, f"--window-size={WINDOW_WIDTH},900", "--dump-dom")
    measuring = PageReader()
    measuring.feed(dom)
    measured = json.loads(measuring.measured)
    check(f"n = {n}: the page is no wider than the window: {measured['pageWidth']}",
          measured["pageWidth"] <= WINDOW_WIDTH)
    for chain, drawing in enumerate(measured["drawings"]):
        check(f"n = {n}: chain {chain}'s drawing is drawn as a {view}, its figure as wide as it",
              drawing["view"] == view and abs(drawing["figure"] - drawing["width"]) <= 4)
        circles, labels = drawing["circles"], drawing["labels"]
        if view == "circle":
            apart = not any(overlap(circles[i], circles[j])
                            for i in range(len(circles)) for j in range(i + 1, len(circles)))
            inside = all(c[0] <= t[0] and t[2] <= c[2] for c, t in zip(circles, labels))
            check(f"n = {n}: chain {chain}'s {len(circles)} nodes do not overlap, each label "
                  "inside its node", len(circles) == n and apart and inside)
    widths = [d["width"] for d in measured["drawings"]]
    print(f"n = {n}: drawings {widths} px wide")

    picture = work / f"page-{n}.png"
    name, height = PICTURES.get(n, (f"report-page-{n}.png", 1400))
    _, console = chromium(browser, page, work, f"--window-size={WINDOW_WIDTH},{height}",
                          f"--screenshot={picture}")
    check(f"n = {n}: the screenshot is taken without a console message", not console)
    check(f"n = {n}: the screenshot is a PNG picture of some size",
          picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and picture.stat().st_size > 20000)
    if screenshots:
        shutil.copyfile(picture, pathlib.Path(screenshots) / name)
    return widths


def main():
    sampler, summary = sys.argv[1], sys.argv[2]
    screenshots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
    browser = shutil.which("chromium")
    if browser is None:
        print("skipped: chromium is not installed (tools/install-dependencies.sh --test installs it)")
        return 77
    runs = runs_of_docs()
    check(f"the docs show the pages of n = 6, 30 and 200: {[run.nodes for run in runs]}",
          [run.nodes for run in runs] == [6, 30, 200])
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        # The docs' commands as written, with the programs under test where they name them.
        programs = work / "build" / "release" / "bin"
        programs.mkdir(parents=True)
        for program in (sampler, summary):
            (programs / pathlib.Path(program).name).symlink_to(pathlib.Path(program).resolve())

        # The way console messages are caught, tried on a page that makes two.
        broken = work / "broken.html"
        broken.write_text('<!DOCTYPE html><p>x</p><script>console.error("first"); missing();</script>')
        check("a console message is seen where a page makes one",
              len(chromium(browser, broken, work, "--dump-dom")[1]) == 2)

        widths = {}
        for run in runs:
            subprocess.run(["sh", "-e", "-c", run.block], cwd=work, check=True,
                           stdout=subprocess.DEVNULL)
            widths[run.nodes] = check_page(browser, run, work, screenshots)
        if 6 in widths and 30 in widths:
            check("the drawings of 30 nodes are wider than those of 6",
                  min(widths[30]) > 1.5 * max(widths[6]))
    print(f"{passes} passed, {failures} failed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
