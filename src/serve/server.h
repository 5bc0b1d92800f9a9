#pragma once

#include <string>

#include "watch/watch_hooks.h"
#include "system/sockets.h"

// The server of the site: the files of the working folder over HTTP, each page with the
// reload script in it, and an event stream that tells the tabs of each build. It knows of
// the build only what the watch tells it, through ServerBuildBegins and ServerBuildEnded.
//
// Threads: the library runs every connection on one thread of its own, where all its
// callbacks run and which alone touches what each request and stream keeps; the server's clock,
// a thread of its own, resumes what waited its time, looks at the files served and cuts slow
// heads; the watch's thread builds. They share one hand-over, always under its lock: whether a
// build runs, the news of the last builds, the connections suspended until there is news
// (whoever takes one from there resumes it), and the open connections.

// A request that comes while a build runs waits for it, up to this long; then it is answered
// with what the folder holds, and the console says so.
constexpr int BuildWaitSeconds = 30;

// An event stream with nothing to tell sends a comment this often, so that the browser, and
// any proxy between, keeps it open, and a stream whose tab is gone is found closed.
constexpr int HeartbeatSeconds = 20;

// A connection that sends nothing for this long is closed (the library's own timeout).
constexpr unsigned IdleSeconds = 10;

// A request's line and headers must come whole within this long of the connection being
// made, or of the request before on it: a client that sends them a byte at a time, keeping
// the idle timeout from ever running out, is cut then.
constexpr int HeadSeconds = 15;

// What one connection may hold of a request's line and headers and of what it sends,
// the library's default: a request larger is refused by the library (431 or 414).
constexpr std::size_t ConnectionMemoryBytes = 32 * 1024;

// Connections held at once, streams included: a browser keeps six and one stream for all its
// tabs, so this serves dozens of browsers, and bounds what a flood of connections takes.
constexpr unsigned MaxConnections = 512;

// A file larger than this is sent from the file as it goes, not read whole first.
constexpr std::size_t WholeFileBytes = 16 * 1024 * 1024;

// While a tab listens, the files it loaded that no build writes (stylesheets, images,
// scripts) are looked at this often, so that a change to one reaches it; never when no tab
// listens.
constexpr int ServedLookMilliseconds = 500;

// How many such files are watched at most, the first served.
constexpr std::size_t MaxServedFiles = 1000;

struct Server;

// Starts serving the working folder on `socket`, listening on `address` already, which the
// server takes. Null, with the reason in `reason`, when the library cannot start.
Server* StartServer(ListenSocket socket, const IpAddress& address, std::string& reason);

// A build begins: requests for files wait from now on, once those being read are done.
void ServerBuildBegins(Server& server);

// A build ended: the waiting requests are answered, and each stream tells of it.
void ServerBuildEnded(Server& server, const BuildEnd& end);

// Ends every stream and connection, stops the server's thread, and frees it.
void StopServer(Server* server);
