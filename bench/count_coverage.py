#!/usr/bin/env python3
"""The spread of mvrcg-count's estimates over seeds against the standard errors it prints.

For each thread count, runs mvrcg-count with seeds F..F+S-1 (F is 1 unless --first-seed says
otherwise; several runs at once) and reports the
standard deviation of the log-estimates beside the root mean square of the printed log-standard
errors (their ratio should be near 1, and within 1.25 over 20 seeds), and, where the exact count
is printed (n <= 6), how many of the 95 % intervals hold it.

  bench/count_coverage.py build/release/bin/mvrcg-count 8 --threads 1 4 15 --seeds 20 \
      --rel-error 0.02 --jobs 3

With --max-ratio and --min-covered it fails where a thread count exceeds them (the long test
count_coverage_n6 runs it so on six nodes).
"""

import argparse
import concurrent.futures
import math
import re
import statistics
import subprocess
import sys
import time


def run(count, n, seed, threads, rel_error, extra):
    command = [count, "--quiet", "--seed", str(seed), "--threads", str(threads),
               "--rel-error", str(rel_error), *extra, str(n)]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    field = lambda name: re.search(rf"^{name}: (.*)$", out, re.M)
    estimate = float(field("estimate").group(1))
    log_se = float(re.search(r"^standard error: \S+ \((\S+) %\)", out, re.M).group(1)) / 100
    low, high = (float(v) for v in field("95 % interval").group(1).split(" to "))
    exact = field("exact")
    exact = float(exact.group(1).split(" = ")[-1]) if exact else None
    return estimate, log_se, low, high, exact


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", help="the mvrcg-count program")
    parser.add_argument("n", type=int)
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 4, 15])
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--first-seed", type=int, default=1,
                        help="the seeds are this one and the next seeds - 1")
    parser.add_argument("--rel-error", type=float, default=0.02)
    parser.add_argument("--jobs", type=int, default=2, help="runs at once")
    parser.add_argument("--max-ratio", type=float,
                        help="fail (status 1) where a spread exceeds this many printed errors")
    parser.add_argument("--min-covered", type=int,
                        help="fail (status 1) where fewer intervals hold the exact count")
    parser.add_argument("extra", nargs="*", help="more options of mvrcg-count (after --)")
    args = parser.parse_args()
    last_seed = args.first_seed + args.seeds - 1
    print(f"n = {args.n}, --rel-error {args.rel_error}, seeds {args.first_seed} to {last_seed}")
    print("threads  spread(log)  printed log-se  ratio  covered  mean bias  time")
    failed = False
    for threads in args.threads:
        start = time.time()
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(
                lambda seed: run(args.count, args.n, seed, threads, args.rel_error, args.extra),
                range(args.first_seed, last_seed + 1)))
        logs = [math.log(r[0]) for r in results]
        spread = statistics.stdev(logs)
        printed = math.sqrt(statistics.fmean(r[1] ** 2 for r in results))
        exact = results[0][4]
        covered = (f"{sum(r[2] <= exact <= r[3] for r in results)}/{len(results)}"
                   if exact else "-")
        bias = f"{100 * (statistics.fmean(logs) - math.log(exact)):+.2f} %" if exact else "-"
        ratio = spread / printed
        if args.max_ratio is not None and ratio > args.max_ratio:
            failed = True
        if args.min_covered is not None and exact and \
                sum(r[2] <= exact <= r[3] for r in results) < args.min_covered:
            failed = True
        print(f"{threads:7d}  {100 * spread:9.3f} %  {100 * printed:12.3f} %  {ratio:5.2f}"
              f"  {covered:>7}  {bias:>9}  {time.time() - start:5.0f} s", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
