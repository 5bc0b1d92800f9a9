"""pagebuilder-serve in a real browser: headless Chromium driven by Selenium, two tabs and
ten, an include and a stylesheet edited, a build's problems shown over the page, and the
server stopped and started again. Run as:
PAGEBUILDER_SERVE=... python3 browser_test.py [TestCase...]"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serving import Folder, Served, free_port, page_entry, small_site, write  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

# How long a tab is waited for: a bound on the wait, never a time the test judges; the
# benchmark measures how soon a reload comes.
WAIT = 15.0


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver"))
    return webdriver.Chrome(service=service, options=options)


class BrowserTest(unittest.TestCase):
    def setUp(self):
        self.folder_context = Folder()
        self.folder = self.folder_context.__enter__()
        self.site = small_site(self.folder)
        self.port = free_port()
        self.served = Served(self.site, "-q", "--port=%d" % self.port)
        self.profile = tempfile.mkdtemp(prefix="pagebuilder-chromium-")
        self.browser = start_browser(self.profile)

    def tearDown(self):
        self.browser.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        status = self.served.stop()
        self.folder_context.__exit__(None, None, None)
        self.assertEqual(status, 0)

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def open_tab(self, path, first=False):
        """Opens `path` in a tab of its own (the first tab for the first), marked so that a
        reload shows: a reload forgets the mark."""
        if not first:
            self.browser.switch_to.new_window("tab")
        self.browser.get(self.url(path))
        self.wait_in_tab(self.browser.current_window_handle,
                         "return typeof window.pagebuilderBuild === 'function'", "the script")
        self.browser.execute_script("window.pagebuilderMark = 'not reloaded';")
        return self.browser.current_window_handle

    def run_in(self, tab, script):
        self.browser.switch_to.window(tab)
        return self.browser.execute_script(script)

    def wait_in_tab(self, tab, script, what, timeout=WAIT):
        end = time.monotonic() + timeout
        while True:
            try:
                value = self.run_in(tab, script)
            except Exception:  # the page may be between two loads
                value = None
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError("%s: not in time" % what)
            time.sleep(0.05)

    def reloaded(self, tab):
        return self.run_in(tab, "return window.pagebuilderMark") != "not reloaded"

    def build_heard(self, tab):
        return self.run_in(tab, "return window.pagebuilderBuild()")


class Tabs(BrowserTest):
    def test_an_include_edited_reloads_its_page_alone(self):
        home = self.open_tab("/index.html", first=True)
        about = self.open_tab("/about")
        build = self.build_heard(about)
        write(self.site, "parts/home.html", "<p>home text, edited</p>\n")
        edited = time.monotonic()
        self.wait_in_tab(home, "return document.body.innerText.includes('home text, edited')",
                         "the new text in the first tab")
        print("the first tab showed the edit %.3f s after it" % (time.monotonic() - edited))
        self.assertTrue(self.reloaded(home))
        # The second tab heard of the build, and did not reload for it.
        self.wait_in_tab(about, "return window.pagebuilderBuild() > %d" % build,
                         "the build heard in the second tab")
        self.assertFalse(self.reloaded(about))

    def test_a_stylesheet_changed_is_applied_without_a_reload(self):
        write(self.site, "template.xml", open(os.path.join(self.site, "template.xml")).read()
              .replace("</title></head>", "</title><link rel=\\\"stylesheet\\\" "
                       "href=\\\"/style.css\\\"></head>"))
        self.served.wait_for_build()
        tab = self.open_tab("/index.html", first=True)
        self.assertEqual(self.run_in(tab, "return getComputedStyle(document.body).color"),
                         "rgb(0, 0, 0)")
        write(self.site, "style.css", "body { color: rgb(200, 0, 0); }\n")
        self.wait_in_tab(tab, "return getComputedStyle(document.body).color === "
                         "'rgb(200, 0, 0)'", "the new colour")
        self.assertFalse(self.reloaded(tab))
        # The old sheet goes once the new one loaded: one sheet, never none.
        self.wait_in_tab(tab, "return document.querySelectorAll('link[rel=stylesheet]')"
                         ".length === 1", "the old sheet gone")

    def test_the_builds_problems_show_over_the_page_and_go_once_fixed(self):
        tab = self.open_tab("/index.html", first=True)
        page = open(os.path.join(self.site, "page.xml")).read()
        write(self.site, "page.xml", page.replace('<text value="welcome" />',
                                                  '<text value="welcome" /><nosuch />'))
        text = self.wait_in_tab(
            tab, "var p = document.getElementById('pagebuilder-problems');"
                 "return p && p.innerText", "the panel")
        self.assertIn("index.html: Building page 'index.html'...Unknown template: nosuch", text)
        write(self.site, "page.xml", page)
        self.wait_in_tab(tab, "return !document.getElementById('pagebuilder-problems')",
                         "the panel gone")

    def test_a_located_line_shows_its_source_line_marked_as_text(self):
        tab = self.open_tab("/index.html", first=True)
        page = open(os.path.join(self.site, "page.xml")).read()
        entry = '<nosuch note="<script>window.pagebuilderInjected = 1;</script>" />'
        write(self.site, "page.xml", page.replace('<text value="welcome" />',
                                                  '<text value="welcome" />\n\t' + entry))
        panel = """var p = document.getElementById('pagebuilder-problems');
            if (!p) return null;
            return Array.from(p.querySelectorAll('.pagebuilder-located')).map(function (l) {
              var source = l.querySelector('.pagebuilder-source');
              return {kind: l.dataset.kind, section: l.parentNode.className,
                      where: l.querySelector('.pagebuilder-where').textContent,
                      hints: Array.from(l.querySelectorAll('.pagebuilder-hint'))
                        .map(function (h) { return h.textContent; }),
                      source: source && source.firstChild.textContent,
                      marked: source && source.querySelector('mark').textContent,
                      caret: source && source.querySelector('.pagebuilder-caret').textContent,
                      monospace: getComputedStyle(source || l).fontFamily,
                      scripts: p.querySelectorAll('script').length,
                      background: getComputedStyle(p).backgroundColor};
            });"""
        shown = self.wait_in_tab(tab, "var shown = (function () {%s})();"
                                 "return shown && shown.length && shown;" % panel,
                                 "the located line in the panel")
        self.assertEqual(shown, [{
            "kind": "error", "section": "pagebuilder-errors",
            "where": "page.xml:5:2: error: Unknown template: nosuch", "hints": [],
            "source": "\t" + entry, "marked": "<", "caret": "\t^", "monospace": "monospace",
            "scripts": 0, "background": "rgb(58, 13, 13)"}])
        # The user's markup is shown, never run.
        self.assertIsNone(self.run_in(tab, "return window.pagebuilderInjected"))
        # The console's line is still shown beside it.
        self.assertIn("Building page 'index.html'...Unknown template: nosuch",
                      self.run_in(tab, "return document.getElementById('pagebuilder-problems')"
                                  ".innerText"))
        # A warning alone shows the panel too, in its own colour, with its hint; the page
        # changed, so the tab reloads, and hears of the build from the state of the last one.
        write(self.site, "page.xml", page.replace('<text value="welcome" />',
                                                  '<text valeu="welcome" />'))
        shown = self.wait_in_tab(tab, "var shown = (function () {%s})();"
                                 "return shown && shown.length && shown[0].kind === 'warning' "
                                 "&& shown;" % panel, "the warning in the panel")
        self.assertEqual([(s["section"], s["where"], s["hints"], s["marked"], s["background"])
                          for s in shown],
                         [("pagebuilder-warnings", "page.xml:4:5: warning: entry 'text' has no "
                           "attribute 'value', which the paste at template.xml:8:28 writes; "
                           "nothing is written there", ["  hint: did you mean 'valeu'?"], "<",
                           "rgb(58, 42, 5)")])
        write(self.site, "page.xml", page)
        self.wait_in_tab(tab, "return !document.getElementById('pagebuilder-problems')",
                         "the panel gone")

    def test_ten_tabs_share_one_stream_and_all_reload(self):
        tabs = [self.open_tab("/index.html", first=(i == 0)) for i in range(10)]
        write(self.site, "parts/home.html", "<p>home for ten</p>\n")
        for tab in tabs:
            self.wait_in_tab(tab, "return document.body.innerText.includes('home for ten')",
                             "the new text in each of ten tabs")
        # Each tab loads again at once: the browser's few connections are not held by
        # streams.
        for tab in tabs:
            self.run_in(tab, "location.reload()")
        for tab in tabs:
            self.wait_in_tab(tab, "return document.readyState === 'complete' && "
                             "typeof window.pagebuilderBuild === 'function'", "a tab loaded")

    def test_a_tab_reconnects_to_a_server_started_again_and_reloads_once(self):
        tab = self.open_tab("/index.html", first=True)
        self.assertEqual(self.served.stop(), 0)
        write(self.site, "parts/home.html", "<p>home after the restart</p>\n")
        self.served = Served(self.site, "-q", "--port=%d" % self.port)
        self.wait_in_tab(tab, "return document.body.innerText.includes('home after the "
                         "restart')", "the page of the new server")
        self.run_in(tab, "window.pagebuilderMark = 'not reloaded';")
        build = self.build_heard(tab)
        # No reload loop: another build of another page leaves it as it is.
        write(self.site, "parts/about.html", "<p>about, later</p>\n")
        self.wait_in_tab(tab, "return window.pagebuilderBuild() > %d" % build,
                         "the next build heard")
        self.assertFalse(self.reloaded(tab))


if __name__ == "__main__":
    unittest.main(verbosity=2)
