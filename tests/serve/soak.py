"""A soak of pagebuilder-serve, bounded in count and time: a site of many pages served to
event streams and to clients that fetch pages in a loop while the site is built again and
again. Every response must be whole and of one build: each body is compared with the page
that pagebuilder itself writes for the inputs of that build, and every body a build number
is sent with holds the same inputs. Open files and memory must stay flat.

Run as: PAGEBUILDER_SERVE=... PAGEBUILDER=... python3 soak.py [--pages N] [--streams N]
[--clients N] [--rebuilds N]"""

import argparse
import http.client
import os
import random
import re
import selectors
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serving import BUILDER, EventStream, Folder, Served, TEMPLATE, wait_until, write  # noqa: E402

TAG = re.compile(rb'<script src="/\.pagebuilder/reload\.js" data-build="(\d+)" '
                 rb'data-files="[^"]*"></script>')
REV = re.compile(rb"<p>rev (\d+)</p>")

# The soak gives up past this, whatever is left.
BOUND_SECONDS = 240


def make_site(site, pages):
    os.makedirs(site)
    write(site, "template.xml", TEMPLATE)
    entries = "".join(
        '  <page output="p%d.html" title="Page %d">\n    <include value="rev.inc" />\n'
        '    <text value="page %d of the soak" />\n    <include value="rev.inc" />\n  </page>\n'
        % (i, i, i) for i in range(pages))
    write(site, "page.xml", "<pages>\n%s</pages>\n" % entries)
    write(site, "rev.inc", "<p>rev 0</p>\n")


class Expected:
    """The pages that pagebuilder writes for each rev, built once a rev is first met."""

    def __init__(self, site, scratch):
        self.site = site
        self.scratch = scratch
        self.pages = {}
        self.lock = threading.Lock()

    def page(self, rev, name):
        with self.lock:
            if rev not in self.pages:
                folder = os.path.join(self.scratch, "rev%d" % rev)
                os.makedirs(folder)
                for source in ("template.xml", "page.xml"):
                    shutil.copy(os.path.join(self.site, source), folder)
                write(folder, "rev.inc", "<p>rev %d</p>\n" % rev)
                subprocess.run([BUILDER, "-q"], cwd=folder, check=True,
                               stdout=subprocess.DEVNULL)
                self.pages[rev] = folder
            folder = self.pages[rev]
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.responses = 0
        self.errors = []
        self.faults = []
        self.build_revs = {}

    def fault(self, text):
        with self.lock:
            self.faults.append(text)


def fetch_loop(port, pages, expected, tally, stop):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    while not stop.is_set():
        name = "p%d.html" % random.randrange(pages)
        try:
            connection.request("GET", "/" + name)
            response = connection.getresponse()
            body = response.read()
            build = response.getheader("X-Pagebuilder-Build")
        except Exception as error:  # noqa: BLE001 - every failure is counted
            with tally.lock:
                tally.errors.append(repr(error))
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            continue
        if response.status != 200:
            tally.fault("%s: status %d" % (name, response.status))
            continue
        match = TAG.search(body)
        if not match or match.group(1).decode() != build:
            tally.fault("%s: the script's build is not the header's" % name)
            continue
        page = TAG.sub(b"", body, count=1)
        revs = REV.findall(page)
        if len(revs) != 2 or revs[0] != revs[1]:
            tally.fault("%s: a half or mixed page (revs %r)" % (name, revs))
            continue
        rev = int(revs[0])
        if page != expected.page(rev, name):
            tally.fault("%s: not the page pagebuilder writes for rev %d" % (name, rev))
            continue
        with tally.lock:
            tally.responses += 1
            seen = tally.build_revs.setdefault(build, rev)
        if seen != rev:
            tally.fault("build %s sent both rev %d and rev %d" % (build, seen, rev))
    connection.close()


def drain_streams(streams, counts, stop):
    selector = selectors.DefaultSelector()
    for index, stream in enumerate(streams):
        stream.socket.setblocking(False)
        selector.register(stream.socket, selectors.EVENT_READ, index)
    while not stop.is_set():
        for key, _ in selector.select(timeout=0.2):
            try:
                data = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            counts[key.data] += data.count(b"event: build\n")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pages", type=int, default=2000)
    parser.add_argument("--streams", type=int, default=100)
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--rebuilds", type=int, default=50)
    args = parser.parse_args()
    started = time.monotonic()
    with Folder() as folder:
        site = os.path.join(folder, "site")
        make_site(site, args.pages)
        scratch = os.path.join(folder, "expected")
        os.makedirs(scratch)
        expected = Expected(site, scratch)
        # Under AddressSanitizer, memory released waits in a quarantine of 256 MiB before it is
        # used again, which the check that memory stays flat would take for memory kept; the
        # server's poll of its connections releases a little at every turn. Without the
        # sanitizer no one reads the variable.
        served = Served(site, "-q", "--port=0", env={
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"})
        streams = [EventStream(served.port) for _ in range(args.streams)]
        with_streams = served.open_count()
        counts = [0] * len(streams)
        tally = Tally()
        stop = threading.Event()
        threads = [threading.Thread(target=drain_streams, args=(streams, counts, stop))]
        threads += [threading.Thread(target=fetch_loop,
                                     args=(served.port, args.pages, expected, tally, stop))
                    for _ in range(args.clients)]
        for thread in threads:
            thread.start()
        flat_from = None
        rebuilt = 0
        for rev in range(1, args.rebuilds + 1):
            if time.monotonic() - started > BOUND_SECONDS:
                print("soak: stopped at its bound of %d s after %d rebuilds" %
                      (BOUND_SECONDS, rev - 1))
                break
            write(site, "rev.inc", "<p>rev %d</p>\n" % rev)
            served.wait_for_build()
            rebuilt = rev
            if rev == min(5, args.rebuilds) or flat_from is None:
                flat_from = (served.open_count(), served.memory_kib())
        # The last build's pages, fetched a while longer.
        time.sleep(0.5)
        flat_to = (served.open_count(), served.memory_kib())
        stop.set()
        for thread in threads:
            thread.join()
        # Once the clients are gone, the server holds what it held before they came.
        try:
            wait_until(lambda: served.open_count() == with_streams, timeout=15)
        except AssertionError:
            pass
        after_clients = served.open_count()
        # Idle with every stream open: what the server takes in CPU time.
        ticks = cpu_ticks(served.process.pid)
        time.sleep(3)
        idle_ticks = cpu_ticks(served.process.pid) - ticks
        for stream in streams:
            stream.close()
        status = served.stop()
    failures = []
    print("soak: %d pages, %d streams, %d clients, %d rebuilds in %.1f s" %
          (args.pages, args.streams, args.clients, rebuilt, time.monotonic() - started))
    print("soak: %d responses checked whole and of one build, %d builds sent them" %
          (tally.responses, len(tally.build_revs)))
    print("soak: open files and threads %r then %r; memory %d KiB then %d KiB" %
          (flat_from[0], flat_to[0], flat_from[1], flat_to[1]))
    print("soak: idle for 3 s with %d streams open: %d ticks of CPU" % (args.streams, idle_ticks))
    print("soak: events of builds heard by the streams: from %d to %d" % (min(counts), max(counts)))
    if tally.errors:
        failures.append("%d requests failed, the first: %s" % (len(tally.errors), tally.errors[0]))
    if tally.faults:
        failures.append("%d responses were wrong, the first: %s" % (len(tally.faults),
                                                                   tally.faults[0]))
    if tally.responses == 0:
        failures.append("no response was checked")
    print("soak: open files and threads with the streams alone %r, and once the clients "
          "were gone %r" % (with_streams, after_clients))
    if after_clients != with_streams:
        failures.append("open files or threads grew: %r to %r" % (with_streams, after_clients))
    # Memory may settle by a few pages, and holds the last 64 builds' events for streams that
    # catch up (a few MiB for 2,000 pages); growth with every request or rebuild is a leak.
    if flat_to[1] - flat_from[1] > 8 * 1024:
        failures.append("memory grew by %d KiB" % (flat_to[1] - flat_from[1]))
    if min(counts) < rebuilt:
        failures.append("a stream heard of %d builds of %d" % (min(counts), rebuilt))
    if status != 0:
        failures.append("the server ended with status %d" % status)
    for failure in failures:
        print("soak FAILED: " + failure)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
