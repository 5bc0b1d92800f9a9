#!/usr/bin/env python3
"""Times rebuilds after small edits against a build into an empty folder, on the heavy site.

Each row is a build of a folder that a build with --keep-unchanged left as it is (its pages,
and whatever it remembers), after one edit, timed as a whole process and paired with a build
of the same site into an empty folder in the same round:

  nothing changed      the build run again in a new process, nothing edited
  one include          an include that one page alone reads, changed
  one entry            one page's entry in page.xml changed (a value its page shows)
  template.xml         the page template changed, so that every page is built again and
                       written anew
  watch, one include   under --watch, and again with -q: the same include changed, timed from
                       the quiet point (the edit, and the watch's quiet time after it) to the
                       page's file holding the change

Each edit goes back and forth between two forms, so that every run of a row meets the folder
as the run before left it, with one change. Beside the rows, in the same rounds: the write
floor into an empty folder on one thread and on several (--floor-threads), and pagebuilder on a
copy of the site whose entries build no page (run.py's "markup read in a fresh process"),
given in MB/s of page files. Peak memory is the most a run held resident, against the page
files held at once: the bytes of page.xml, more/part1.xml and more/part2.xml, whose trees are
all alive at the end of the walk (part1 is brought in from page.xml, part2 from part1).

Every row's pages are checked byte for byte at the end. Rounds alternate in direction, the
first a warm-up; the medians are of the counted rounds, ratios the medians of the paired
ratios. --jobs adds each row with `-j N`; --baseline times the rows for a second program too,
in the same rounds (as "today's" figures for a later program). --profile runs `perf stat` and
`strace -c -f` on the nothing-changed row after the rounds. Nothing here judges a time, and
nothing in the checkout changes: the sites and folders live in build-bench/.

usage: bench/rebuild.py [--sizes 10000,100000] [--runs 5] [--program PATH] [--baseline PATH]
                        [--jobs 1] [--floor-threads 4] [--no-watch] [--profile]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_site  # noqa: E402
import run  # noqa: E402

SHAPE = "heavy"
# The watch builds once nothing has changed for this long (QuietMilliseconds in the watch).
QUIET_SECONDS = 0.100
# The include that one page reads, in the two forms its edit goes between (as many bytes).
ONE_INCLUDE = "one.html"
ONE_FORMS = (b"<p>one page's own part, first form</p>\n", b"<p>one page's own part, other form</p>\n")
# What the entry edit and the template edit change, and to what.
ENTRY_FROM, ENTRY_TO = b' description="', b' description="edited '
PAGE_FROM, PAGE_TO = '<meta name="description" content="', '<meta name="description" content="edited '
TEMPLATE_FROM, TEMPLATE_TO = "\u2013 Field Notes</title>", "\u2013 Field notes</title>"


def say(text):
    print(text, file=sys.stderr, flush=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class Site:
    """The generated site, with one page given an include of its own: the first page of
    more/part1.xml, a quarter into the site."""

    def __init__(self, pages, root):
        self.pages = pages
        self.generated = run.site_for(SHAPE, pages)
        self.root = root
        self.one_page = "p%06d.html" % (pages // 4)
        part1 = read(os.path.join(self.generated, "more", "part1.xml"))
        marker = b'<include value="header.html" />'
        at = part1.index(marker) + len(marker)
        # The further page files, which no edit touches, are shared by the rows' folders.
        self.sources = os.path.join(root, "sources")
        os.makedirs(self.sources, exist_ok=True)
        write(os.path.join(self.sources, "part1.xml"),
              part1[:at] + b'\n    <include value="%s" />' % ONE_INCLUDE.encode() + part1[at:])
        shutil.copyfile(os.path.join(self.generated, "more", "part2.xml"),
                        os.path.join(self.sources, "part2.xml"))
        self.header = read(os.path.join(self.generated, "header.html"))
        self.entry_page = "p%06d.html" % 0
        if read(os.path.join(self.generated, "page.xml")).find(ENTRY_FROM) < 0:
            sys.exit("page.xml holds no description to edit")
        self.held = sum(os.path.getsize(os.path.join(self.generated, f)) for f in run.PAGE_FILES)

    def folder(self, name):
        """A folder of its own for a row: the site's sources, the include made, no pages. The
        files an edit may change are its own; the further page files are links to the shared
        ones, which are never written."""
        folder = os.path.join(self.root, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "more"))
        os.mkdir(os.path.join(folder, "out"))
        for name in ("template.xml", "header.html", "page.xml"):
            shutil.copyfile(os.path.join(self.generated, name), os.path.join(folder, name))
        for name in ("part1.xml", "part2.xml"):
            try:
                os.link(os.path.join(self.sources, name), os.path.join(folder, "more", name))
            except OSError:
                shutil.copyfile(os.path.join(self.sources, name), os.path.join(folder, "more", name))
        write(os.path.join(folder, ONE_INCLUDE), ONE_FORMS[0])
        return folder

    def expected(self, name, form):
        """The bytes the page `name` must hold, with the edits as `form` tells them."""
        text = read(os.path.join(self.generated, "expected", "out", name))
        if name == self.one_page:
            text = text.replace(self.header, self.header + ONE_FORMS[form.get("one", 0)], 1)
        if form.get("entry") and name == self.entry_page:
            text = text.replace(PAGE_FROM.encode(), PAGE_TO.encode(), 1)
        if form.get("template"):
            text = text.replace(TEMPLATE_FROM.encode(), TEMPLATE_TO.encode(), 1)
        return text

    def check(self, folder, form, what):
        out = os.path.join(folder, "out")
        names = sorted(os.listdir(os.path.join(self.generated, "expected", "out")))
        if sorted(os.listdir(out)) != names:
            sys.exit("%s left other files than expected in %s" % (what, out))
        for name in names:
            if read(os.path.join(out, name)) != self.expected(name, form):
                sys.exit("%s left %s otherwise than expected" % (what, os.path.join(out, name)))


def toggle(path, a, b):
    """Turns the first `a` in the file into `b`, or that `b` back into `a`; gives whether `b`
    now stands."""
    data = read(path)
    at_b = data.find(b)
    # Where `a` is the start of `b`, `b` stands only where `a` first does.
    if at_b >= 0 and (not b.startswith(a) or data.find(a) == at_b):
        write(path, data[:at_b] + a + data[at_b + len(b):])
        return False
    write(path, data.replace(a, b, 1))
    return True


class Folder:
    """A row's folder and the form its edits are in, shared by the rows that time the same
    edit with other -j: each run meets the folder as the run before left it."""

    def __init__(self, path, kind):
        self.path = path
        self.kind = kind
        self.form = {}

    def edit(self):
        if self.kind == "one":
            form = 1 - self.form.get("one", 0)
            write(os.path.join(self.path, ONE_INCLUDE), ONE_FORMS[form])
            self.form["one"] = form
        elif self.kind == "entry":
            self.form["entry"] = toggle(os.path.join(self.path, "page.xml"), ENTRY_FROM, ENTRY_TO)
        elif self.kind == "template":
            self.form["template"] = toggle(os.path.join(self.path, "template.xml"),
                                           TEMPLATE_FROM.encode(), TEMPLATE_TO.encode())
        elif self.kind == "empty":
            run.fresh_output(self.path)


class Row:
    """A timed run as a round makes it: a name, its command, its folder, made ready before it
    (untimed), and its figures."""

    def __init__(self, name, command, folder, env=None):
        self.name = name
        self.command = command
        self.folder = folder
        self.env = env
        self.walls = []
        self.peaks = []
        # The build into an empty folder that each run is paired with, when not the main one.
        self.paired = None

    def timed(self):
        self.folder.edit()
        subprocess.run(["sync"], check=True)
        wall, _, _, peak, _ = run.measure(self.command, self.folder.path, self.env)
        self.walls.append(wall)
        self.peaks.append(peak)
        return wall


class Watch:
    """A running `pagebuilder --watch` in a folder, whose include is edited at each run and
    timed from the quiet point to the page's file holding the edit."""

    def __init__(self, name, command, folder, page, env):
        self.name = name
        self.folder = folder
        self.quiet = "-q" in command
        self.console = tempfile.NamedTemporaryFile(prefix="pagebuilder-watch-", delete=False)
        self.process = subprocess.Popen(command, cwd=folder.path, env=env, stdout=self.console,
                                        stderr=subprocess.STDOUT)
        self.builds = 0
        self.walls = []
        self.peaks = []
        self.paired = []
        self.page = os.path.join(folder.path, "out", page)
        self.settle()

    def cpu(self):
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def settle(self):
        """Waits for the build under way to end: for its last line, or, quiet, for the page
        and then the CPU time standing still for a fifth of a second."""
        self.builds += 1
        end = time.monotonic() + 3600
        if not self.quiet:
            while time.monotonic() < end:
                if read(self.console.name).count(b"Pages Written... Done!\n") >= self.builds:
                    return
                if self.process.poll() is not None:
                    sys.exit("the watch ended:\n" + read(self.console.name).decode(errors="replace"))
                time.sleep(0.005)
            sys.exit("the watch never ended its build")
        while not os.path.exists(self.page) and time.monotonic() < end:
            time.sleep(0.01)
        still, last = 0, self.cpu()
        while still < 4 and time.monotonic() < end:
            time.sleep(0.05)
            now = self.cpu()
            still = still + 1 if now == last else 0
            last = now

    def timed(self):
        was = read(self.page)
        edited = time.monotonic()
        self.folder.edit()
        seen = None
        while time.monotonic() < edited + 3600:
            if read(self.page) != was:
                seen = time.monotonic()
                break
            time.sleep(0.0005)
        if seen is None:
            sys.exit("the watch never wrote the edit")
        self.settle()
        wall = max(seen - edited - QUIET_SECONDS, 0.0)
        self.walls.append(wall)
        return wall

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        status = self.process.wait(timeout=600)
        os.unlink(self.console.name)
        if status != 0:
            sys.exit("the watch ended with status %d" % status)


def rounds(pages, rows, runs):
    """Times `rows` in alternation, a warm-up round first, turning the order round every other
    round; each row keeps the counted runs' figures."""
    for number in range(runs + 1):
        order = rows if number % 2 == 0 else list(reversed(rows))
        for row in order:
            wall = row.timed()
            say("  %s %d, round %d of %d%s: %s %.3f s"
                % (SHAPE, pages, number, runs, " (warm-up)" if number == 0 else "", row.name, wall))
            if number == 0:
                row.walls.pop()
                if row.peaks:
                    row.peaks.pop()


def suffixed(title, jobs, suffix):
    return title + ((" " + " ".join(jobs)) if jobs else "") + suffix


def bench_size(pages, options):
    root = os.path.join(run.BUILD, "rebuild", SHAPE, str(pages))
    site = Site(pages, root)
    env = dict(os.environ, SOURCE_DATE_EPOCH=generate_site.SOURCE_DATE_EPOCH)
    programs = [("", options.program)] + ([(" (baseline)", options.baseline)] if options.baseline else [])
    jobs = [[]] + [["-j", str(n)] for n in options.jobs]

    empty = Folder(site.folder("empty"), "empty")
    reference = Row("build into an empty folder", [options.program], empty, env)
    rows = [reference]
    floor = Folder(site.folder("floor"), "empty")
    floor_command = [os.path.join(run.BUILD, "bench", "write_floor"),
                     os.path.join(site.generated, "expected", "out"), os.path.join(floor.path, "out")]
    rows.append(Row("write floor", floor_command, floor))
    for t in options.floor_threads:
        rows.append(Row("write floor %d threads" % t, floor_command + [str(t)], floor))
    rows.append(Row("markup read in a fresh process", [options.program],
                    Folder(run.reading_site(site.generated), "nothing"), env))
    checked = []
    kinds = [("nothing", "nothing changed"), ("one", "one include"), ("entry", "one entry"),
             ("template", "template.xml")]
    for suffix, program in programs:
        for kind, title in kinds:
            folder = Folder(site.folder(kind + suffix.replace(" ", "-").replace("(", "").replace(")", "")),
                            kind)
            checked.append(folder)
            # Left as a build with --keep-unchanged leaves it, untimed.
            say("  %s %d: a first build of %s%s" % (SHAPE, pages, title, suffix))
            subprocess.run([program, "--keep-unchanged"], cwd=folder.path, env=env,
                           stdout=subprocess.DEVNULL, check=True)
            for j in jobs:
                rows.append(Row(suffixed(title, j, suffix), [program, "--keep-unchanged"] + j,
                                folder, env))
    rounds(pages, rows, options.runs)
    for folder in checked:
        site.check(folder.path, folder.form, "the rows of " + folder.kind)
    watches = []
    if options.watch:
        for suffix, program in programs:
            folder = Folder(site.folder("watch" + suffix.replace(" ", "-").replace("(", "").replace(")", "")),
                            "one")
            for j in jobs:
                for quiet in ([], ["-q"]):
                    name = suffixed("watch, one include" + (" -q" if quiet else ""), j, suffix)
                    say("  %s %d: starting %s" % (SHAPE, pages, name))
                    watch = Watch(name, [program, "--watch"] + quiet + j, folder, site.one_page, env)
                    beside = Row("build into an empty folder", [options.program], empty, env)
                    try:
                        rounds(pages, [beside, watch], options.runs)
                    finally:
                        watch.stop()
                    watch.paired = beside.walls
                    watches.append(watch)
            site.check(folder.path, folder.form, "the watch")
    site.check(empty.path, {}, "the build into an empty folder")
    profile = profiles([row for row in rows if row.name.startswith("nothing changed")], env) \
        if options.profile else []
    return site, rows + watches, profile


def profiles(rows, env):
    """perf stat and strace -c of `rows`, on their folders as the rounds left them."""
    out = []
    events = "task-clock,context-switches,cpu-migrations,page-faults,instructions,cycles"
    for row in rows:
        for tool in (["perf", "stat", "-e", events], ["strace", "-c", "-f"]):
            if not shutil.which(tool[0]):
                out.append("%s: %s is not installed" % (row.name, tool[0]))
                continue
            say("  profiling %s with %s" % (row.name, tool[0]))
            subprocess.run(["sync"], check=True)
            result = subprocess.run(tool + row.command, cwd=row.folder.path, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            out.append("%s, %s:\n%s" % (row.name, " ".join(tool),
                                        result.stderr.decode(errors="replace").strip()))
    return out


def paired(a, b):
    return statistics.median([x / y for x, y in zip(a, b)])


def report(pages, site, rows):
    reference = rows[0].walls
    by_name = {row.name: row for row in rows}
    lines = ["| heavy site, %d pages | median s | paired ratio to a build into an empty folder "
             "| beside it | peak MiB | peak / page files held |" % pages,
             "|---|---:|---:|---|---:|---:|"]
    for row in rows:
        walls = row.walls
        ratio = paired(walls, row.paired if row.paired is not None else reference)
        others = []
        if row.name == "markup read in a fresh process":
            others.append("%.0f MB/s of page files" % (site.held / 1e6 / statistics.median(walls)))
        if row.name + " (baseline)" in by_name:
            others.append("%.2f× the baseline's" % paired(walls, by_name[row.name + " (baseline)"].walls))
        if " -j " in row.name:
            count = row.name.split(" -j ")[1].split()[0]
            default = by_name.get(row.name.replace(" -j " + count, "", 1))
            if default is not None:
                others.append("%.2f× with the default -j" % paired(walls, default.walls))
        peak = max(row.peaks) if row.peaks else None
        lines.append("| %s | %.3f | %.3f× | %s | %s | %s |" % (
            row.name, statistics.median(walls), ratio, ", ".join(others),
            "%.1f" % (peak / 1024) if peak else "", "%.2f" % (peak * 1024 / site.held) if peak else ""))
    lines.append("")
    lines.append("Page files held at once: %.1f MiB (page.xml, more/part1.xml and more/part2.xml, "
                 "whose trees are all alive at the end of the walk)." % (site.held / 2**20))
    return lines


def machine():
    try:
        return run.machine()
    except OSError:
        return "(machine unknown)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="10000,100000")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--program", help="the pagebuilder to time (default: build-bench's)")
    parser.add_argument("--baseline", help="a second pagebuilder, timed in the same rounds")
    parser.add_argument("--jobs", default="1", help="job counts N to time each row with, as -j N")
    parser.add_argument("--floor-threads", default="4",
                        help="thread counts for the threaded write floor")
    parser.add_argument("--no-watch", dest="watch", action="store_false")
    parser.add_argument("--profile", action="store_true",
                        help="perf stat and strace -c of the nothing-changed rows")
    args = parser.parse_args()
    if args.runs < 5:
        say("note: fewer than 5 runs a row")
    args.jobs = run.counts(args.jobs)
    args.floor_threads = [t for t in run.counts(args.floor_threads) if t > 1]
    run.build()
    args.program = os.path.abspath(args.program or run.pagebuilder_command([])[0])
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)
    output = ["Made by `python3 bench/rebuild.py %s` on %s, %d runs a row after a warm-up, on %s"
              % (" ".join(sys.argv[1:]), time.strftime("%Y-%m-%d"), args.runs, machine()),
              ""]
    for pages in run.counts(args.sizes):
        site, rows, profile = bench_size(pages, args)
        output += report(pages, site, rows) + [""]
        for text in profile:
            output += ["```", text, "```", ""]
        print("\n".join(output), flush=True)
        output = []


if __name__ == "__main__":
    main()
