"""pagebuilder-serve end to end over loopback: what it serves and refuses, the hosts it
answers, its ports, its event stream, the wait for a build, slow and broken clients, and its
end. Run as: PAGEBUILDER_SERVE=... PAGEBUILDER=... python3 http_test.py [TestCase...]"""

import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serving import (BUILDER, LISTENING, TIMEOUT, EventStream, Folder, Served, free_port,  # noqa: E402
                     page_entry, read, small_site, still_open_by_server, tcp_sockets, wait_until,
                     write, TEMPLATE)

TAG = re.compile(rb'<script src="/\.pagebuilder/reload\.js" data-build="(\d+)" '
                 rb'data-files="([^"]*)"></script>')


def without_tag(body):
    return TAG.sub(b"", body, count=1)


class SiteTest(unittest.TestCase):
    """A test with the small site served, fresh for each test."""

    args = ("-q",)
    # More of the server's environment for some of the tests, by their names.
    server_env = {}

    def setUp(self):
        self.folder_context = Folder()
        self.folder = self.folder_context.__enter__()
        self.site = small_site(self.folder)
        self.served = Served(self.site, "--port=0", *self.args,
                             env=self.server_env.get(self._testMethodName))

    def tearDown(self):
        status = self.served.stop()
        self.folder_context.__exit__(None, None, None)
        self.assertEqual(status, 0)


class Paths(SiteTest):
    args = ("-q", "--prune")

    def test_each_path_and_method_gets_its_status(self):
        overlong = "/" + "a" * 5000
        cases = [
            ("GET", "/", 200, b"welcome"),
            ("GET", "/index.html", 200, b"home text"),
            ("GET", "/about", 200, b"about text"),
            ("GET", "/about.html", 200, b"about text"),
            ("GET", "/blog/", 200, b"posts"),
            ("GET", "/blog/first", 200, b"first post"),
            ("GET", "/blog/index.html", 200, b"posts"),
            ("GET", "/style.css", 200, b"color: black"),
            ("GET", "/notes.txt", 200, b"plain notes"),
            ("GET", "/index.html?x=1", 200, b"welcome"),
            ("GET", "/blog", 302, None),
            ("GET", "/empty/", 404, None),
            ("GET", "/empty", 302, None),
            ("GET", "/missing.html", 404, None),
            ("GET", "/about.html/", 404, None),
            # The sources of the site, and the names that are never served.
            ("GET", "/template.xml", 404, None),
            ("GET", "/page.xml", 404, None),
            ("GET", "/more.xml", 404, None),
            ("GET", "/.pagebuilder-pages", 404, None),
            ("GET", "/.git/config", 404, None),
            ("GET", "/%2egit/config", 404, None),
            ("GET", "/.pagebuilder/", 404, None),
            ("GET", "/.pagebuilder/anything", 404, None),
            # Every spelling of a way out of the folder.
            ("GET", "/../secret.txt", 404, None),
            ("GET", "/blog/../../secret.txt", 404, None),
            ("GET", "/%2e%2e/secret.txt", 404, None),
            ("GET", "/%2E./secret.txt", 404, None),
            ("GET", "/.%2E/secret.txt", 404, None),
            ("GET", "/blog%2f..%2f..%2fsecret.txt", 404, None),
            ("GET", "/..%5csecret.txt", 404, None),
            ("GET", "/..\\secret.txt", 404, None),
            ("GET", "/index.html%00.txt", 404, None),
            ("GET", "//etc/passwd", 404, None),
            ("GET", "/%2fetc/passwd", 404, None),
            ("GET", "/link-out.txt", 404, None),
            ("GET", overlong, 404, None),
            ("GET", "/bad%zz", 404, None),
            # The server's own.
            ("GET", "/.pagebuilder/reload.js", 200, b"EventSource"),
            ("GET", "/.pagebuilder/worker.js", 200, b"onconnect"),
            # GET and HEAD alone.
            ("HEAD", "/", 200, b""),
            ("POST", "/", 405, None),
            ("PUT", "/index.html", 405, None),
            ("DELETE", "/index.html", 405, None),
            ("OPTIONS", "/", 405, None),
            ("PATCH", "/", 405, None),
        ]
        for method, path, status, part in cases:
            with self.subTest(method=method, path=path[:60]):
                got, headers, body = self.served.request(method, path)
                self.assertEqual(got, status, body[:200])
                if part is not None:
                    self.assertIn(part, body)
                # Nothing from outside the folder, nor of its sources, is ever told.
                self.assertNotIn(b"SECRET", body)
                self.assertNotIn(b"<templates>", body)
                self.assertEqual(headers.get("cache-control"), "no-store")
                self.assertEqual(headers.get("x-content-type-options"), "nosniff")
                self.assertRegex(headers.get("x-pagebuilder-build", ""), r"^\d+$")
                self.assertNotIn("access-control-allow-origin", headers)
                if status == 405:
                    self.assertEqual(headers.get("allow"), "GET, HEAD")
                if status == 302:
                    self.assertEqual(headers.get("location"), path + "/")

    def test_sources_stay_unserved_when_every_entry_is_taken_from_the_record(self):
        # A second server on the same folder takes every entry from the record the first left,
        # and reads no markup file again: its sources are still no part of the site.
        self.assertEqual(self.served.stop(), 0)
        self.served = Served(self.site, "--port=0", *self.args,
                             env={"PAGEBUILDER_TELL_TAKEN": "1"})
        wait_until(lambda: any("entries taken" in line for line in self.served.errors),
                   what=lambda: "the line of entries taken (told %r)" % self.served.errors)
        self.assertIn("pagebuilder: 4 of 4 entries taken from the record", self.served.errors)
        for path, status in [("/template.xml", 404), ("/page.xml", 404), ("/more.xml", 404),
                             ("/.pagebuilder-record", 404), ("/blog/first", 200)]:
            with self.subTest(path=path):
                self.assertEqual(self.served.get(path)[0], status)

    def test_head_tells_what_get_would(self):
        _, get_headers, body = self.served.get("/index.html")
        status, head_headers, head_body = self.served.request("HEAD", "/index.html")
        self.assertEqual(status, 200)
        self.assertEqual(head_body, b"")
        self.assertEqual(head_headers["content-length"], str(len(body)))
        self.assertEqual(head_headers["content-type"], get_headers["content-type"])

    def test_types_by_name(self):
        write(self.site, "pic.png", b"\x89PNG....")
        write(self.site, "tool.exe", b"MZ....")
        write(self.site, "app.mjs", "export {};\n")
        for path, wanted in [("/index.html", "text/html; charset=utf-8"),
                             ("/style.css", "text/css; charset=utf-8"),
                             ("/app.mjs", "text/javascript; charset=utf-8"),
                             ("/pic.png", "image/png"),
                             ("/tool.exe", "application/octet-stream")]:
            with self.subTest(path=path):
                self.assertEqual(self.served.get(path)[1]["content-type"], wanted)

    def test_a_link_inside_the_folder_is_followed(self):
        os.symlink(os.path.join(self.site, "about.html"), os.path.join(self.site, "same.html"))
        status, _, body = self.served.get("/same.html")
        self.assertEqual(status, 200)
        self.assertIn(b"about text", body)
        # A link to the build's own sources is one of them.
        os.symlink(os.path.join(self.site, "page.xml"), os.path.join(self.site, "pages.txt"))
        self.assertEqual(self.served.get("/pages.txt")[0], 404)


class Pages(SiteTest):
    def test_the_script_is_only_in_the_bytes_sent(self):
        """The files on disk are those that pagebuilder itself writes, byte for byte; what
        is sent is each with the script's tag before its last </body>."""
        with Folder() as scratch:
            reference = os.path.join(scratch, "site")
            subprocess.run(["cp", "-r", self.site, reference], check=True)
            for name in ["index.html", "about.html", "blog/index.html", "blog/first.html"]:
                os.remove(os.path.join(reference, name))
            subprocess.run([BUILDER, "-q"], cwd=reference, check=True,
                           env=dict(os.environ, SOURCE_DATE_EPOCH="1072310400"),
                           stdout=subprocess.DEVNULL)
            for name in ["index.html", "about.html", "blog/index.html", "blog/first.html"]:
                with self.subTest(page=name):
                    on_disk = read(self.site, name)
                    self.assertEqual(on_disk, read(reference, name))
                    status, headers, body = self.served.get("/" + name)
                    self.assertEqual(status, 200)
                    match = TAG.search(body)
                    self.assertIsNotNone(match)
                    self.assertEqual(match.group(1).decode(), headers["x-pagebuilder-build"])
                    self.assertEqual(match.group(2).decode(), "/" + name)
                    self.assertEqual(body.index(match.group(0)), on_disk.rindex(b"</body>"))
                    self.assertEqual(without_tag(body), on_disk)
                    self.assertEqual(read(self.site, name), on_disk)
        # Other files go as they are.
        self.assertEqual(self.served.get("/style.css")[2], read(self.site, "style.css"))

    def test_an_html_file_that_no_build_writes_carries_the_script_too(self):
        write(self.site, "hand.html", "<p>by hand, no body</p>")
        body = self.served.get("/hand.html")[2]
        self.assertTrue(body.startswith(b"<p>by hand, no body</p><script src="))

    def test_the_servers_own_not_found_lists_the_pages(self):
        status, headers, body = self.served.get("/nwe")
        self.assertEqual(status, 404)
        self.assertEqual(headers["content-type"], "text/html; charset=utf-8")
        for page in [b"/index.html", b"/about.html", b"/blog/index.html", b"/blog/first.html"]:
            self.assertIn(b'<a href="' + page + b'">', body)
        match = TAG.search(body)
        self.assertEqual(match.group(2), b"/nwe /nwe.html")
        # A name is shown as text, never as markup.
        body = self.served.get("/%3Cb%3Ebold")[2]
        self.assertIn(b"&lt;b&gt;bold", body)
        self.assertNotIn(b"<b>bold", body)

    def test_the_sites_own_not_found_page_is_sent_with_404(self):
        write(self.site, "404.html", "<html><body><h1>Lost?</h1></body></html>")
        status, _, body = self.served.get("/nowhere/")
        self.assertEqual(status, 404)
        self.assertTrue(body.startswith(b"<html><body><h1>Lost?</h1><script src="))
        self.assertIn(b'data-files="/nowhere/index.html"', body)


class Hosts(unittest.TestCase):
    def serve(self, folder, *args):
        site = small_site(folder)
        return Served(site, "-q", *args)

    def test_a_loopback_server_answers_only_loopback_names(self):
        with Folder() as folder:
            served = self.serve(folder, "--port=0")
            port = served.port
            try:
                cases = [
                    ("127.0.0.1:%d" % port, 200), ("localhost:%d" % port, 200),
                    ("LOCALHOST:%d" % port, 200), ("127.0.0.2:%d" % port, 200),
                    ("[::1]:%d" % port, 200),
                    ("evil.example:%d" % port, 403), ("evil.example", 403),
                    ("localhost:%d" % (port + 1), 403), ("localhost", 403),
                    ("127.0.0.1.nip.io:%d" % port, 403), ("", 403),
                ]
                for host, status in cases:
                    with self.subTest(host=host):
                        got, _, body = served.get("/index.html", host=host)
                        self.assertEqual(got, status)
                        if status == 403:
                            self.assertNotIn(b"home text", body)
                # No Host at all, as HTTP/1.0 allows.
                with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT) as s:
                    s.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
                    answer = b""
                    while True:
                        data = s.recv(65536)
                        if not data:
                            break
                        answer += data
                self.assertTrue(answer.startswith(b"HTTP/1.0 403") or
                                answer.startswith(b"HTTP/1.1 403"), answer[:40])
                # The stream refuses a page of another site.
                for origin, status in [("http://evil.example", 403),
                                       ("http://127.0.0.1:%d" % port, 200)]:
                    with self.subTest(origin=origin):
                        stream = EventStream(port, headers={"Origin": origin})
                        self.assertEqual(stream.status, status)
                        stream.close()
            finally:
                self.assertEqual(served.stop(), 0)

    def test_other_loopback_addresses_and_ipv6(self):
        for bind, host in [("127.0.0.2", "127.0.0.2"), ("::1", "[::1]")]:
            with self.subTest(bind=bind), Folder() as folder:
                served = self.serve(folder, "--port=0", "--bind=" + bind)
                try:
                    self.assertEqual(served.url, "http://%s:%d/" % (host, served.port))
                    self.assertTrue(served.all_lines[-1].endswith(" (Ctrl-C to stop)"))
                    family = socket.AF_INET6 if ":" in bind else socket.AF_INET
                    with socket.socket(family) as s:
                        s.settimeout(TIMEOUT)
                        s.connect((bind, served.port))
                        s.sendall(b"GET / HTTP/1.0\r\nHost: localhost:%d\r\n\r\n" % served.port)
                        self.assertTrue(s.recv(100).split(b" ")[1] == b"200")
                finally:
                    self.assertEqual(served.stop(), 0)

    def test_any_other_address_only_when_given_and_said(self):
        with Folder() as folder:
            served = self.serve(folder, "--port=0", "--bind=0.0.0.0")
            try:
                self.assertEqual(served.all_lines[-1], "Serving http://0.0.0.0:%d/ to other "
                                 "machines too (Ctrl-C to stop)" % served.port)
                # Other machines name it as they will: no Host is refused.
                self.assertEqual(served.get("/index.html", host="bakery.example")[0], 200)
            finally:
                self.assertEqual(served.stop(), 0)

    def test_a_bad_address_is_a_usage_error(self):
        with Folder() as folder:
            result = subprocess.run([os.environ["PAGEBUILDER_SERVE"], "--bind=localhost"],
                                    cwd=folder, capture_output=True, timeout=TIMEOUT)
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stderr, b"pagebuilder-serve: option '--bind' takes an IP "
                             b"address such as 127.0.0.1 or ::1, not 'localhost'; see "
                             b"'pagebuilder-serve --help'\n")


class Ports(unittest.TestCase):
    def test_the_default_port_taken_moves_on_to_a_free_one_after_it(self):
        holders = []
        try:
            # Whatever already holds 8000 or the ports after it, the server takes the first
            # free one of the ten after 8000.
            for port in range(8000, 8003):
                s = socket.socket()
                # As the server binds: a port that the last run left connections on is free.
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                try:
                    s.bind(("127.0.0.1", port))
                    s.listen()
                    holders.append(s)
                except OSError:
                    s.close()
            with Folder() as folder:
                served = Served(small_site(folder), "-q")
                try:
                    self.assertGreaterEqual(served.port, 8003)
                    self.assertLessEqual(served.port, 8010)
                    self.assertEqual(served.get("/")[0], 200)
                finally:
                    self.assertEqual(served.stop(), 0)
        finally:
            for s in holders:
                s.close()

    def test_a_port_given_and_taken_stops_with_the_reason_and_builds_nothing(self):
        with socket.socket() as holder, Folder() as folder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            port = holder.getsockname()[1]
            site = small_site(folder)
            result = subprocess.run([os.environ["PAGEBUILDER_SERVE"], "--port=%d" % port],
                                    cwd=site, capture_output=True, timeout=TIMEOUT)
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stdout, b"")
            self.assertEqual(result.stderr, b"pagebuilder-serve: cannot listen on 127.0.0.1:%d: "
                             b"Address already in use\n" % port)
            self.assertFalse(os.path.exists(os.path.join(site, "index.html")))

    def test_port_zero_takes_a_free_port(self):
        with Folder() as folder:
            served = Served(small_site(folder), "--port=0")
            try:
                self.assertNotEqual(served.port, 0)
                self.assertEqual(served.get("/")[0], 200)
                # Without -q, the build's own lines come first, then the watch's line that ends
                # the build, then where it serves.
                self.assertEqual(served.all_lines[0], "go")
                self.assertEqual(served.all_lines[-3], "Pages Written... Done!")
                self.assertTrue(served.all_lines[-2].startswith("Watching "), served.all_lines)
                self.assertTrue(served.all_lines[-1].startswith("Serving http://"), served.all_lines)
            finally:
                self.assertEqual(served.stop(), 0)


class Events(SiteTest):
    args = ("-q", "--prune")

    def event_after(self, stream, kind="build"):
        while True:
            got, ident, data = stream.next_event()
            if got == kind:
                return ident, json.loads(data)

    def test_each_build_tells_the_pages_that_changed_and_went_and_its_problems(self):
        build = int(self.served.get("/")[1]["x-pagebuilder-build"])
        stream = EventStream(self.served.port, "?since=%d" % build)
        self.assertEqual(stream.status, 200)
        self.assertIn(b"content-type: text/event-stream", stream.head.lower())
        ident, state = self.event_after(stream, "state")
        self.assertEqual(int(ident), build)
        self.assertEqual(state["problems"], [])
        # An include of one page edited: that page alone changed.
        write(self.site, "parts/about.html", "<p>about text, edited</p>\n")
        ident, news = self.event_after(stream)
        self.assertEqual(int(ident), build + 1)
        self.assertEqual(news, {"build": build + 1, "changed": ["/about.html"], "gone": [],
                                "problems": [], "located": []})
        self.assertEqual(int(self.served.get("/")[1]["x-pagebuilder-build"]), build + 1)
        # An unknown template: told with its page; and a page gone, with --prune.
        write(self.site, "page.xml", "<pages>\n%s%s</pages>\n" % (
            page_entry("index.html", "Home", '<include value="parts/home.html" />',
                       '<text value="welcome back" />', "<nosuch />"),
            page_entry("about.html", "About", '<include value="parts/about.html" />')))
        ident, news = self.event_after(stream)
        self.assertEqual(sorted(news["gone"]), ["/blog/first.html", "/blog/index.html"])
        self.assertEqual(news["changed"], ["/index.html"])
        self.assertEqual(news["problems"], [{
            "page": "index.html",
            "line": "Building page 'index.html'...Unknown template: nosuch"}])
        # Where it lies, as standard error tells it, with the line of page.xml it points at.
        located = {"file": "page.xml", "line": 5, "column": 5, "kind": "error",
                   "message": "Unknown template: nosuch", "hint": "",
                   "source": {"before": "    ", "at": "<", "after": "nosuch />",
                              "cutBefore": False, "cutAfter": False}}
        self.assertEqual(news["located"], [located])
        wait_until(lambda: "page.xml:5:5: error: Unknown template: nosuch" in self.served.errors,
                   what="the located line on standard error")
        # A stream that connects now hears the same in the state of the last build.
        late = EventStream(self.served.port)
        self.assertEqual(self.event_after(late, "state")[1]["located"], [located])
        late.close()
        # A warning alone is told too, and a build that tells nothing has nothing located.
        write(self.site, "page.xml", "<pages>\n%s</pages>\n" % page_entry(
            "index.html", "Home", '<text valeu="<b>&amp;</b>" />'))
        news = self.event_after(stream)[1]
        self.assertEqual(news["problems"], [])
        self.assertEqual([(l["kind"], l["line"], l["column"], l["hint"], l["source"]["at"])
                          for l in news["located"]],
                         [("warning", 3, 5, "did you mean 'valeu'?", "<")])
        self.assertEqual(news["located"][0]["source"]["after"], 'text valeu="<b>&amp;</b>" />')
        write(self.site, "page.xml", "<pages>\n%s</pages>\n" % page_entry(
            "index.html", "Home", '<text value="mended" />'))
        news = self.event_after(stream)[1]
        self.assertEqual((news["problems"], news["located"]), ([], []))
        stream.close()

    def test_a_stream_that_connects_again_catches_up_or_is_told_to_reload(self):
        build = int(self.served.get("/")[1]["x-pagebuilder-build"])
        write(self.site, "parts/home.html", "<p>home, second</p>\n")
        self.served.wait_for_build()
        write(self.site, "parts/about.html", "<p>about, second</p>\n")
        self.served.wait_for_build()
        # As a browser connects again, with the last build it heard.
        stream = EventStream(self.served.port, headers={"Last-Event-ID": str(build)})
        first = self.event_after(stream)
        second = self.event_after(stream)
        self.assertEqual([first[1]["changed"], second[1]["changed"]],
                         [["/index.html"], ["/about.html"]])
        self.assertEqual(self.event_after(stream, "state")[0], str(build + 2))
        stream.close()
        # A build of a server that ran before: nothing to catch up on, so reload.
        stream = EventStream(self.served.port, "?since=1000")
        kind, ident, data = stream.next_event()
        self.assertEqual((kind, json.loads(data)), ("reset", {"build": build + 2}))
        stream.close()

    def test_a_served_file_that_no_build_writes_is_told_and_makes_no_build(self):
        self.assertEqual(self.served.get("/style.css")[0], 200)
        stream = EventStream(self.served.port, "?since=0")
        self.event_after(stream, "reset")
        write(self.site, "style.css", "body { color: red; }\n")
        ident, news = self.event_after(stream, "change")
        self.assertIsNone(ident)
        self.assertEqual(news, {"changed": ["/style.css"]})
        self.assertNotIn("Rebuilding", " ".join(self.served.all_lines))
        stream.close()

    def test_a_quiet_stream_hears_a_heartbeat(self):
        stream = EventStream(self.served.port)
        self.event_after(stream, "state")
        # Nothing happens: within the heartbeat's period and a little more, a comment comes.
        stream.socket.settimeout(35)
        while ": still serving" not in stream.text:
            stream._more()
        stream.close()

    def test_a_hundred_streams_leave_pages_answered_at_once(self):
        streams = [EventStream(self.served.port) for _ in range(100)]
        try:
            for stream in streams:
                self.assertEqual(stream.status, 200)
            started = time.monotonic()
            for _ in range(20):
                self.assertEqual(self.served.get("/index.html", timeout=5)[0], 200)
            # Reported, not judged by time: each answer came within the request's timeout.
            print("20 pages beside 100 streams in %.3f s" % (time.monotonic() - started))
            write(self.site, "parts/home.html", "<p>home for a hundred</p>\n")
            for stream in streams:
                self.assertEqual(self.event_after(stream)[1]["changed"], ["/index.html"])
        finally:
            for stream in streams:
                stream.close()


class BuildGate(unittest.TestCase):
    """A page written into a named pipe holds the build until the test reads it, so that a
    request is seen to wait for the build."""

    def start(self, folder):
        site = os.path.join(folder, "site")
        os.makedirs(site)
        write(site, "template.xml", TEMPLATE)
        write(site, "page.xml", "<pages>\n%s%s</pages>\n" % (
            page_entry("index.html", "Home", '<include value="home.html" />'),
            page_entry("gate", "Gate", '<text value="held" />')))
        write(site, "home.html", "<p>first</p>\n")
        os.mkfifo(os.path.join(site, "gate"))
        served = Served(site, "-q", "-j", "1", wait_for_serving=False)
        return site, served

    def release(self, site):
        """Reads the page out of the pipe, which lets the build go on."""
        with open(os.path.join(site, "gate"), "rb") as pipe:
            return pipe.read()

    def test_a_request_during_a_build_waits_for_it_and_gets_what_it_left(self):
        with Folder() as folder:
            site, served = self.start(folder)
            try:
                # The first build is held, so the port is read from the listening socket.
                port = listening_port(served.process.pid)
                answer = {}
                asking = threading.Thread(
                    target=lambda: answer.update(got=served_request(port, "/index.html")))
                asking.start()
                asking.join(1.0)
                self.assertTrue(asking.is_alive(), "answered while the build ran")
                self.assertIn(b"held", self.release(site))
                asking.join(TIMEOUT)
                self.assertFalse(asking.is_alive())
                status, body = answer["got"]
                self.assertEqual(status, 200)
                self.assertIn(b"<p>first</p>", body)
                served.wait_for_build()
            finally:
                self.assertEqual(served.stop(), 0)

    def test_a_build_past_the_bound_is_told_and_the_request_answered(self):
        with Folder() as folder:
            site, served = self.start(folder)
            try:
                port = listening_port(served.process.pid)
                started = time.monotonic()
                status, body = served_request(port, "/home.html", timeout=60)
                waited = time.monotonic() - started
                self.assertEqual(status, 200)
                self.assertGreaterEqual(waited, 29)
                wait_until(lambda: served.errors, what="a line on standard error")
                self.assertEqual(served.errors, [
                    "pagebuilder-serve: served '/home.html' before the build ended, which ran "
                    "past 30 s"])
                self.release(site)
                served.wait_for_build()
            finally:
                self.assertEqual(served.stop(), 0)


def listening_port(pid):
    """The port that the process `pid` listens on, from Linux's table of sockets."""
    found = []

    def look():
        ports = [local for state, local, _ in tcp_sockets(pid) if state == LISTENING]
        found.append(ports[0] if ports else None)
        return found[-1] is not None

    wait_until(look, what="a listening socket")
    return found[-1]


def served_request(port, path, timeout=TIMEOUT):
    import http.client
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


class SlowClients(SiteTest):
    # Under AddressSanitizer, memory released waits in a quarantine of 256 MiB before it is used
    # again, which the test that memory stays flat would take for memory kept: that server holds
    # none back. Without the sanitizer no one reads the variable.
    server_env = {"test_memory_stays_flat_over_many_requests": {
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"}}

    def test_a_head_sent_a_byte_at_a_time_is_cut(self):
        with socket.create_connection(("127.0.0.1", self.served.port), timeout=TIMEOUT) as s:
            request = b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Slow: " % self.served.port
            started = time.monotonic()
            cut = False
            for i in range(60):
                try:
                    s.sendall(request[i:i + 1] if i < len(request) else b"a")
                except OSError:
                    cut = True
                    break
                s.settimeout(1.0)
                try:
                    if s.recv(100) == b"":
                        cut = True
                        break
                except socket.timeout:
                    pass
            self.assertTrue(cut, "a head a byte a second was never cut")
            # Cut at the bound, not by the idle timeout, which a byte a second never reaches.
            self.assertGreaterEqual(time.monotonic() - started, 14)

    def test_a_request_too_large_is_refused(self):
        with socket.create_connection(("127.0.0.1", self.served.port), timeout=TIMEOUT) as s:
            s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Big: %s\r\n\r\n" %
                      (self.served.port, b"a" * 100000))
            answer = b""
            try:
                while True:
                    data = s.recv(65536)
                    if not data:
                        break
                    answer += data
            except (ConnectionResetError, BrokenPipeError):
                pass
        self.assertNotIn(b" 200 ", answer[:20])
        self.assertIn(answer[9:12], [b"431", b"413", b"414", b"400", b""])

    def test_memory_stays_flat_over_many_requests(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.served.port, timeout=TIMEOUT)
        try:
            def ask(count):
                for _ in range(count):
                    connection.request("GET", "/index.html")
                    self.assertEqual(connection.getresponse().read()[:15], b"<!DOCTYPE html>")
            ask(2000)
            settled = self.served.memory_kib()
            ask(20000)
            # A few hundred bytes kept for each request would be megabytes by now.
            self.assertLess(self.served.memory_kib() - settled, 1024)
        finally:
            connection.close()

    def test_a_thousand_connections_dropped_leave_nothing_behind(self):
        self.assertEqual(self.served.get("/")[0], 200)
        # What it holds with no connection open, once it has closed the one just used.
        wait_until(lambda: self.served.connections() == [],
                   what=lambda: "no connection open (now %r)" % self.served.connections())
        before = self.served.open_count()
        dropped = []
        for batch in range(10):
            sockets = []
            for i in range(100):
                s = socket.create_connection(("127.0.0.1", self.served.port), timeout=TIMEOUT)
                # Some send half a head, some a whole request, some nothing.
                if i % 3 == 1:
                    s.sendall(b"GET / HTTP/1.1\r\nHost: 127")
                elif i % 3 == 2:
                    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % self.served.port)
                sockets.append(s)
                dropped.append(s.getsockname()[1])
            for s in sockets:
                s.close()
        # Once the server has closed them all, it holds what it held before.
        port = self.served.port
        wait_until(lambda: still_open_by_server(dropped, port) == [] and
                   self.served.connections() == [] and self.served.open_count() == before,
                   timeout=3 * TIMEOUT,
                   what=lambda: "open files and threads back at %r (now %r, connections from "
                   "ports %r)" % (before, self.served.open_count(), self.served.connections()))
        self.assertEqual(self.served.get("/")[0], 200)

    def test_connections_dropped_while_it_was_held_up_are_closed_before_their_timeout(self):
        # Held up (as a busy machine holds it), the server takes each connection only once its
        # client has sent what it sends and closed: the end comes with the bytes, or before
        # any. It must see that end, not wait for the idle timeout.
        idle = socket.create_connection(("127.0.0.1", self.served.port), timeout=TIMEOUT)
        try:
            port = idle.getsockname()[1]
            wait_until(lambda: self.served.connections() == [port],
                       what=lambda: "the idle connection alone taken (now %r)" %
                       self.served.connections())
            heads = [b"", b"GET / HTTP/1.1\r\nHost: 127", b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d"
                     b"\r\n\r\n" % self.served.port, b"GET / HTTP/1.1\r\n"]
            dropped = []
            os.kill(self.served.process.pid, signal.SIGSTOP)
            try:
                # Fewer than the connections the system holds for the server before it takes
                # them.
                for i in range(60):
                    with socket.create_connection(("127.0.0.1", self.served.port),
                                                  timeout=TIMEOUT) as s:
                        s.sendall(heads[i % len(heads)])
                        dropped.append(s.getsockname()[1])
            finally:
                os.kill(self.served.process.pid, signal.SIGCONT)
            # Closed at their idle timeout, they would outlast the idle connection, taken
            # before them.
            wait_until(lambda: still_open_by_server(dropped, self.served.port) == [],
                       what=lambda: "the dropped connections closed (open still from ports %r)" %
                       still_open_by_server(dropped, self.served.port))
            wait_until(lambda: self.served.connections() == [port],
                       what=lambda: "the idle connection alone left open (now %r)" %
                       self.served.connections())
            idle.setblocking(False)
            with self.assertRaises(BlockingIOError, msg="the idle connection was closed"):
                idle.recv(1)
        finally:
            idle.close()


class Interrupted(unittest.TestCase):
    def test_between_builds_and_during_one_it_ends_with_status_0(self):
        with Folder() as folder:
            site = os.path.join(folder, "site")
            os.makedirs(site)
            write(site, "template.xml", TEMPLATE)
            pages = "".join(page_entry("p%d.html" % i, "P", '<include value="part.html" />')
                            for i in range(3000))
            write(site, "page.xml", "<pages>\n%s</pages>\n" % pages)
            write(site, "part.html", "<p>one</p>\n" * 50)
            for during in (False, True):
                with self.subTest(during_a_build=during):
                    served = Served(site, "-j", "1")
                    if during:
                        write(site, "part.html", "<p>two</p>\n" * 50)
                        served.wait_for_line(r"^Building page 'p10\.html'")
                    status = served.stop()
                    self.assertEqual(status, 0)
                    self.assertEqual(served.errors, [])


if __name__ == "__main__":
    if not os.environ.get("PAGEBUILDER_SERVE"):
        sys.exit("PAGEBUILDER_SERVE names the program to test")
    unittest.main(verbosity=2)
