#!/usr/bin/env python3
"""Measures pagebuilder-serve; reports, never judges.

  1. The time from an edit's last write to the browser's reload finished: a page open in
     headless Chromium, the include that every page of the site copies edited, and the time
     from the write to the end of the new page's load (its load event, on the same clock), for
     the example site (examples/site) and for a generated site of 10,000 pages.
  2. Requests per second for one small page with 8 clients, each on a connection of its own
     kept open (a process each, so that the clients are not what is measured), against
     pagebuilder-serve and `python3 -m http.server` serving the same folder, in one run.

usage: serve_bench.py PAGEBUILDER_SERVE [--pages 10000] [--edits 5] [--seconds 5]
                      [--clients 8]
It needs Debian's chromium, chromium-driver and python3-selenium, and runs under
/usr/bin/python3, which has them.
"""
import argparse
import http.client
import multiprocessing
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "serve"))
from serving import Served  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def reload_times(program, site, page, include, edits):
    """Seconds from each edit's write of `include` to the end of the reloaded page's load."""
    served = Served(site, "-q", "--port=0")
    profile = tempfile.mkdtemp(prefix="pagebuilder-bench-chromium-")
    driver = browser(profile)
    times = []
    try:
        driver.get("http://127.0.0.1:%d/%s" % (served.port, page))
        original = open(os.path.join(site, include), "rb").read()
        for edit in range(edits):
            driver.execute_script("window.benchMark = %d;" % edit)
            marker = ("<!-- edit %d -->\n" % edit).encode()
            with open(os.path.join(site, include), "wb") as f:
                f.write(original + marker)
            written = time.time()
            end = time.monotonic() + 60
            while True:
                loaded = driver.execute_script(
                    "return window.benchMark === undefined && document.readyState === "
                    "'complete' && performance.timing.loadEventEnd > 0 ? "
                    "performance.timing.loadEventEnd : 0")
                if loaded:
                    break
                if time.monotonic() > end:
                    raise SystemExit("no reload within 60 s")
                time.sleep(0.005)
            times.append(loaded / 1000.0 - written)
            served.wait_for_build()
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        served.stop()
    return times


def client(port, path, seconds, host, results):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    count = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            connection.request("GET", path, headers={"Host": host})
            response = connection.getresponse()
            response.read()
            if response.status != 200:
                raise SystemExit("status %d" % response.status)
            count += 1
            if response.will_close:
                connection.close()
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        except (ConnectionError, http.client.HTTPException):
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    results.put(count)


def requests_per_second(port, path, clients, seconds):
    results = multiprocessing.Queue()
    host = "127.0.0.1:%d" % port
    workers = [multiprocessing.Process(target=client, args=(port, path, seconds, host, results))
               for _ in range(clients)]
    for worker in workers:
        worker.start()
    total = sum(results.get() for _ in workers)
    for worker in workers:
        worker.join()
    return total / seconds


def wait_for_port(port):
    end = time.monotonic() + 20
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise SystemExit("nothing listens on %d" % port)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--edits", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--clients", type=int, default=8)
    args = parser.parse_args()
    os.environ["PAGEBUILDER_SERVE"] = os.path.abspath(args.program)
    import serving
    serving.PROGRAM = os.environ["PAGEBUILDER_SERVE"]
    scratch = tempfile.mkdtemp(prefix="pagebuilder-serve-bench-")
    try:
        example = os.path.join(scratch, "example")
        shutil.copytree(os.path.join(HERE, "..", "examples", "site"), example)
        large = os.path.join(scratch, "large")
        subprocess.run([sys.executable, os.path.join(HERE, "generate_site.py"), str(args.pages),
                        large], check=True, stdout=subprocess.DEVNULL)
        # pagebuilder makes no folders: the pages' folder is made first.
        os.makedirs(os.path.join(large, "out"))
        print("Edit to reload finished (an include of every page edited, %d edits, median "
              "and range, seconds):" % args.edits)
        for name, site, page, include in [
                ("example site", example, "index.html", "header.html"),
                ("%d pages" % args.pages, large, "out/p000000.html", "header.html")]:
            times = reload_times(args.program, site, page, include, args.edits)
            print("  %-14s %.3f  (%.3f to %.3f)" % (name, statistics.median(times), min(times),
                                                     max(times)))
        print("Requests per second for one small page, %d clients, %g s each:" %
              (args.clients, args.seconds))
        served = Served(example, "-q", "--port=0")
        try:
            ours = requests_per_second(served.port, "/visit.html", args.clients, args.seconds)
        finally:
            served.stop()
        port = free_port()
        python = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                                   str(port)], cwd=example, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            wait_for_port(port)
            theirs = requests_per_second(port, "/visit.html", args.clients, args.seconds)
        finally:
            python.terminate()
            python.wait()
        print("  pagebuilder-serve     %8.0f" % ours)
        print("  python3 -m http.server %7.0f" % theirs)
        print("  ratio                 %8.1fx" % (ours / theirs))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
