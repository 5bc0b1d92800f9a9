"""Helpers for the tests of pagebuilder-serve: a small site in a fresh folder, the server
started there with its console read as it comes, and plain HTTP requests over loopback.

Python's http.client is the client: it sends a request's path exactly as given (no '..'
folded away, no escape undone), a Host header of the test's choosing, and any method, which
is what the tests of refusals need; and it parses answers as browsers do. Raw sockets serve
the tests of slow and broken clients.
"""

import http.client
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

PROGRAM = os.environ.get("PAGEBUILDER_SERVE", "")
BUILDER = os.environ.get("PAGEBUILDER", "")
# Set when the programs are built with ThreadSanitizer.
UNDER_THREAD_SANITIZER = os.environ.get("PAGEBUILDER_UNDER_THREAD_SANITIZER") == "1"

# Every wait of these tests ends by this bound, never by a fixed sleep.
TIMEOUT = 20.0

TEMPLATE = """<templates>
  <page>
    <raw value="<!DOCTYPE html>\\n<html>\\n<head><title>" /><paste value="title" />
    <raw value="</title></head>\\n<body>\\n" />
    <dosubs />
    <raw value="</body>\\n</html>\\n" />
  </page>
  <text><raw value="<p>" /><paste value="value" /><raw value="</p>\\n" /></text>
</templates>
"""


def page_entry(output, title, *subs):
    return '  <page output="%s" title="%s">\n%s  </page>\n' % (
        output, title, "".join("    %s\n" % sub for sub in subs))


def write(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w" if isinstance(text, str) else "wb") as f:
        f.write(text)
    return path


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def small_site(folder):
    """A site of a few pages: two pages with an include each, a page in a folder, a
    stylesheet, a more file, and a file outside the folder that must never be sent."""
    site = os.path.join(folder, "site")
    os.makedirs(os.path.join(site, "blog"))
    os.makedirs(os.path.join(site, "empty"))
    write(site, "template.xml", TEMPLATE)
    write(site, "page.xml", "<pages>\n%s%s%s  <more value=\"more.xml\" />\n</pages>\n" % (
        page_entry("index.html", "Home", '<include value="parts/home.html" />',
                   '<text value="welcome" />'),
        page_entry("about.html", "About", '<include value="parts/about.html" />'),
        page_entry("blog/index.html", "Blog", '<text value="posts" />')))
    write(site, "more.xml", "<pages>\n%s</pages>\n" % page_entry(
        "blog/first.html", "First", '<text value="first post" />'))
    write(site, "parts/home.html", "<p>home text</p>\n")
    write(site, "parts/about.html", "<p>about text</p>\n")
    write(site, "style.css", "body { color: black; }\n")
    write(site, "notes.txt", "plain notes\n")
    write(folder, "secret.txt", "SECRET OUTSIDE THE SITE\n")
    os.symlink(os.path.join(folder, "secret.txt"), os.path.join(site, "link-out.txt"))
    os.makedirs(os.path.join(site, ".git"))
    write(site, ".git/config", "SECRET GIT CONFIG\n")
    return site


class Served:
    """pagebuilder-serve running in `folder` with `args`; its standard output read line by
    line on a thread of its own."""

    def __init__(self, folder, *args, wait_for_serving=True, env=None):
        self.folder = folder
        self.lines = queue.Queue()
        self.all_lines = []
        environment = dict(os.environ)
        environment.setdefault("SOURCE_DATE_EPOCH", "1072310400")
        if env:
            environment.update(env)
        self.process = subprocess.Popen(
            [PROGRAM] + list(args), cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            stdin=subprocess.DEVNULL, env=environment)
        self.errors = []
        threading.Thread(target=self._read, args=(self.process.stdout, self.lines),
                         daemon=True).start()
        threading.Thread(target=self._read_errors, daemon=True).start()
        self.port = None
        self.url = None
        if wait_for_serving:
            line = self.wait_for_line(r"^Serving (http://\S+?:(\d+)/) ")
            match = re.match(r"^Serving (http://\S+?:(\d+)/) ", line)
            self.url = match.group(1)
            self.port = int(match.group(2))

    def _read(self, stream, lines):
        for line in iter(stream.readline, b""):
            text = line.decode("utf-8", "replace").rstrip("\n")
            self.all_lines.append(text)
            lines.put(text)
        lines.put(None)

    def _read_errors(self):
        for line in iter(self.process.stderr.readline, b""):
            self.errors.append(line.decode("utf-8", "replace").rstrip("\n"))

    def wait_for_line(self, pattern, timeout=TIMEOUT):
        """The next line of its console that matches `pattern`, or a failure once `timeout`
        passed or the program ended."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("no line matching %r in time; printed: %r" %
                                     (pattern, self.all_lines))
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("the program ended (%s) before a line matching %r; "
                                     "printed: %r, %r" % (self.process.poll(), pattern,
                                                          self.all_lines, self.errors))
            if re.search(pattern, line):
                return line

    def wait_for_build(self):
        return self.wait_for_line(r"^Serving http://")

    def stop(self, sig=signal.SIGINT, timeout=TIMEOUT):
        # ThreadSanitizer holds a signal that comes while its thread is outside a call it
        # watches, to hand it over at the next one, and was seen to lose one that came just as
        # the watch went to wait (the handler never ran, a second signal ended it at once):
        # under it alone, the signal is sent again each second until the program ends.
        end = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < end:
            self.process.send_signal(sig)
            try:
                return self.process.wait(timeout=1.0 if UNDER_THREAD_SANITIZER else timeout)
            except subprocess.TimeoutExpired:
                pass
        if self.process.poll() is not None:
            return self.process.returncode
        self.process.kill()
        self.process.wait()
        raise AssertionError("the program did not end once interrupted")

    def request(self, method, path, headers=None, host=None, timeout=TIMEOUT):
        """One request on a fresh connection: (status, headers as a dict of lowercase
        names, body)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
            connection.putheader("Host", host if host is not None else "127.0.0.1:%d" % self.port)
            for name, value in (headers or {}).items():
                connection.putheader(name, value)
            connection.endheaders()
            response = connection.getresponse()
            body = response.read()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, body
        finally:
            connection.close()

    def get(self, path, **kwargs):
        return self.request("GET", path, **kwargs)

    def open_count(self):
        """The program's open files and threads, as Linux counts them."""
        pid = self.process.pid
        return (len(os.listdir("/proc/%d/fd" % pid)), len(os.listdir("/proc/%d/task" % pid)))

    def connections(self):
        """The client ports of the program's TCP connections, listening sockets aside, in any
        state: one the client closed and the program not yet is among them."""
        return sorted(remote for state, _, remote in tcp_sockets(self.process.pid)
                      if state != LISTENING)

    def memory_kib(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


class EventStream:
    """An event stream read on a raw socket, its events parsed as they come."""

    def __init__(self, port, query="", headers=None):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        lines = ["GET /.pagebuilder/events%s HTTP/1.1" % query, "Host: 127.0.0.1:%d" % port]
        lines += ["%s: %s" % item for item in (headers or {}).items()]
        self.socket.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        self.buffer = b""
        self.head = self._read_until(b"\r\n\r\n")
        self.status = int(self.head.split(b" ")[1])
        self.chunked = b"transfer-encoding: chunked" in self.head.lower()
        self.text = ""

    def _read_until(self, mark):
        while mark not in self.buffer:
            data = self.socket.recv(65536)
            if not data:
                raise AssertionError("the stream ended")
            self.buffer += data
        head, self.buffer = self.buffer.split(mark, 1)
        return head

    def _more(self):
        if self.chunked:
            size = int(self._read_until(b"\r\n").split(b";")[0], 16)
            while len(self.buffer) < size + 2:
                data = self.socket.recv(65536)
                if not data:
                    raise AssertionError("the stream ended")
                self.buffer += data
            self.text += self.buffer[:size].decode()
            self.buffer = self.buffer[size + 2:]
        else:
            data = self.socket.recv(65536)
            if not data:
                raise AssertionError("the stream ended")
            self.text += data.decode()

    def next_event(self, timeout=TIMEOUT):
        """(kind, id, data) of the next event; comments and the retry line are passed over."""
        self.socket.settimeout(timeout)
        while True:
            while "\n\n" not in self.text:
                self._more()
            block, self.text = self.text.split("\n\n", 1)
            fields = {}
            for line in block.split("\n"):
                if line.startswith(":") or ":" not in line:
                    continue
                name, value = line.split(":", 1)
                fields[name] = value[1:] if value.startswith(" ") else value
            if "event" in fields:
                return fields["event"], fields.get("id"), fields.get("data")

    def close(self):
        self.socket.close()


class Folder:
    """A fresh folder, removed at the end."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="pagebuilder-serve-test-")
        return self.path

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# States of TCP sockets in Linux's tables: listening, and an end that is done for good (the
# other end closed too, or it was reset).
LISTENING = 0x0A
CLOSED_STATES = (0x06, 0x07)


def tcp_table():
    """Every TCP socket of this machine's network, from Linux's tables: (state, local port,
    remote port, inode) of each; a socket that no process holds any longer has inode 0."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                lines = f.readlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            found.append((int(fields[3], 16), int(fields[1].rsplit(":", 1)[1], 16),
                          int(fields[2].rsplit(":", 1)[1], 16), fields[9]))
    return found


def tcp_sockets(pid):
    """The TCP sockets that the process `pid` holds: (state, local port, remote port) of each."""
    inodes = set()
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return [(state, local, remote) for state, local, remote, inode in tcp_table()
            if inode in inodes]


def still_open_by_server(client_ports, server_port):
    """Those of the connections from `client_ports` to `server_port`, closed by this side
    already, that the server has not closed yet: taken or not, it holds them still."""
    ports = set(client_ports)
    return sorted(local for state, local, remote, _ in tcp_table()
                  if remote == server_port and local in ports and state not in CLOSED_STATES)


def wait_until(test, timeout=TIMEOUT, what="the condition"):
    """Waits for `test()` to hold, failing after `timeout`; `what` names it, or gives its name
    when called, so that the failure tells the state at its end."""
    end = time.monotonic() + timeout
    while not test():
        if time.monotonic() > end:
            raise AssertionError("%s did not hold in time" % (what() if callable(what) else what))
        time.sleep(0.02)
