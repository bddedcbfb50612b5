#!/usr/bin/env python3
"""The report page of mvrcg-summary --html in headless Chromium: it renders without a console
message, every statistic has its row and its section, and each chain's drawing has as many
edges of each kind as that chain's last sample file.

    report_page_browser_test.py SAMPLER SUMMARY [--screenshot PNG]

Exits 77 (skipped) where Chromium is not installed. With --screenshot, keeps a picture of the
top of the page at PNG (docs/report-page.png is made so).
"""

import html.parser
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

STATISTICS = ["undirected edges", "directed edges", "bidirected edges", "adjacencies",
              "no bidirected edge", "no directed and no bidirected edge"]
KINDS = {1: "directed", -1: "directed", 2: "undirected", 3: "bidirected"}
CHAINS, NODES, ITS, SAMPLES = 3, 6, 40, 400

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
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        sys.exit(f"chromium failed with status {done.returncode}:\n{done.stderr}")
    console = [line for line in done.stderr.splitlines() if ":CONSOLE" in line]
    return done.stdout, console


class PageReader(html.parser.HTMLParser):
    """The table rows, sections and drawings of the page, with each drawing's edges by kind."""

    def __init__(self):
        super().__init__()
        self.rows, self.sections, self.drawings, self.open_figures = [], [], {}, []
        self.exact, self.in_exact = [], False

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        classes = attributes.get("class", "").split()
        if tag == "tr" and "data-statistic" in attributes:
            self.rows.append(attributes["data-statistic"])
        if tag == "section" and "statistic" in classes:
            self.sections.append(attributes["data-statistic"])
        if tag == "figure" and "graph" in classes:
            chain = int(attributes["data-chain"])
            self.drawings[chain] = {"directed": 0, "undirected": 0, "bidirected": 0}
            self.open_figures.append(chain)
        if tag == "p" and "exact" in classes:
            self.in_exact = True
            self.exact.append("")
        if tag == "g" and "edge" in classes and self.open_figures:
            (kind,) = set(classes) - {"edge"}
            self.drawings[self.open_figures[-1]][kind] += 1

    def handle_endtag(self, tag):
        if tag == "figure" and self.open_figures:
            self.open_figures.pop()
        if tag == "p":
            self.in_exact = False

    def handle_data(self, data):
        if self.in_exact:
            self.exact[-1] += data


def edges_of_sample_file(path):
    """The edges of each kind of a sample file, counted from its matrix text."""
    lines = path.read_text().splitlines()[1:]  # under the header line of node names
    rows = [[int(cell) for cell in line.split(",")] for line in lines if line.strip()]
    counts = {"directed": 0, "undirected": 0, "bidirected": 0}
    for a, row in enumerate(rows):
        for b in range(a + 1, len(row)):
            if row[b]:
                counts[KINDS[row[b]]] += 1
    return counts


def main():
    sampler, summary = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
    browser = shutil.which("chromium")
    if browser is None:
        print("skipped: chromium is not installed (tools/install-dependencies.sh --test installs it)")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        out = work / "out"
        out.mkdir()
        subprocess.run([sampler, "--seed", "7", "--chains", str(CHAINS), str(NODES), str(ITS),
                        str(SAMPLES), "out/"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        page = work / "page.html"
        subprocess.run([summary, "--html", str(page), "--chains", str(CHAINS), str(NODES),
                        str(ITS), str(SAMPLES), "out/"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)

        # The way console messages are caught, tried on a page that makes two.
        broken = work / "broken.html"
        broken.write_text('<!DOCTYPE html><p>x</p><script>console.error("first"); missing();</script>')
        check("a console message is seen where a page makes one",
              len(chromium(browser, broken, work, "--dump-dom")[1]) == 2)

        dom, console = chromium(browser, page, work, "--dump-dom")
        check("the page renders without a console message: " + " | ".join(console), not console)
        reader = PageReader()
        reader.feed(dom)
        check("every statistic has its row in the table", reader.rows == STATISTICS)
        check("every statistic has its section", reader.sections == STATISTICS)
        check("every section gives its exact value on six nodes",
              len(reader.exact) == len(STATISTICS) and all(
                  text.startswith("Exact value: ") and "/" in text and
                  text.endswith("essential graphs on 6 nodes.") for text in reader.exact))
        check(f"a drawing for each of the {CHAINS} chains", sorted(reader.drawings) == list(range(CHAINS)))
        for chain in range(CHAINS):
            name = f"essCG.n{NODES}.it{ITS}.{'' if chain == 0 else f'chain{chain}.'}sample{SAMPLES - 1}.eNet"
            expected = edges_of_sample_file(out / name)
            check(f"chain {chain}'s drawing has the edges of {name}: {expected}",
                  reader.drawings.get(chain) == expected)

        picture = work / "page.png"
        _, console = chromium(browser, page, work, "--window-size=1180,1400",
                              f"--screenshot={picture}")
        check("the screenshot is taken without a console message", not console)
        check("the screenshot is a PNG picture of some size",
              picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and picture.stat().st_size > 20000)
        if screenshot:
            shutil.copyfile(picture, screenshot)
    print(f"{passes} passed, {failures} failed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
