#!/usr/bin/env python3
"""Measures what `pagebuilder --watch` costs while it waits, and how soon it sees a change.

For each site shape (a small site, and one of 10,000 distinct includes), it starts the watch in
a fresh folder, waits for its first build, reads the CPU time the process has taken from
/proc/PID/stat, lets it wait for the given time, and reads it again; then it edits one input
and times how long the page takes to change. It prints the figures and judges none of them, and
tells on standard error what it is doing as it goes, as a run takes minutes. Linux only, for
/proc.

Usage: bench/watch_idle.py PAGEBUILDER [--seconds 60] [--includes 10000]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields, counted from the state as the 3rd.
    return (int(fields[11]) + int(fields[12])) / TICKS


def make_site(folder, includes):
    with open(os.path.join(folder, "template.xml"), "w") as out:
        out.write('<t><page><dosubs /></page></t>\n')
    os.mkdir(os.path.join(folder, "parts"))
    pages = max(1, includes // 100)
    with open(os.path.join(folder, "page.xml"), "w") as out:
        out.write("<pages>\n")
        number = 0
        for page in range(pages):
            out.write(f'<page output="p{page}.html">')
            for _ in range(max(1, includes // pages)):
                out.write(f'<include value="parts/i{number}.html" />')
                number += 1
            out.write("</page>\n")
        out.write("</pages>\n")
    for i in range(number):
        with open(os.path.join(folder, "parts", f"i{i}.html"), "w") as out:
            out.write(f"<p>{i}</p>\n")
    return number


def progress(text):
    print(text, file=sys.stderr, flush=True)


def wait_for(path, text, count, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        with open(path) as console:
            if console.read().count(text) >= count:
                return True
        time.sleep(0.01)
    return False


def measure(name, program, includes, seconds):
    folder = tempfile.mkdtemp(prefix="pagebuilder-watch-idle-")
    try:
        progress(f"{name}: making the site")
        made = make_site(folder, includes)
        console_path = os.path.join(folder, "console")
        with open(console_path, "w") as console:
            watch = subprocess.Popen([program, "--watch", "-q"], cwd=folder, stdout=console,
                                     stderr=subprocess.STDOUT)
        try:
            progress(f"{name}: the first build")
            # Quiet, a build tells only its problems, and that it watches once it ends.
            if not wait_for(console_path, "Watching ", 1, 600):
                progress(f"{name}: the first build did not end within 600 s")
            time.sleep(1)
            before = cpu_seconds(watch.pid)
            waited = 0.0
            while waited < seconds:
                step = min(10.0, seconds - waited)
                time.sleep(step)
                waited += step
                progress(f"{name}: idle for {waited:.0f} of {seconds:.0f} s")
            idle = cpu_seconds(watch.pid) - before
            progress(f"{name}: an include edited, waiting for its page to change")
            # The time the page takes to change tells when the edit was seen and built.
            page = os.path.join(folder, "p0.html")
            with open(page) as old:
                was = old.read()
            edited = time.monotonic()
            with open(os.path.join(folder, "parts", "i0.html"), "w") as out:
                out.write("<p>edited</p>\n")
            seen = None
            while time.monotonic() < edited + 30:
                with open(page) as new:
                    if new.read() != was:
                        seen = time.monotonic() - edited
                        break
                time.sleep(0.001)
        finally:
            watch.send_signal(signal.SIGINT)
            status = watch.wait(timeout=60)
        return made, idle, seen, status
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pagebuilder")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--includes", type=int, default=10000)
    args = parser.parse_args()
    program = os.path.abspath(args.pagebuilder)
    print(f"{'site':<24} {'idle CPU':>12} {'share':>8} {'page changed after':>20}")
    failed = False
    for name, includes in (("small, 3 includes", 3),
                           (f"{args.includes} includes", args.includes)):
        made, idle, seen, status = measure(name, program, includes, args.seconds)
        seen_text = f"{seen * 1000:.0f} ms" if seen is not None else "never"
        print(f"{name:<24} {idle:>10.2f} s {100 * idle / args.seconds:>7.2f}% {seen_text:>20}",
              flush=True)
        # No time is judged; a watch that never saw the edit, or did not end as asked, failed.
        if seen is None or status != 0:
            print(f"  the watch {'never saw the edit' if seen is None else f'ended with {status}'}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
