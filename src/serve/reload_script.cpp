/*
 * Puts a script tag into the pages the server sends and holds the texts of the two scripts that
 * run in the browser. WithReloadScript writes the build number and file paths into the tag's
 * attributes, and the page script reads them back as its starting state. Later events raise that
 * number or name changed paths, which it answers by swapping, reloading or redrawing its panel.
 * The worker script passes the same events on to the tabs.
 */
#include "serve/reload_script.h"

namespace {

// The last "</body", in any case; npos when there is none.
std::size_t LastBodyEnd(std::string_view page) {
  // Written in lowercase, as only the page's letters are lowered, and without ">", so that "</body
  // >" is found too.
  static const char tag[] = "</body";
  const std::size_t length = sizeof tag - 1;
  // The search runs backwards, so the first match is the last tag. The index starts one past the
  // last place the tag fits and is tested before it is lowered: for "<p></BODY>", 10 bytes, it
  // starts at 5, the body first sees 4, and 3 matches. A page shorter than the tag starts at 0 and
  // skips the loop, where a plain subtraction would wrap round to a huge index.
  for (std::size_t at = page.size() >= length ? page.size() - length + 1 : 0; at-- > 0;) {
    std::size_t i = 0;
    for (; i != length; ++i) {
      char c = page[at + i];
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      if (c != tag[i])
        break;
    }
    if (i == length)
      return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string WithReloadScript(std::string_view page, long long build,
                             const std::vector<std::string>& files) {
  // The paths are percent-encoded already: nothing in them ends the attribute.
  std::string shown;
  // A space parts the paths, and the script splits on it: "/a.html" and "/b%20c.html" give
  // "/a.html /b%20c.html". A raw space in a path would make two of it.
  for (const std::string& file : files)
    shown += (shown.empty() ? "" : " ") + file;
  // The script reads the build with Number, which is exact up to 2^53, about 9.0e15. The server's
  // ids are milliseconds since 1970 times 1000 plus the build's number, some 1.8e15, so they
  // compare exactly.
  std::string tag = std::string("<script src=\"") + ReloadScriptPath + "\" data-build=\"" +
                    std::to_string(build) + "\" data-files=\"" + shown + "\"></script>";
  std::size_t at = LastBodyEnd(page);
  // With no tag found the script goes at the end; npos itself must not reach substr, which throws
  // for a place past the size.
  if (at == std::string_view::npos)
    at = page.size();
  std::string sent;
  sent.reserve(page.size() + tag.size());
  sent.append(page.substr(0, at));
  sent += tag;
  sent.append(page.substr(at));
  return sent;
}

// Gives a literal that lasts as long as the program. In the browser the script reads its tag, then
// connects through the shared worker and returns, or opens its own stream when there is no worker
// or creating it throws. Either way events end in heard(). A "build" shows problems and, when its
// number is newer, stores it and handles changed and gone files together; a "state" never reloads;
// a "reset" reloads unless the numbers are equal; a "change" goes straight to the files.
const char* ReloadScript() {
  // changedFiles looks first for the page's own paths, as a reload makes a swap needless. It then
  // swaps stylesheets, and reloads only for a changed path that was loaded and not swapped:
  // "/a.css" alone is swapped, "/a.css" with a loaded "/a.js" reloads. A link is cloned before it
  // is marked old, so the clone can be swapped next time while the waiting link is skipped. The
  // worker and event paths are spelled out in this text and must match the header's constants.
  return R"js((function () {
  "use strict";
  var script = document.currentScript;
  var build = Number(script.getAttribute("data-build"));
  var files = (script.getAttribute("data-files") || "").split(" ").filter(Boolean)
    .map(decodeURIComponent);
  var reloading = false;

  function pathOf(url) {
    try {
      var u = new URL(url, location.href);
      return u.origin === location.origin ? decodeURIComponent(u.pathname) : null;
    } catch (e) {
      return null;
    }
  }
  function reload() {
    if (!reloading) {
      reloading = true;
      location.reload();
    }
  }
  // The files this tab loaded: its stylesheets, scripts and images, and whatever else the
  // browser fetched for it.
  function loaded() {
    var paths = {};
    performance.getEntriesByType("resource").forEach(function (entry) {
      var path = pathOf(entry.name);
      if (path) paths[path] = true;
    });
    document.querySelectorAll("link[href],script[src],img[src]").forEach(function (element) {
      var path = pathOf(element.href || element.src);
      if (path) paths[path] = true;
    });
    return paths;
  }
  // A changed stylesheet: the new one is added first and the old one goes once it loaded,
  // so the page never shows without it.
  function swapStylesheets(changed) {
    var swapped = {};
    document.querySelectorAll("link[rel~=stylesheet][href]").forEach(function (link) {
      var path = pathOf(link.href);
      if (!path || changed.indexOf(path) < 0 || link.dataset.pagebuilderOld) return;
      var fresh = link.cloneNode();
      fresh.href = path + "?pagebuilder=" + Date.now();
      link.dataset.pagebuilderOld = "1";
      fresh.addEventListener("load", function () { link.remove(); });
      fresh.addEventListener("error", function () { link.remove(); });
      link.parentNode.insertBefore(fresh, link.nextSibling);
      swapped[path] = true;
    });
    return swapped;
  }
  function changedFiles(changed) {
    for (var i = 0; i < files.length; ++i)
      if (changed.indexOf(files[i]) >= 0) return reload();
    var swapped = swapStylesheets(changed);
    var paths = loaded();
    for (var j = 0; j < changed.length; ++j)
      if (!swapped[changed[j]] && paths[changed[j]]) return reload();
  }
  // A located line as the terminal shows it, its hint below, then the line of its file with
  // the place marked: every text goes in as text, never as markup, as a source line is the
  // user's markup.
  function line(parent, className, text, style) {
    var element = document.createElement("div");
    element.className = className;
    if (style) element.style.cssText = style;
    element.textContent = text;
    parent.appendChild(element);
    return element;
  }
  function showLocated(parent, located) {
    var block = document.createElement("div");
    block.className = "pagebuilder-located";
    block.setAttribute("data-kind", located.kind);
    block.style.marginTop = "6px";
    var where = located.line > 0 ?
      located.file + ":" + located.line + ":" + located.column : located.file;
    line(block, "pagebuilder-where", where + ": " + located.kind + ": " + located.message,
         located.kind === "warning" ? "color:#ffd27a" : "color:#ffb3b3");
    if (located.hint)
      located.hint.split("\n").forEach(function (hint) {
        line(block, "pagebuilder-hint", "  hint: " + hint);
      });
    var source = located.source;
    if (source) {
      var shown = document.createElement("div");
      shown.className = "pagebuilder-source";
      shown.style.cssText = "margin:2px 0 0 2ch;padding:2px 6px;background:rgba(0,0,0,.35);" +
        "white-space:pre;overflow-x:auto;tab-size:8";
      var before = (source.cutBefore ? "\u2026" : "") + source.before;
      var text = document.createElement("div");
      text.appendChild(document.createTextNode(before));
      var mark = document.createElement("mark");
      mark.style.cssText = "background:#ffd27a;color:#000";
      mark.textContent = source.at || " ";
      text.appendChild(mark);
      text.appendChild(document.createTextNode(source.after + (source.cutAfter ? "\u2026" : "")));
      shown.appendChild(text);
      // The caret stands under the marked character: a tab before it stays a tab.
      var caret = Array.from(before).map(function (c) { return c === "\t" ? "\t" : " "; });
      line(shown, "pagebuilder-caret", caret.join("") + "^", "color:#ffd27a");
      block.appendChild(shown);
    }
    parent.appendChild(block);
  }
  function showProblems(data) {
    var problems = data.problems || [];
    var located = data.located || [];
    var panel = document.getElementById("pagebuilder-problems");
    if (problems.length === 0 && located.length === 0) {
      if (panel) panel.remove();
      return;
    }
    var errors = located.filter(function (l) { return l.kind !== "warning"; });
    var warnings = located.filter(function (l) { return l.kind === "warning"; });
    var told = problems.length || errors.length;
    if (!panel) {
      panel = document.createElement("div");
      panel.id = "pagebuilder-problems";
      panel.setAttribute("role", "alert");
      panel.style.cssText = "position:fixed;left:0;right:0;top:0;max-height:60vh;overflow:auto;" +
        "z-index:2147483647;margin:0;padding:12px 16px;color:#fff;" +
        "font:13px/1.5 monospace;white-space:pre-wrap;box-shadow:0 2px 8px rgba(0,0,0,.5)";
    }
    // Red while the build told of problems; amber for warnings alone.
    panel.style.background = told ? "#3a0d0d" : "#3a2a05";
    panel.textContent = "";
    function count(n, what) { return n + " " + what + (n === 1 ? "" : "s"); }
    line(panel, "pagebuilder-head", "The last build told of " +
         (told ? count(told, "problem") : count(warnings.length, "warning")) + ":",
         "font-weight:bold");
    problems.forEach(function (problem) {
      var row = document.createElement("div");
      row.className = "pagebuilder-problem";
      var page = document.createElement("span");
      page.style.color = "#ffb3b3";
      page.textContent = problem.page ? problem.page + ": " : "";
      row.appendChild(page);
      row.appendChild(document.createTextNode(problem.line));
      panel.appendChild(row);
    });
    if (errors.length) {
      var lying = document.createElement("div");
      lying.className = "pagebuilder-errors";
      lying.style.marginTop = "8px";
      line(lying, "pagebuilder-head", errors.length === 1 ? "Where it lies:" : "Where they lie:",
           "font-weight:bold");
      errors.forEach(function (l) { showLocated(lying, l); });
      panel.appendChild(lying);
    }
    if (warnings.length) {
      var warned = document.createElement("div");
      warned.className = "pagebuilder-warnings";
      warned.style.marginTop = "8px";
      if (told)
        line(warned, "pagebuilder-head", count(warnings.length, "warning") + ":",
             "font-weight:bold");
      warnings.forEach(function (l) { showLocated(warned, l); });
      panel.appendChild(warned);
    }
    (document.body || document.documentElement).appendChild(panel);
  }
  function heard(kind, data) {
    if (kind === "build") {
      showProblems(data);
      if (data.build > build) {
        build = data.build;
        changedFiles(data.changed.concat(data.gone));
      }
    } else if (kind === "state") {
      showProblems(data);
      if (data.build > build) build = data.build;
    } else if (kind === "reset") {
      if (data.build !== build) reload();
    } else if (kind === "change") {
      changedFiles(data.changed);
    }
  }
  window.pagebuilderBuild = function () { return build; };
  if (typeof SharedWorker === "function") {
    try {
      var worker = new SharedWorker("/.pagebuilder/worker.js", { name: "pagebuilder" });
      worker.port.onmessage = function (message) { heard(message.data.kind, message.data.data); };
      worker.port.start();
      worker.port.postMessage({ since: build });
      return;
    } catch (e) {
    }
  }
  var source = new EventSource("/.pagebuilder/events?since=" + build);
  ["build", "state", "reset", "change"].forEach(function (kind) {
    source.addEventListener(kind, function (event) { heard(kind, JSON.parse(event.data)); });
  });
})();
)js";
}

// Gives the shared worker's script, also a lasting literal. The first tab to send its build opens
// the stream with that number, so the server itself sends what that tab missed. A later tab is
// served from the worker's memory: with builds 5, 6 and 7 kept and a tab at 5, it gets 6 and 7 as
// "build", then the last news as "state".
const char* WorkerScript() {
  // A port joins the list before the stream is opened, so the first tab hears the first event.
  // Only "build" and "state" are remembered as the last news; "reset" and "change" are passed on
  // and not kept. Of the builds 64 are kept, the next pushing out the oldest.
  return R"js("use strict";
// One event stream for every tab of this site in the browser: a browser keeps only a few
// connections to one server, which a stream a tab would use up.
var ports = [];
var recent = [];
var last = null;
var source = null;

function tell(port, kind, data) {
  port.postMessage({ kind: kind, data: data });
}
function open(since) {
  source = new EventSource("/.pagebuilder/events?since=" + since);
  ["build", "state", "reset", "change"].forEach(function (kind) {
    source.addEventListener(kind, function (event) {
      var data = JSON.parse(event.data);
      if (kind === "build") {
        recent.push(data);
        if (recent.length > 64) recent.shift();
      }
      if (kind === "build" || kind === "state") last = data;
      ports.forEach(function (port) { tell(port, kind, data); });
    });
  });
}
onconnect = function (event) {
  var port = event.ports[0];
  port.onmessage = function (message) {
    var since = message.data.since;
    ports.push(port);
    if (!source) return open(since);
    recent.forEach(function (data) { if (data.build > since) tell(port, "build", data); });
    if (last) tell(port, "state", last);
  };
  port.start();
};
)js";
}
