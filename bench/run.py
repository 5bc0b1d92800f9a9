#!/usr/bin/env python3
"""Measures pagebuilder against xsltproc and against the floors of reading and writing the same
files, on generated sites of two shapes and several sizes, and prints a table of figures.

Each tool runs in alternation with the others, each run into an empty output folder, and each
run's pages are checked byte for byte against the pages the generator computed. The write floor
is timed twice: as a whole process from outside, like pagebuilder, and its write phase alone;
and so is the write floor writing from several threads (--floor-threads), which shows what a
builder that writes on other threads could gain at most. pagebuilder also reads a copy of each
site whose entries build no page, which times its reader (load, walk, release) as a whole
process. Pathological shapes (many siblings, words and attributes) are timed at two sizes to
show that their cost grows in proportion. Rebuilds run into an output folder that already holds
the pages: the write floor's, on one thread and on several, pagebuilder's, and pagebuilder's
with --keep-unchanged.

The light site is the one whose figures are compared from round to round; the heavy site has
longer pages with more sub-entries (see generate_site.py). --jobs times pagebuilder's build and
rebuild again with `-j N` for each count N, beside the plain runs; a count that pagebuilder
rejects (exit status 2, a command line it cannot follow) is left out with a note.
--pagebuilder-args adds arguments to every run of pagebuilder on the sites. Nothing here judges
a time: the figures are printed, and written to build-bench/RESULTS.md, outside the tracked
files; --results bench/RESULTS.md records them in the tracked file (keeping the part of it
written by hand), and --results none writes no file.

usage: bench/run.py [--sizes 1000,10000,100000] [--sites light,heavy] [--runs 5]
                    [--floor-threads 2,4,8] [--jobs 1,2,4] [--pagebuilder-args ARGS]
                    [--no-warmup] [--results FILE|none] [--no-shapes]
"""
import argparse
import collections
import filecmp
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
sys.path.insert(0, os.path.join(ROOT, "bench"))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import generate_site  # noqa: E402

PAGE_FILES = ["page.xml", "more/part1.xml", "more/part2.xml"]
# The heading of the part of RESULTS.md written by hand, which a new run keeps.
NOTES_HEADING = "## Where the time goes"


def sh(*command, **kwargs):
    subprocess.run(command, check=True, **kwargs)


def build():
    sh("cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DPAGEBUILDER_TESTS=OFF",
       "-DPAGEBUILDER_BENCH=ON", stdout=subprocess.DEVNULL)
    sh("cmake", "--build", BUILD, "-j", str(os.cpu_count() or 2), stdout=subprocess.DEVNULL)


def need_xsltproc():
    if shutil.which("xsltproc"):
        return
    if hasattr(os, "geteuid") and os.geteuid() == 0 and shutil.which("apt-get"):
        sh("apt-get", "install", "-y", "--no-install-recommends", "xsltproc",
           stdout=subprocess.DEVNULL)
        return
    sys.exit("xsltproc is missing: install it (Debian: apt-get install xsltproc) and run again")


def site_for(shape, pages):
    folder = os.path.join(BUILD, "sites", shape, str(pages))
    stamp = os.path.join(folder, ".generated")
    source = os.path.getmtime(generate_site.__file__)
    if not os.path.exists(stamp) or os.path.getmtime(stamp) < source:
        shutil.rmtree(folder, ignore_errors=True)
        sh(sys.executable, generate_site.__file__, str(pages), folder, shape)
        open(stamp, "w").close()
    return folder


def measure(command, cwd, env=None):
    """Wall seconds, CPU seconds, of them system seconds, peak resident KiB and standard
    output of `command`, run by
    the small measure program so that the peak memory is the command's alone."""
    result = subprocess.run([os.path.join(BUILD, "bench", "measure")] + command, cwd=cwd, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    report = result.stderr.decode(errors="replace").rstrip().splitlines()
    figures = report[-1].split() if report else []
    if len(figures) != 6 or figures[0] != "measure" or figures[5] != "0":
        sys.exit("%s failed:\n%s" % (command[0], "\n".join(report)))
    user, system = float(figures[2]), float(figures[3])
    return (float(figures[1]), user + system, system, int(figures[4]),
            result.stdout.decode(errors="replace"))


def fresh_output(site):
    out = os.path.join(site, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    return out


def check_pages(site, tool):
    expected = os.path.join(site, "expected", "out")
    out = os.path.join(site, "out")
    names = sorted(os.listdir(expected))
    if sorted(os.listdir(out)) != names:
        sys.exit("%s wrote other files than expected in %s" % (tool, out))
    _, mismatch, errors = filecmp.cmpfiles(expected, out, names, shallow=False)
    if mismatch or errors:
        sys.exit("%s wrote pages that differ from the expected ones: %s" % (tool, (mismatch + errors)[:5]))


def reading_site(site):
    """A copy of the site's page files whose entries build no page: every page entry is renamed
    to an entry whose template writes nothing, and sub-entries are never reached, so a run
    loads each file, walks its top-level entries and releases it."""
    folder = site + "-reading"
    stamp = os.path.join(folder, ".generated")
    if os.path.exists(stamp) and os.path.getmtime(stamp) >= os.path.getmtime(os.path.join(site, ".generated")):
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    for name in PAGE_FILES:
        with open(os.path.join(site, name), "rb") as f:
            text = f.read()
        # Same length, so the files keep their size.
        text = text.replace(b"<page ", b"<leaf ").replace(b"</page>", b"</leaf>")
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text)
    with open(os.path.join(folder, "template.xml"), "w") as f:
        f.write("<templates><leaf /></templates>\n")
    open(stamp, "w").close()
    return folder


def page_times(site):
    out = os.path.join(site, "out")
    return {name: os.stat(os.path.join(out, name)).st_mtime_ns for name in os.listdir(out)}


def rebuilt_output(site):
    """An output folder that already holds the site's pages, as a site being edited has it, and
    written back to the disk, so that the run meets them as it would meet yesterday's."""
    out = fresh_output(site)
    expected = os.path.join(site, "expected", "out")
    for name in os.listdir(expected):
        shutil.copy(os.path.join(expected, name), os.path.join(out, name))
    os.sync()
    return out


# A tool as the alternation runs it: its name in the table, its command, environment and the
# folder it runs in; whether it writes the site's pages (which are then checked); how the output
# folder is made ready (empty, or holding the pages already); whether it prints the seconds of
# its own work (a floor's phase); and whether it must leave every page file untouched.
Tool = collections.namedtuple("Tool", "name command env folder writes ready phase keeps")


def pagebuilder_command(extra):
    return [os.path.join(BUILD, "src", "pagebuilder")] + extra


def accepted(arguments):
    """Whether pagebuilder takes these arguments. In an empty folder a run reads nothing and
    writes nothing, and a command line it cannot follow ends with status 2 before that."""
    with tempfile.TemporaryDirectory() as folder:
        code = subprocess.run(pagebuilder_command(arguments), cwd=folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode
    return code != 2


def tools(site, options):
    env = dict(os.environ, SOURCE_DATE_EPOCH=generate_site.SOURCE_DATE_EPOCH)
    pagebuilder = pagebuilder_command(options.pagebuilder_args)
    inputs = ["template.xml", "header.html"] + PAGE_FILES
    write_floor = [os.path.join(BUILD, "bench", "write_floor"),
                   os.path.join(site, "expected", "out"), os.path.join(site, "out")]
    threads = options.floor_threads
    jobs = options.jobs
    return (
        [Tool("write floor", write_floor, None, site, True, fresh_output, True, False)]
        + [Tool("write floor %d threads" % t, write_floor + [str(t)], None, site, True,
                fresh_output, True, False) for t in threads]
        + [Tool("pagebuilder", pagebuilder, env, site, True, fresh_output, False, False)]
        + [Tool("pagebuilder -j %d" % n, pagebuilder + ["-j", str(n)], env, site, True,
                fresh_output, False, False) for n in jobs]
        + [Tool("xsltproc", ["xsltproc", "--nonet", "site.xsl", "site.xml"], None, site, True,
                fresh_output, False, False),
           Tool("read floor", [os.path.join(BUILD, "bench", "read_floor")] + inputs, None, site,
                False, fresh_output, True, False),
           Tool("pagebuilder reading", pagebuilder, env, reading_site(site), False, fresh_output,
                False, False),
           Tool("write floor rebuild", write_floor, None, site, True, rebuilt_output, True, False)]
        + [Tool("write floor rebuild %d threads" % t, write_floor + [str(t)], None, site, True,
                rebuilt_output, True, False) for t in threads]
        + [Tool("pagebuilder rebuild", pagebuilder, env, site, True, rebuilt_output, False,
                False)]
        + [Tool("pagebuilder rebuild -j %d" % n, pagebuilder + ["-j", str(n)], env, site, True,
                rebuilt_output, False, False) for n in jobs]
        + [Tool("pagebuilder rebuild --keep-unchanged", pagebuilder + ["--keep-unchanged"], env,
                site, True, rebuilt_output, False, True)])


def bench_size(shape, pages, options):
    site = site_for(shape, pages)
    figures = {}
    rounds = ([False] if not options.no_warmup else []) + [True] * options.runs
    order = []
    for counted in rounds:
        for tool in tools(site, options):
            tool.ready(site)
            if tool.keeps:
                before = page_times(site)
            wall, cpu, system, peak, out = measure(tool.command, tool.folder, tool.env)
            if tool.keeps and page_times(site) != before:
                sys.exit("%s rewrote pages that were unchanged" % tool.name)
            if tool.writes:
                check_pages(site, tool.name)
            if not counted:
                continue
            if tool.name not in figures:
                order.append(tool.name)
            figures.setdefault(tool.name, []).append((wall, cpu, system, peak))
            if tool.phase:
                # A floor also times its own work, without loading what it writes.
                work = float(out.split("seconds ")[1].split()[0])
                if tool.name + " phase" not in figures:
                    order.append(tool.name + " phase")
                figures.setdefault(tool.name + " phase", []).append((work, None, None, None))
    held = sum(os.path.getsize(os.path.join(site, f)) for f in PAGE_FILES)
    return site, order, figures, held


# Pathological shapes, each a function of a size giving the files of a site; every one builds
# one page, so a run's time is the shape's cost.
SHAPES = {
    "siblings": (200000, lambda n: {
        "template.xml": "<t><page><dosubs /></page><e><paste value=\"n\" /></e></t>\n",
        "page.xml": "<s><page output=\"p.html\">\n%s</page></s>\n"
                    % "".join('<e n="%d" />\n' % i for i in range(n))}),
    "words": (1000000, lambda n: {
        "template.xml": "<t><page><raw value=\"after the words\" /></page><words /></t>\n",
        "page.xml": "<s>\n<words>%s</words>\n<page output=\"p.html\" /></s>\n"
                    % "".join("word\n" if i % 10 == 9 else "word " for i in range(n))}),
    "attributes": (100000, lambda n: {
        "template.xml": "<t><page><paste value=\"a0\" /><paste value=\"a%d\" /></page></t>\n" % (n - 1),
        "page.xml": "<s><page output=\"p.html\"%s /></s>\n"
                    % "".join(' a%d="%d"' % (i, i) for i in range(n))}),
}


def bench_shapes(runs):
    """Median seconds of a run of each shape at its size and at four times its size."""
    pagebuilder = os.path.join(BUILD, "src", "pagebuilder")
    results = []
    for name, (size, files) in SHAPES.items():
        times = {}
        for n in (size, 4 * size):
            folder = os.path.join(BUILD, "shapes", "%s-%d" % (name, n))
            if not os.path.exists(os.path.join(folder, "page.xml")):
                os.makedirs(folder, exist_ok=True)
                for file, text in files(n).items():
                    with open(os.path.join(folder, file), "w") as f:
                        f.write(text)
            times[n] = []
        for _ in range(runs):
            for n in times:
                folder = os.path.join(BUILD, "shapes", "%s-%d" % (name, n))
                times[n].append(measure([pagebuilder], folder)[0])
        results.append((name, size, median(times[size]), median(times[4 * size])))
    return results


def median(values):
    return statistics.median(values)


def reader_speed(site):
    binary = os.path.join(BUILD, "bench", "reader_benchmark")
    if not os.path.exists(binary):
        return None
    result = subprocess.run([binary, "--benchmark_filter=LoadFromTextWithoutRelease$",
                             "--benchmark_min_time=0.5", "--benchmark_format=json",
                             os.path.join(site, "page.xml")], stdout=subprocess.PIPE, check=True)
    import json
    bench = json.loads(result.stdout)["benchmarks"][0]
    return bench["bytes_per_second"] / 1e6


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
    fs = subprocess.run(["df", "-T", BUILD], stdout=subprocess.PIPE).stdout.decode().splitlines()
    kind = fs[-1].split()[1] if len(fs) > 1 else "unknown"
    xslt = subprocess.run(["xsltproc", "--version"], stdout=subprocess.PIPE).stdout.decode().splitlines()[0]
    cores = "%d cores" % os.cpu_count()
    if hasattr(os, "sched_getaffinity") and len(os.sched_getaffinity(0)) != os.cpu_count():
        cores += " (%d of them for this run)" % len(os.sched_getaffinity(0))
    return ("%s, %s, %.0f GiB, Linux %s, output on %s; %s"
            % (model, cores, memory, platform.release(), kind, xslt))


def counts(text):
    return [int(n) for n in text.split(",") if n]


def size_rows(shape, pages, order, figures, held):
    """The table's rows for one site, and the figures the goals are stated in, by name."""
    walls = {name: [r[0] for r in runs] for name, runs in figures.items()}

    def paired(a, b):
        return median([x / y for x, y in zip(walls[a], walls[b])])

    def reading_speed(name):
        return held / 1e6 / median(walls[name])

    ratios = {
        "write floor": "",
        "write floor phase": "the write phase alone",
        "pagebuilder": "%.2f× the write floor, %.2f× its write phase"
                       % (paired("pagebuilder", "write floor"),
                          paired("pagebuilder", "write floor phase")),
        "xsltproc": "%.2f× pagebuilder" % paired("xsltproc", "pagebuilder"),
        "read floor": "",
        "read floor phase": "the read phase alone",
        "pagebuilder reading": "%.0f MB/s of page files; the read floor %.0f MB/s"
                               % (reading_speed("pagebuilder reading"),
                                  reading_speed("read floor phase")),
        "write floor rebuild": "%.2f× the write floor into an empty folder"
                               % paired("write floor rebuild", "write floor"),
        "write floor rebuild phase": "the write phase alone",
        "pagebuilder rebuild": "%.2f× the write floor's rebuild, %.2f× pagebuilder's build"
                               % (paired("pagebuilder rebuild", "write floor rebuild"),
                                  paired("pagebuilder rebuild", "pagebuilder")),
        "pagebuilder rebuild --keep-unchanged":
            "%.2f× pagebuilder's build into an empty folder, %.2f× the write floor's rebuild"
            % (paired("pagebuilder rebuild --keep-unchanged", "pagebuilder"),
               paired("pagebuilder rebuild --keep-unchanged", "write floor rebuild")),
    }
    for name in order:
        if name in ratios:
            continue
        if name.endswith(" phase"):
            ratios[name] = "the write phase alone"
        elif name.startswith("write floor rebuild "):
            ratios[name] = ("%.2f× the write floor's rebuild, its phase %.2f× that one's phase"
                            % (paired(name, "write floor rebuild"),
                               paired(name + " phase", "write floor rebuild phase")))
        elif name.startswith("write floor "):
            ratios[name] = ("%.2f× the write floor, its phase %.2f× the write floor's phase"
                            % (paired(name, "write floor"),
                               paired(name + " phase", "write floor phase")))
        elif name.startswith("pagebuilder rebuild -j"):
            ratios[name] = ("%.2f× pagebuilder's rebuild, %.2f× the write floor's rebuild"
                            % (paired(name, "pagebuilder rebuild"),
                               paired(name, "write floor rebuild")))
        elif name.startswith("pagebuilder -j"):
            ratios[name] = ("%.2f× pagebuilder, %.2f× the write floor"
                            % (paired(name, "pagebuilder"), paired(name, "write floor")))

    rows = []
    for name in order:
        runs = figures[name]
        wall = median([r[0] for r in runs])
        # A phase is timed by the floor itself, which knows no CPU time or memory.
        if runs[0][1] is None:
            cpu = system = peak = ""
        else:
            cpu = "%.3f" % median([r[1] for r in runs])
            system = "%.3f" % median([r[2] for r in runs])
            peak = "%.1f" % (max(r[3] for r in runs) / 1024)
        rows.append("| %s | %d | %s | %.3f | %s | %s | %s | %.1f | %s |"
                    % (shape, pages, name, wall, cpu, system, peak, wall / pages * 1e6,
                       ratios[name]))

    # The goals' figures, each the median of the ratios of paired runs.
    goals = collections.OrderedDict()
    goals["(a) build into an empty folder / write floor"] = "%.2f" % paired("pagebuilder", "write floor")
    for name in order:
        if name.startswith("pagebuilder -j"):
            goals["(a) build with %s / write floor" % name[len("pagebuilder "):]] = \
                "%.2f" % paired(name, "write floor")
    goals["(b) rebuild / write floor's rebuild"] = \
        "%.2f" % paired("pagebuilder rebuild", "write floor rebuild")
    for name in order:
        if name.startswith("pagebuilder rebuild -j"):
            goals["(b) rebuild with %s / write floor's rebuild" % name[len("pagebuilder rebuild "):]] = \
                "%.2f" % paired(name, "write floor rebuild")
    goals["(c) --keep-unchanged rebuild of an unchanged site / build into an empty folder"] = \
        "%.2f" % paired("pagebuilder rebuild --keep-unchanged", "pagebuilder")
    goals["(d) xsltproc / pagebuilder"] = "%.2f" % paired("xsltproc", "pagebuilder")
    goals["(e) markup read in a fresh process, MB/s"] = "%.0f" % reading_speed("pagebuilder reading")
    for kind, floor in (("", "write floor"), (" rebuild", "write floor rebuild")):
        threaded = []
        for name in order:
            match = re.fullmatch(re.escape(floor) + r" (\d+) threads", name)
            if match:
                threaded.append((paired(name, floor), int(match.group(1))))
        for ratio, t in threaded:
            goals["(f) write floor%s, %d threads / one thread" % (kind, t)] = "%.2f" % ratio
        if len(threaded) > 1:
            best, t = min(threaded)
            goals["(f) write floor%s, the best of %s threads / one thread"
                  % (kind, ", ".join(str(t) for _, t in threaded))] = "%.2f (%d)" % (best, t)
    return rows, goals


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--sites", default="light,heavy",
                        help="the site shapes to time, of %s" % ", ".join(generate_site.SHAPES))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-warmup", action="store_true")
    parser.add_argument("--results", default=os.path.join(BUILD, "RESULTS.md"),
                        help="the file the figures are written to (none: no file); by default "
                             "build-bench/RESULTS.md, so that the checkout is left as it was")
    parser.add_argument("--no-shapes", action="store_true",
                        help="leave out the pathological shapes")
    parser.add_argument("--floor-threads", default="2,4,8",
                        help="thread counts for the threaded write floor (none: empty)")
    parser.add_argument("--jobs", default="",
                        help="job counts N to time pagebuilder with, as `-j N`")
    parser.add_argument("--pagebuilder-args", default="",
                        help="arguments added to every run of pagebuilder on the sites")
    args = parser.parse_args()
    sites = [s for s in args.sites.split(",") if s]
    for shape in sites:
        if shape not in generate_site.SHAPES:
            sys.exit("no site shape %r: there are %s" % (shape, ", ".join(generate_site.SHAPES)))
    args.floor_threads = [t for t in counts(args.floor_threads) if t > 1]
    args.pagebuilder_args = shlex.split(args.pagebuilder_args)

    need_xsltproc()
    build()
    load_before = os.getloadavg()[0]
    if not accepted(args.pagebuilder_args):
        sys.exit("pagebuilder rejects %s (exit status 2)" % " ".join(args.pagebuilder_args))
    notes = []
    jobs = []
    for n in counts(args.jobs):
        if accepted(args.pagebuilder_args + ["-j", str(n)]):
            jobs.append(n)
        else:
            # pagebuilder without -j (or a count it refuses): told, and the rest still runs.
            note = "- pagebuilder rejected `-j %d` (exit status 2): not timed." % n
            print(note, file=sys.stderr)
            notes.append(note)
    args.jobs = jobs

    lines = ["| site | pages | tool | median wall s | median CPU s | of it system s | peak MiB "
             "| µs per page | ratio |",
             "|---|---:|---|---:|---:|---:|---:|---:|---|"]
    goals = collections.OrderedDict()
    largest = {}
    for shape in sites:
        for pages in counts(args.sizes):
            site, order, figures, held = bench_size(shape, pages, args)
            largest[shape] = site
            rows, goals["%s %d" % (shape, pages)] = size_rows(shape, pages, order, figures, held)
            lines += rows
            pb_peak = max(r[3] for r in figures["pagebuilder"]) * 1024
            xslt_peak = max(r[3] for r in figures["xsltproc"]) * 1024
            notes.append("- %s site, %d pages: page files held at once %.1f MiB; pagebuilder's "
                         "peak memory is %.2f× that, and %.2f× xsltproc's."
                         % (shape, pages, held / 2**20, pb_peak / held, pb_peak / xslt_peak))
    for shape, site in largest.items():
        speed = reader_speed(site)
        if speed is not None:
            notes.append("- The reader alone (LoadFromText, tree released outside the timing) "
                         "reads the page.xml of the largest %s site at %.0f MB/s." % (shape, speed))

    # The goals' figures side by side, a column a site and size.
    columns = list(goals)
    labels = []
    for figures in goals.values():
        labels += [label for label in figures if label not in labels]
    summary = ["| figure (paired ratio, median) | %s |" % " | ".join(columns),
               "|---|" + "---:|" * len(columns)]
    for label in labels:
        summary.append("| %s | %s |" % (label, " | ".join(goals[c].get(label, "") for c in columns)))

    if not args.no_shapes:
        notes.append("")
        notes.append("| shape | size | median wall s | at 4× the size | growth |")
        notes.append("|---|---:|---:|---:|---:|")
        for name, size, small, large in bench_shapes(args.runs):
            notes.append("| %s | %d | %.3f | %.3f | %.2f× |" % (name, size, small, large, large / small))
    load_after = os.getloadavg()[0]
    table = "\n".join(lines + [""] + summary + [""] + notes)
    print(table)
    if args.results != "none":
        # What was written by hand below the figures (the analysis of where the time goes)
        # outlives a new run.
        kept = ""
        if os.path.exists(args.results):
            with open(args.results) as f:
                text = f.read()
            if NOTES_HEADING in text:
                kept = text[text.index(NOTES_HEADING):]
        with open(args.results, "w") as f:
            f.write("# Benchmark results\n\n"
                    "Made by `python3 bench/run.py %s` on %s, %d runs a tool%s.\n"
                    "Machine: %s; load average %.1f at the start, %.1f at the end.\n\n"
                    "Wall time is the whole process, for the floors too; a floor's phase is the "
                    "timed work alone. Ratios are medians of paired runs.\n\n%s\n"
                    % (" ".join(sys.argv[1:]), time.strftime("%Y-%m-%d"), args.runs,
                       ", no warm-up" if args.no_warmup else " after a warm-up", machine(), load_before,
                       load_after, table))
            if kept:
                f.write("\n" + kept)
        print("The figures are in %s." % os.path.relpath(args.results, ROOT), file=sys.stderr)


if __name__ == "__main__":
    main()
