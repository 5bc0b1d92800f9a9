#!/usr/bin/env python3
"""Times two or more pagebuilder programs, or one program with other arguments, in one
alternation on one site, and prints the medians and the paired ratios to the first: the way to
tell before from after on a shared machine, where runs made apart drift.

Each run goes into a fresh out/ folder ("empty"), over the pages there ("rebuild"), or over the
pages there with --keep-unchanged ("keep"). The order of the programs is turned round every other
round, so that none always runs after the same one.

usage: bench/paired.py SITE {empty,rebuild,keep} RUNS NAME=PROGRAM[,ARGUMENT...] ...
  e.g. bench/paired.py build-bench/sites/light/10000 empty 7 \
           before=/tmp/old/pagebuilder after=build-bench/src/pagebuilder,-j,1
"""
import os
import shutil
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 5 or sys.argv[2] not in ("empty", "rebuild", "keep"):
        sys.exit(__doc__)
    site, mode, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    programs = []
    for argument in sys.argv[4:]:
        name, _, command = argument.partition("=")
        words = command.split(",")
        programs.append((name, [os.path.abspath(words[0])] + words[1:]))
    extra = ["--keep-unchanged"] if mode == "keep" else []
    env = dict(os.environ, SOURCE_DATE_EPOCH="1072310400")
    times = {name: [] for name, _ in programs}
    for run in range(runs):
        for name, command in programs if run % 2 == 0 else list(reversed(programs)):
            out = os.path.join(site, "out")
            if mode == "empty":
                shutil.rmtree(out, ignore_errors=True)
                os.mkdir(out)
            subprocess.run(["sync"], check=True)
            start = time.perf_counter()
            subprocess.run(command + extra, cwd=site, env=env, stdout=subprocess.DEVNULL,
                           check=True)
            times[name].append(time.perf_counter() - start)
    first = programs[0][0]
    for name, _ in programs:
        line = "%-12s median %.3f s, least %.3f s" % (name, statistics.median(times[name]),
                                                      min(times[name]))
        if name != first:
            ratios = [a / b for a, b in zip(times[name], times[first])]
            line += ", %.2f× %s (median of paired ratios)" % (statistics.median(ratios), first)
        print(line)


if __name__ == "__main__":
    main()
