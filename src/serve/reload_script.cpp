#include "serve/reload_script.h"

namespace {

// The last "</body", in any case; npos when there is none.
std::size_t LastBodyEnd(std::string_view page) {
  static const char tag[] = "</body";
  const std::size_t length = sizeof tag - 1;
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
  for (const std::string& file : files)
    shown += (shown.empty() ? "" : " ") + file;
  std::string tag = std::string("<script src=\"") + ReloadScriptPath + "\" data-build=\"" +
                    std::to_string(build) + "\" data-files=\"" + shown + "\"></script>";
  std::size_t at = LastBodyEnd(page);
  if (at == std::string_view::npos)
    at = page.size();
  std::string sent;
  sent.reserve(page.size() + tag.size());
  sent.append(page.substr(0, at));
  sent += tag;
  sent.append(page.substr(at));
  return sent;
}

const char* ReloadScript() {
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
  function showProblems(problems) {
    var panel = document.getElementById("pagebuilder-problems");
    if (!problems || problems.length === 0) {
      if (panel) panel.remove();
      return;
    }
    if (!panel) {
      panel = document.createElement("div");
      panel.id = "pagebuilder-problems";
      panel.setAttribute("role", "alert");
      panel.style.cssText = "position:fixed;left:0;right:0;top:0;max-height:60vh;overflow:auto;" +
        "z-index:2147483647;margin:0;padding:12px 16px;background:#3a0d0d;color:#fff;" +
        "font:13px/1.5 monospace;white-space:pre-wrap;box-shadow:0 2px 8px rgba(0,0,0,.5)";
    }
    panel.textContent = "";
    var head = document.createElement("div");
    head.style.fontWeight = "bold";
    head.textContent = "The last build told of " + problems.length +
      (problems.length === 1 ? " problem:" : " problems:");
    panel.appendChild(head);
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
    (document.body || document.documentElement).appendChild(panel);
  }
  function heard(kind, data) {
    if (kind === "build") {
      showProblems(data.problems);
      if (data.build > build) {
        build = data.build;
        changedFiles(data.changed.concat(data.gone));
      }
    } else if (kind === "state") {
      showProblems(data.problems);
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

const char* WorkerScript() {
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
