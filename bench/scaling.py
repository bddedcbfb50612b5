#!/usr/bin/env python3
"""Time per transition over the node count: runs the transition benchmarks of mvrcg_bench and
short runs of mvrcg-sampler (for the peak resident set), then writes the log-log plot
docs/transition-scaling.svg and prints the README's table.

    bench/scaling.py [BUILD_DIR]      (default build/bench, built with the bench preset)

Environment: REPETITIONS (default 3) for the benchmarks; the median is taken.
Only the standard library is used.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

tree = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(tree, "build", "bench"))
bench = os.path.join(build, "bin", "mvrcg_bench")
sampler = os.path.join(build, "bin", "mvrcg-sampler")
repetitions = os.environ.get("REPETITIONS", "3")

# Transitions per second, by form and node count: the median of the repetitions.
result = subprocess.run(
    [bench, "--benchmark_filter=BM_Transition", "--benchmark_format=json",
     f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"],
    check=True, capture_output=True, text=True)
rates = {}
for entry in json.loads(result.stdout)["benchmarks"]:
    if entry.get("aggregate_name") != "median":
        continue
    name, n = entry["run_name"].split("/")[:2]
    form = "chain" if name == "BM_TransitionChain" else "reference"
    rates.setdefault(form, {})[int(n)] = entry["transitions/s"]


def peak_kilobytes(n):
    """The largest resident set of a short single-chain run at n nodes, in kB."""
    with tempfile.TemporaryDirectory() as out:
        timed = subprocess.run(
            ["/usr/bin/time", "-f", "%M", sampler, "--seed", "1", str(n), "2000", "2", out + "/"],
            check=True, capture_output=True, text=True)
    return int(timed.stderr.strip().splitlines()[-1])


sizes = sorted(rates["chain"])
peaks = {n: peak_kilobytes(n) for n in sizes} if os.path.exists("/usr/bin/time") else {}

# The table, in the README's form.
print("| n | chain transitions/s | reference transitions/s | ratio | peak kB |")
print("|---|---|---|---|---|")
for n in sizes:
    chain = rates["chain"][n]
    reference = rates.get("reference", {}).get(n)
    ratio = f"{chain / reference:.0f}" if reference else "–"
    ref_text = f"{reference:,.0f}" if reference else "–"
    print(f"| {n} | {chain:,.0f} | {ref_text} | {ratio} | {peaks.get(n, '–')} |")

# The plot: nanoseconds per transition against n, both axes logarithmic.
WIDTH, HEIGHT = 640, 420
LEFT, RIGHT, TOP, BOTTOM = 70, 20, 30, 50
points = {form: {n: 1e9 / rate for n, rate in by_n.items()} for form, by_n in rates.items()}
all_ns = [n for by_n in points.values() for n in by_n]
all_ts = [t for by_n in points.values() for t in by_n.values()]
x_low, x_high = math.floor(math.log10(min(all_ns))), math.ceil(math.log10(max(all_ns)))
y_low, y_high = math.floor(math.log10(min(all_ts))), math.ceil(math.log10(max(all_ts)))


def x_of(n):
    return LEFT + (math.log10(n) - x_low) / (x_high - x_low) * (WIDTH - LEFT - RIGHT)


def y_of(t):
    return HEIGHT - BOTTOM - (math.log10(t) - y_low) / (y_high - y_low) * (HEIGHT - TOP - BOTTOM)


svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
       f'font-family="sans-serif" font-size="12">',
       f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
       f'<text x="{WIDTH / 2}" y="18" text-anchor="middle">Time per transition (steady state)</text>']
for e in range(x_low, x_high + 1):
    x = x_of(10 ** e)
    svg.append(f'<line x1="{x:.1f}" y1="{TOP}" x2="{x:.1f}" y2="{HEIGHT - BOTTOM}" stroke="#ddd"/>')
    svg.append(f'<text x="{x:.1f}" y="{HEIGHT - BOTTOM + 16}" text-anchor="middle">{10 ** e}</text>')
for e in range(y_low, y_high + 1):
    y = y_of(10 ** e)
    label = f"{10 ** e:g} ns" if e < 3 else f"{10 ** (e - 3):g} µs" if e < 6 else f"{10 ** (e - 6):g} ms"
    svg.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" stroke="#ddd"/>')
    svg.append(f'<text x="{LEFT - 6}" y="{y + 4:.1f}" text-anchor="end">{label}</text>')
svg.append(f'<text x="{WIDTH / 2}" y="{HEIGHT - 12}" text-anchor="middle">nodes n</text>')
colours = {"chain": "#1f77b4", "reference": "#d62728"}
labels = {"chain": "Chain::step (mask form)", "reference": "reference (matrix)"}
for row, form in enumerate(("chain", "reference")):
    if form not in points:
        continue
    line = " ".join(f"{x_of(n):.1f},{y_of(t):.1f}" for n, t in sorted(points[form].items()))
    svg.append(f'<polyline points="{line}" fill="none" stroke="{colours[form]}" stroke-width="2"/>')
    for n, t in sorted(points[form].items()):
        svg.append(f'<circle cx="{x_of(n):.1f}" cy="{y_of(t):.1f}" r="3" fill="{colours[form]}"/>')
    legend_y = TOP + 14 + 18 * row
    svg.append(f'<line x1="{LEFT + 12}" y1="{legend_y - 4}" x2="{LEFT + 36}" y2="{legend_y - 4}" '
               f'stroke="{colours[form]}" stroke-width="2"/>')
    svg.append(f'<text x="{LEFT + 42}" y="{legend_y}">{labels[form]}</text>')
svg.append("</svg>")
with open(os.path.join(tree, "docs", "transition-scaling.svg"), "w") as plot:
    plot.write("\n".join(svg) + "\n")
