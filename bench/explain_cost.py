#!/usr/bin/env python3
"""What keeping the places of the nodes costs the reader, for --explain: paired runs, in
alternation, of reading page markup without the places and with them, the median of the paired
ratios of each, and the peak memory of each.

Two measures, each of PAIRS pairs (at least 10), on the light site of bench/run.py:
  - the reader alone (bench/reader_benchmark): LoadFromTextWithoutRelease against
    LoadFromTextKeepingPlaces on the site's page.xml, in one process a run;
  - pagebuilder reading the site whose entries build no page (as bench/run.py's "pagebuilder
    reading"), a whole process a run, without --explain and with it, its wall time and peak
    resident memory taken by bench/measure.
With --before PROGRAM, a pagebuilder built from an earlier tree joins the second measure, so
that the run without --explain is seen against the program before the places were kept.
Nothing here judges a figure: they are printed.

usage: bench/explain_cost.py [--pages 10000] [--pairs 12] [--before PROGRAM]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
sys.dont_write_bytecode = True
import run  # noqa: E402


def reader_ms(binary, name, page_file):
    result = subprocess.run([binary, "--benchmark_filter=^%s$" % name, "--benchmark_min_time=0.3",
                             "--benchmark_format=json", page_file],
                            stdout=subprocess.PIPE, check=True)
    bench = json.loads(result.stdout)["benchmarks"][0]
    return bench["real_time"], bench.get("nodes"), bench.get("place_bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--pairs", type=int, default=12)
    parser.add_argument("--before", default="")
    args = parser.parse_args()
    if args.pairs < 10:
        sys.exit("at least 10 pairs")
    run.build()
    site = run.site_for("light", args.pages)
    reading = run.reading_site(site)
    env = dict(os.environ, SOURCE_DATE_EPOCH="1072310400")

    binary = os.path.join(run.BUILD, "bench", "reader_benchmark")
    if os.path.exists(binary):
        plain, kept, ratios = [], [], []
        nodes = place_bytes = None
        for i in range(args.pairs):
            order = ["LoadFromTextWithoutRelease", "LoadFromTextKeepingPlaces"]
            if i % 2:
                order.reverse()
            times = {}
            for name in order:
                times[name], n, b = reader_ms(binary, name, os.path.join(site, "page.xml"))
                if n is not None:
                    nodes, place_bytes = n, b
            plain.append(times[order[0] if i % 2 == 0 else order[1]])
            kept.append(times["LoadFromTextKeepingPlaces"])
            ratios.append(kept[-1] / plain[-1])
        print("reader alone, page.xml of the light site of %d pages, %d pairs:" % (args.pages, args.pairs))
        print("  without places  median %.2f ms" % statistics.median(plain))
        print("  keeping places  median %.2f ms, %.3f× (median of paired ratios); %d nodes, "
              "%.1f MiB of places" % (statistics.median(kept), statistics.median(ratios), nodes,
                                       place_bytes / 2**20))
    else:
        print("reader_benchmark was not built (Google Benchmark, libbenchmark-dev, is missing)")

    programs = []
    if args.before:
        programs.append(("before", [os.path.abspath(args.before)]))
    pagebuilder = os.path.join(run.BUILD, "src", "pagebuilder")
    programs += [("plain", [pagebuilder]), ("--explain", [pagebuilder, "--explain"])]
    walls = {name: [] for name, _ in programs}
    peaks = {name: [] for name, _ in programs}
    for i in range(args.pairs):
        for name, command in programs if i % 2 == 0 else list(reversed(programs)):
            wall, _, _, peak, _ = run.measure(command, reading, env)
            walls[name].append(wall)
            peaks[name].append(peak)
    first = programs[0][0]
    print("pagebuilder reading the light site of %d pages (its entries build no page), %d pairs:"
          % (args.pages, args.pairs))
    for name, _ in programs:
        line = "  %-10s median %.3f s, peak %.1f MiB" % (name, statistics.median(walls[name]),
                                                       statistics.median(peaks[name]) / 1024)
        if name != first:
            ratios = [a / b for a, b in zip(walls[name], walls[first])]
            memory = [a / b for a, b in zip(peaks[name], peaks[first])]
            line += ", %.3f× %s in time, %.3f× in memory (medians of paired ratios)" % (
                statistics.median(ratios), first, statistics.median(memory))
        print(line)


if __name__ == "__main__":
    main()
