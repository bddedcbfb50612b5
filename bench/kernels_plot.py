#!/usr/bin/env python3
"""Draws the table of bench/kernels.sh (read from standard input) as an SVG picture: ESS per
CPU-second of the slowest statistic against the node count, one line per kernel, both axes on
a log scale.

    bench/kernels.sh | tee kernels.md | python3 bench/kernels_plot.py > docs/kernels.svg
"""

import math
import sys

rows = {}
for line in sys.stdin:
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) < 8 or not cells[0].isdigit():
        continue
    rows.setdefault(cells[1], []).append((int(cells[0]), float(cells[-1])))

width, height, left, right, top, bottom = 560, 360, 70, 110, 30, 50
ns = sorted({n for points in rows.values() for n, _ in points})
rates = [r for points in rows.values() for _, r in points if r > 0]
low, high = math.floor(math.log10(min(rates))), math.ceil(math.log10(max(rates)))


def x(n):
    return left + (math.log2(n) - math.log2(ns[0])) / (math.log2(ns[-1]) - math.log2(ns[0])) * (
        width - left - right)


def y(rate):
    return height - bottom - (math.log10(rate) - low) / (high - low) * (height - top - bottom)


out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
       f'font-family="sans-serif" font-size="12">',
       f'<rect width="{width}" height="{height}" fill="white"/>',
       f'<text x="{width / 2}" y="18" text-anchor="middle">ESS per CPU-second of the slowest '
       f'statistic, 4 chains</text>']
for p in range(low, high + 1):
    out.append(f'<line x1="{left}" x2="{width - right}" y1="{y(10 ** p):.1f}" y2="{y(10 ** p):.1f}" '
               f'stroke="#ddd"/><text x="{left - 6}" y="{y(10 ** p) + 4:.1f}" '
               f'text-anchor="end">{10 ** p:g}</text>')
for n in ns:
    out.append(f'<text x="{x(n):.1f}" y="{height - bottom + 18}" text-anchor="middle">{n}</text>')
out.append(f'<text x="{(left + width - right) / 2}" y="{height - 12}" text-anchor="middle">'
           f'nodes n</text>')
colours = {"local": "#1f77b4", "mixed": "#d62728"}
for k, (kernel, points) in enumerate(sorted(rows.items())):
    points = [(n, r) for n, r in sorted(points) if r > 0]
    colour = colours.get(kernel, "#2ca02c")
    path = " ".join(f"{x(n):.1f},{y(r):.1f}" for n, r in points)
    out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
    for n, r in points:
        out.append(f'<circle cx="{x(n):.1f}" cy="{y(r):.1f}" r="3" fill="{colour}"/>')
    out.append(f'<text x="{width - right + 12}" y="{top + 20 + 18 * k}" fill="{colour}">'
               f'--kernel {kernel}</text>')
out.append("</svg>")
print("\n".join(out))
