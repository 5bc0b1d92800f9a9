#!/usr/bin/env python3
"""Measures pagebuilder against xsltproc and against the floors of reading and writing the same
files, on generated sites of several sizes, and prints a table of figures.

Each tool runs in alternation with the others, each run into an empty output folder, and each
run's pages are checked byte for byte against the pages the generator computed. The write floor
is timed twice: as a whole process from outside, like pagebuilder, and its write phase alone.
pagebuilder also reads a copy of each site whose entries build no page, which times its reader
(load, walk, release) as a whole process. Pathological shapes (many siblings, words and
attributes) are timed at two sizes to show that their cost grows in proportion. Rebuilds run
into an output folder that already holds the pages: the write floor's, pagebuilder's, and
pagebuilder's with --keep-unchanged. Nothing here
judges a time: the figures are reported, and written to bench/RESULTS.md.

usage: bench/run.py [--sizes 1000,10000,100000] [--runs 5] [--results FILE|none]
                    [--no-shapes]
"""
import argparse
import filecmp
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
sys.path.insert(0, os.path.join(ROOT, "bench"))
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


def site_for(pages):
    folder = os.path.join(BUILD, "sites", str(pages))
    stamp = os.path.join(folder, ".generated")
    source = os.path.getmtime(generate_site.__file__)
    if not os.path.exists(stamp) or os.path.getmtime(stamp) < source:
        shutil.rmtree(folder, ignore_errors=True)
        sh(sys.executable, generate_site.__file__, str(pages), folder)
        open(stamp, "w").close()
    return folder


def measure(command, cwd, env=None):
    """Wall seconds, CPU seconds, peak resident KiB and standard output of `command`, run by
    the small measure program so that the peak memory is the command's alone."""
    result = subprocess.run([os.path.join(BUILD, "bench", "measure")] + command, cwd=cwd, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    report = result.stderr.decode(errors="replace").rstrip().splitlines()
    figures = report[-1].split() if report else []
    if len(figures) != 6 or figures[0] != "measure" or figures[5] != "0":
        sys.exit("%s failed:\n%s" % (command[0], "\n".join(report)))
    cpu = float(figures[2]) + float(figures[3])
    return float(figures[1]), cpu, int(figures[4]), result.stdout.decode(errors="replace")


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


def tools(site):
    env = dict(os.environ, SOURCE_DATE_EPOCH=generate_site.SOURCE_DATE_EPOCH)
    pagebuilder = os.path.join(BUILD, "src", "pagebuilder")
    inputs = ["template.xml", "header.html"] + PAGE_FILES
    write_floor = [os.path.join(BUILD, "bench", "write_floor"),
                   os.path.join(site, "expected", "out"), os.path.join(site, "out")]
    # name, command, environment, folder to run in, whether it writes the pages, and how the
    # output folder is made ready: empty, or holding the pages already
    return [
        ("write floor", write_floor, None, site, True, fresh_output),
        ("pagebuilder", [pagebuilder], env, site, True, fresh_output),
        ("xsltproc", ["xsltproc", "--nonet", "site.xsl", "site.xml"], None, site, True,
         fresh_output),
        ("read floor", [os.path.join(BUILD, "bench", "read_floor")] + inputs, None, site, False,
         fresh_output),
        ("pagebuilder reading", [pagebuilder], env, reading_site(site), False, fresh_output),
        ("write floor rebuild", write_floor, None, site, True, rebuilt_output),
        ("pagebuilder rebuild", [pagebuilder], env, site, True, rebuilt_output),
        ("pagebuilder rebuild --keep-unchanged", [pagebuilder, "--keep-unchanged"], env, site,
         True, rebuilt_output),
    ]


def bench_size(pages, runs, warmup):
    site = site_for(pages)
    figures = {}
    rounds = ([False] if warmup else []) + [True] * runs
    for counted in rounds:
        for name, command, env, folder, writes, ready in tools(site):
            ready(site)
            kept = "--keep-unchanged" in command
            if kept:
                before = page_times(site)
            wall, cpu, peak, out = measure(command, folder, env)
            if kept and page_times(site) != before:
                sys.exit("%s rewrote pages that were unchanged" % name)
            if name.endswith("floor") or name.endswith("floor rebuild"):
                # A floor also times its own work, without loading what it writes.
                work = float(out.split("seconds ")[1].split()[0])
                if counted:
                    figures.setdefault(name + " phase", []).append((work, 0.0, 0))
            if writes:
                check_pages(site, name)
            if counted:
                figures.setdefault(name, []).append((wall, cpu, peak))
    held = sum(os.path.getsize(os.path.join(site, f)) for f in PAGE_FILES)
    return site, figures, held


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
    return ("%s, %d cores, %.0f GiB, Linux %s, output on %s; %s"
            % (model, os.cpu_count(), memory, platform.release(), kind, xslt))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-warmup", action="store_true")
    parser.add_argument("--results", default=os.path.join(ROOT, "bench", "RESULTS.md"))
    parser.add_argument("--no-shapes", action="store_true")
    args = parser.parse_args()

    need_xsltproc()
    build()
    lines = ["| pages | tool | median wall s | median CPU s | peak MiB | µs per page | ratio |",
             "|---:|---|---:|---:|---:|---:|---|"]
    notes = []
    largest_site = None
    for pages in [int(s) for s in args.sizes.split(",")]:
        site, figures, held = bench_size(pages, args.runs, not args.no_warmup)
        largest_site = site
        walls = {name: [r[0] for r in runs] for name, runs in figures.items()}

        def paired(a, b):
            return median([x / y for x, y in zip(walls[a], walls[b])])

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
                                   % (held / 1e6 / median(walls["pagebuilder reading"]),
                                      held / 1e6 / median(walls["read floor phase"])),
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
        for name in ["write floor", "write floor phase", "pagebuilder", "xsltproc", "read floor",
                     "read floor phase", "pagebuilder reading", "write floor rebuild",
                     "write floor rebuild phase", "pagebuilder rebuild",
                     "pagebuilder rebuild --keep-unchanged"]:
            runs = figures[name]
            wall = median([r[0] for r in runs])
            cpu = median([r[1] for r in runs])
            peak = max(r[2] for r in runs) / 1024
            shown = lambda v, f: f % v if v else ""
            lines.append("| %d | %s | %.3f | %s | %s | %.1f | %s |"
                         % (pages, name, wall, shown(cpu, "%.3f"), shown(peak, "%.1f"),
                            wall / pages * 1e6, ratios[name]))
        pb_peak = max(r[2] for r in figures["pagebuilder"]) * 1024
        xslt_peak = max(r[2] for r in figures["xsltproc"]) * 1024
        notes.append("- %d pages: page files held at once %.1f MiB; pagebuilder's peak memory is "
                     "%.2f× that, and %.2f× xsltproc's."
                     % (pages, held / 2**20, pb_peak / held, pb_peak / xslt_peak))
    speed = reader_speed(largest_site)
    if speed is not None:
        notes.append("- The reader alone (LoadFromText, tree released outside the timing) reads "
                     "the page.xml of the largest site at %.0f MB/s." % speed)
    if not args.no_shapes:
        notes.append("")
        notes.append("| shape | size | median wall s | at 4× the size | growth |")
        notes.append("|---|---:|---:|---:|---:|")
        for name, size, small, large in bench_shapes(args.runs):
            notes.append("| %s | %d | %.3f | %.3f | %.2f× |" % (name, size, small, large, large / small))
    table = "\n".join(lines + [""] + notes)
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
                    "Made by `python3 bench/run.py` on %s, %d runs a tool after a warm-up.\n"
                    "Machine: %s.\n\n"
                    "Wall time is the whole process, for the floors too; a floor's phase is the "
                    "timed work alone. Ratios are medians of paired runs.\n\n%s\n"
                    % (time.strftime("%Y-%m-%d"), args.runs, machine(), table))
            if kept:
                f.write("\n" + kept)

if __name__ == "__main__":
    main()
