#!/usr/bin/env python3
"""Counts the empty and partly written pages a reader sees while `pagebuilder --watch` rebuilds.

It makes a site of PAGES pages of about PAGE_BYTES bytes each in a fresh temporary folder, all
of which include one file, starts `pagebuilder --watch -q` there, and once the first build is
written, rewrites that file every INTERVAL seconds, so that every build changes every page. A
loop meanwhile reads every page in turn, each whole (open, read to the end, close), as a server
serving the folder would, and compares each read with the complete versions of the page: a
read that holds no byte is empty, one that is none of the versions partial, and a page not
found missing. It stops after READS reads, then checks that the watch brought every page to the
last version, and prints the counts. It prints its progress every few seconds, judges no
figure, and leaves nothing behind. POSIX systems.

Usage: bench/torn_reads.py PAGEBUILDER [--pages 2000] [--page-bytes 4500] [--interval 0.4]
                           [--reads 1000000]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


def body(version, size):
    """The included file's bytes at `version`: a line that names it, then filler to `size`."""
    head = f"<p>version {version}</p>\n"
    line = f"<p>the text of version {version} of every page, repeated to fill it out</p>\n"
    filler = (line * (size // len(line) + 1))[:max(0, size - len(head) - 1)]
    return (head + filler + "\n").encode()


def page(version, name, size):
    """What the page `name` holds once built with the included file at `version`."""
    return b"[" + name.encode() + b"]" + body(version, size)


def write_body(folder, version, size):
    # Written beside it and renamed, as an editor saves, so that the watch reads it whole.
    path = os.path.join(folder, "body.html")
    with open(path + ".edit", "wb") as out:
        out.write(body(version, size))
    os.replace(path + ".edit", path)


def make_site(folder, pages, size):
    with open(os.path.join(folder, "template.xml"), "w") as out:
        out.write('<t><page><raw value="[" /><paste value="output" /><raw value="]" />'
                  '<dosubs /></page></t>\n')
    with open(os.path.join(folder, "page.xml"), "w") as out:
        out.write("<pages>\n")
        for number in range(pages):
            out.write(f'  <page output="p{number}.html"><include value="body.html" /></page>\n')
        out.write("</pages>\n")
    write_body(folder, 0, size)
    return [f"p{number}.html" for number in range(pages)]


def read_whole(path):
    """The bytes of the file at `path`, or None when there is no such file."""
    try:
        descriptor = os.open(path, os.O_RDONLY)
    except FileNotFoundError:
        return None
    try:
        pieces = []
        while True:
            piece = os.read(descriptor, 1 << 16)
            if not piece:
                return b"".join(pieces)
            pieces.append(piece)
    finally:
        os.close(descriptor)


def wait_until(test, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.01)
    return False


class Editor(threading.Thread):
    """Rewrites the included file every `interval` seconds until told to stop."""

    def __init__(self, folder, size, interval):
        super().__init__(daemon=True)
        self.folder = folder
        self.size = size
        self.interval = interval
        self.version = 0
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.wait(self.interval):
            write_body(self.folder, self.version + 1, self.size)
            self.version += 1


def measure(program, pages, size, interval, reads):
    folder = tempfile.mkdtemp(prefix="pagebuilder-torn-reads-")
    watch = None
    try:
        names = make_site(folder, pages, size)
        paths = [os.path.join(folder, name) for name in names]
        console = open(os.path.join(folder, "console"), "w")
        watch = subprocess.Popen([program, "--watch", "-q"], cwd=folder, stdout=console,
                                 stderr=subprocess.STDOUT)
        console.close()
        first = [page(0, name, size) for name in names]
        if not wait_until(lambda: all(read_whole(p) == w for p, w in zip(paths, first)), 120):
            print("the first build never wrote every page", flush=True)
            return None
        print(f"{pages} pages of {len(first[0])} bytes built; reading while the include "
              f"changes every {interval} s", flush=True)
        editor = Editor(folder, size, interval)
        editor.start()
        counts = {"reads": 0, "empty": 0, "partial": 0, "missing": 0}
        # The pages of each version seen, made once.
        versions = {}
        shown = time.monotonic()
        while counts["reads"] < reads:
            for index, path in enumerate(paths):
                got = read_whole(path)
                counts["reads"] += 1
                if got is None:
                    counts["missing"] += 1
                    continue
                if not got:
                    counts["empty"] += 1
                    continue
                # The version a read names, if its head is whole; the read is complete only
                # when it is all of that version's page.
                version = None
                start = got.find(b"<p>version ")
                if start >= 0:
                    end = got.find(b"</p>", start)
                    if end > start:
                        try:
                            version = int(got[start + 11:end])
                        except ValueError:
                            version = None
                if version is None or version > editor.version + 1:
                    counts["partial"] += 1
                    continue
                if version not in versions:
                    versions[version] = body(version, size)
                if got != b"[" + names[index].encode() + b"]" + versions[version]:
                    counts["partial"] += 1
            now = time.monotonic()
            if now - shown >= 5:
                shown = now
                print(f"  {counts['reads']:>9} reads, {editor.version} edits: "
                      f"{counts['empty']} empty, {counts['partial']} partial, "
                      f"{counts['missing']} missing", flush=True)
        editor.stopping.set()
        editor.join()
        last = [page(editor.version, name, size) for name in names]
        caught_up = wait_until(lambda: all(read_whole(p) == w for p, w in zip(paths, last)), 60)
        counts["edits"] = editor.version
        counts["caught up"] = caught_up
        return counts
    finally:
        if watch is not None:
            watch.send_signal(signal.SIGINT)
            try:
                watch.wait(timeout=60)
            except subprocess.TimeoutExpired:
                watch.kill()
                watch.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pagebuilder")
    parser.add_argument("--pages", type=int, default=2000)
    parser.add_argument("--page-bytes", type=int, default=4500)
    parser.add_argument("--interval", type=float, default=0.4)
    parser.add_argument("--reads", type=int, default=1000000)
    args = parser.parse_args()
    program = os.path.abspath(args.pagebuilder)
    counts = measure(program, args.pages, args.page_bytes, args.interval, args.reads)
    if counts is None:
        return 1
    print(f"{counts['reads']} reads during {counts['edits']} edits: {counts['empty']} empty, "
          f"{counts['partial']} partial, {counts['missing']} missing", flush=True)
    # No count is judged; a watch that did not bring the pages to the last edit failed.
    if not counts["caught up"]:
        print("  the watch did not bring every page to the last edit")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
