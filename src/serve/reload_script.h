#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the server adds to the pages it sends, and the scripts behind it, served under
// /.pagebuilder/, where no file of the site can stand (a name beginning with "." is never
// served).

// The path of the event stream, and of the two scripts.
constexpr char EventsPath[] = "/.pagebuilder/events";
constexpr char ReloadScriptPath[] = "/.pagebuilder/reload.js";
constexpr char WorkerScriptPath[] = "/.pagebuilder/worker.js";

// How long a browser's event stream waits before it connects again once the server is gone,
// in milliseconds.
constexpr int ReconnectMilliseconds = 1000;

// `page` with the tag of the reload script put before its last "</body" (in any case), or at
// its end when it has none. The tag tells the script the build the page was sent from, and
// `files`, the paths of the files that the tab shows (UrlPathOf's): the one sent, or for a
// page of "not found", those that would have been.
std::string WithReloadScript(std::string_view page, long long build,
                             const std::vector<std::string>& files);

// The reload script, which each page loads: it hears of builds through the shared worker (or
// a stream of its own where a browser has none), reloads when the page or a file it loaded
// changed, swaps a changed stylesheet in place, and shows the build's problems over the page.
const char* ReloadScript();

// The shared worker, which holds one event stream for all the tabs of a browser.
const char* WorkerScript();
