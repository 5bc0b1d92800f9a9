#include "serve/server.h"

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "serve/build_news.h"
#include "serve/content_types.h"
#include "serve/hosts.h"
#include "serve/reload_script.h"
#include "serve/request_path.h"
#include "serve/site_files.h"
#include "console/console.h"
#include "system/file_status.h"

namespace {

using Clock = std::chrono::steady_clock;

// How many builds' news a stream that fell behind can catch up on; further behind, its tabs
// are told to reload.
constexpr std::size_t RecentBuilds = 64;

// How many changes of served files a stream that fell behind can catch up on.
constexpr std::size_t RecentChanges = 64;

// A connection suspended until there is news, or until its time.
struct Sleeper {
  MHD_Connection* Connection = nullptr;
  Clock::time_point Until;
  // Whether it is an event stream's, which a change of a served file wakes too.
  bool Stream = false;
};

// One open connection, to cut a request's head that comes too slowly.
struct Link {
  Clock::time_point HeadBegan;
  bool HeadDone = false;
  bool Cut = false;
  MHD_socket Socket = MHD_INVALID_SOCKET;
};

// One request, from its head to its end.
struct Request {
  Clock::time_point Arrived;
};

// A build as its event tells it.
struct BuildEvent {
  long long Id = 0;
  std::string Json;
};

// A file that a tab loaded and no build writes, with what it was when last looked at.
struct ServedFile {
  std::filesystem::path Path;
  std::string UrlPath;
  bool Exists = false;
  FileStatus Status;
};

// A change of served files, told to the streams.
struct FilesChange {
  long long Number = 0;
  std::string Event;
};

// The one piece of state that the threads share (the watch's, the library's, and the
// server's clock), always under its lock; each hands the others what they need through it.
struct Handover {
  std::mutex Lock;
  // Signalled when the last file being read is read, for a build waiting to begin.
  std::condition_variable ReadsEnded;
  // Signalled when the clock has something sooner to do, or the server stops, or the last
  // stream ended once it stops.
  std::condition_variable Nudged;
  bool ClockNudged = false;
  // Whether a build runs; the first runs as soon as the server starts.
  bool Building = true;
  // How many files the library's thread is reading, which a build waits for before it
  // begins.
  int Reading = 0;
  bool Stopping = false;
  // The last build's news, made once and then only read; and the events of the last
  // builds, oldest first, for streams that catch up.
  std::shared_ptr<const BuildNews> Last;
  std::deque<BuildEvent> Recent;
  // The last changes of served files, and how many there were in all.
  std::deque<FilesChange> Changes;
  long long ChangeCount = 0;
  // The connections suspended until there is news or their time, which whoever takes them
  // from here resumes.
  std::vector<Sleeper> Sleepers;
  // The open connections, which the library's thread adds and removes (before it closes
  // their sockets) and the clock cuts when their head comes too slowly.
  std::set<Link*> Links;
  // How many event streams are open.
  int Streams = 0;
  // Files served that no build writes, for the clock to look at.
  std::vector<ServedFile> NewlyServed;
};

struct Stream {
  Server* Owner = nullptr;
  MHD_Connection* Connection = nullptr;
  // What is still to be sent.
  std::string Pending;
  // The last build told, and the count of changes of served files told.
  long long LastSent = 0;
  long long LastChange = 0;
  Clock::time_point NextBeat;
};

}  // namespace

struct Server {
  // Set before the server's thread starts, then only read.
  std::filesystem::path Root;
  int Port = 0;
  bool Loopback = true;
  // Builds are told as this plus their number: milliseconds since 1970 times 1000, so that
  // a server started later tells larger numbers.
  long long IdBase = 0;
  // template.xml and page.xml, before a build has told which markup files it read.
  std::set<std::filesystem::path> FirstMarkupFiles;
  MHD_Daemon* Daemon = nullptr;
  // The server's clock, which resumes what waited its time, looks at the served files and
  // cuts slow heads; the library runs the connections on a thread of its own.
  std::thread Clock;

  Handover News;

  // The library's thread's own: the files already noted as served.
  std::set<std::filesystem::path> Noted;
};

namespace {

std::shared_ptr<const BuildNews> LastNews(Handover& news) {
  return news.Last;
}

long long IdOf(const Server& server, const std::shared_ptr<const BuildNews>& news) {
  return news ? news->Id : server.IdBase;
}

// The headers every answer carries.
void AddHeaders(MHD_Response* response, const char* type, long long build) {
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "X-Pagebuilder-Build", std::to_string(build).c_str());
}

MHD_Result Send(MHD_Connection* connection, unsigned status, const std::string& body,
                const char* type, long long build,
                const std::vector<std::pair<const char*, std::string>>& more = {}) {
  MHD_Response* response = MHD_create_response_from_buffer(
      body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr)
    return MHD_NO;
  AddHeaders(response, type, build);
  for (const auto& [name, value] : more)
    MHD_add_response_header(response, name, value.c_str());
  MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result SendText(MHD_Connection* connection, unsigned status, const char* text,
                    long long build) {
  return Send(connection, status, std::string(text) + "\n", "text/plain; charset=utf-8", build);
}

std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// A URL path shown as text: its %XX decoded, for the eye alone.
std::string Shown(std::string_view path) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string shown;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0) {
      shown += static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2]));
      i += 2;
    } else {
      shown += path[i];
    }
  }
  return shown;
}

bool ReadWhole(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return !in.bad();
}

// The server's own page of "not found", listing the pages the last build wrote.
std::string NotFoundPage(std::string_view url, const std::shared_ptr<const BuildNews>& news) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Not found</title>"
      "</head>\n<body style=\"font-family:sans-serif;margin:2em\">\n<h1>Not found</h1>\n<p>No "
      "file of the site is served as <code>" +
      HtmlEscaped(Shown(url)) + "</code>.</p>\n";
  if (!news) {
    page += "<p>The first build has not ended yet.</p>\n";
  } else if (news->PagePaths.empty()) {
    page += "<p>The last build wrote no page.</p>\n";
  } else {
    page += "<p>The pages the last build wrote:</p>\n<ul>\n";
    for (const std::string& path : news->PagePaths)
      page += "<li><a href=\"" + HtmlEscaped(path) + "\">" + HtmlEscaped(Shown(path)) +
              "</a></li>\n";
    page += "</ul>\n";
  }
  return page + "</body>\n</html>\n";
}

MHD_Result SendNotFound(Server& server, MHD_Connection* connection, std::string_view url,
                        const RequestPath& request, const std::shared_ptr<const BuildNews>& news) {
  long long build = IdOf(server, news);
  std::vector<std::string> would = WouldReach(request);
  RequestPath own;
  own.Segments.push_back("404.html");
  SiteFile site =
      FindSiteFile(server.Root, own, news ? news->MarkupFiles : server.FirstMarkupFiles);
  std::string page;
  if (site.Found != SiteFile::Kind::File || !ReadWhole(site.Path, page))
    page = NotFoundPage(url, news);
  return Send(connection, MHD_HTTP_NOT_FOUND, WithReloadScript(page, build, would),
              ContentTypeOf("404.html"), build);
}

// A large file, read as it is sent.
ssize_t ReadFilePiece(void* cls, std::uint64_t position, char* buffer, std::size_t most) {
  auto* in = static_cast<std::ifstream*>(cls);
  in->clear();
  in->seekg(static_cast<std::streamoff>(position));
  in->read(buffer, static_cast<std::streamsize>(most));
  std::streamsize read = in->gcount();
  if (read <= 0)
    return MHD_CONTENT_READER_END_WITH_ERROR;
  return static_cast<ssize_t>(read);
}

void CloseFile(void* cls) {
  delete static_cast<std::ifstream*>(cls);
}

// Notes a file a tab loaded, which no build writes, to tell the tabs when it changes.
void NoteServed(Server& server, const SiteFile& file,
                const std::shared_ptr<const BuildNews>& news) {
  if (news && news->PageSet.count(file.UrlPath) > 0)
    return;
  if (server.Noted.count(file.Path) > 0 || server.Noted.size() >= MaxServedFiles)
    return;
  server.Noted.insert(file.Path);
  ServedFile served;
  served.Path = file.Path;
  served.UrlPath = file.UrlPath;
  served.Exists = LookAtFile(file.Path.string().c_str(), served.Status);
  std::lock_guard<std::mutex> lock(server.News.Lock);
  server.News.NewlyServed.push_back(std::move(served));
  server.News.ClockNudged = true;
  server.News.Nudged.notify_all();
}

// Suspends `connection` until there is news or `until`, under the lock, so that news that
// comes after finds it among the sleepers.
void Suspend(Server& server, MHD_Connection* connection, Clock::time_point until, bool stream) {
  MHD_suspend_connection(connection);
  server.News.Sleepers.push_back(Sleeper{connection, until, stream});
  server.News.ClockNudged = true;
  server.News.Nudged.notify_all();
}

MHD_Result SendFile(Server& server, MHD_Connection* connection, const char* url,
                    const std::shared_ptr<const BuildNews>& news) {
  long long build = IdOf(server, news);
  RequestPath request = ReadRequestPath(url);
  SiteFile file =
      FindSiteFile(server.Root, request, news ? news->MarkupFiles : server.FirstMarkupFiles);
  if (file.Found == SiteFile::Kind::Folder)
    return Send(connection, MHD_HTTP_FOUND, "", "text/plain; charset=utf-8", build,
                {{MHD_HTTP_HEADER_LOCATION, file.UrlPath}});
  if (file.Found == SiteFile::Kind::Missing)
    return SendNotFound(server, connection, url, request, news);
  const char* type = ContentTypeOf(file.Path.filename().string());
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(file.Path, error);
  if (error)
    return SendNotFound(server, connection, url, request, news);
  if (!IsPageType(type))
    NoteServed(server, file, news);
  if (size > WholeFileBytes && !IsPageType(type)) {
    auto* in = new std::ifstream(file.Path, std::ios::binary);
    if (!*in) {
      delete in;
      return SendNotFound(server, connection, url, request, news);
    }
    MHD_Response* response =
        MHD_create_response_from_callback(size, 64 * 1024, ReadFilePiece, in, CloseFile);
    if (response == nullptr) {
      delete in;
      return MHD_NO;
    }
    AddHeaders(response, type, build);
    MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
  }
  std::string bytes;
  if (!ReadWhole(file.Path, bytes))
    return SendNotFound(server, connection, url, request, news);
  if (IsPageType(type))
    bytes = WithReloadScript(bytes, build, {file.UrlPath});
  return Send(connection, MHD_HTTP_OK, bytes, type, build);
}

// What a stream that last told `since` is to send first: the builds after it, when they are
// still known; a word to reload when they are not, or `since` is of another server; and the
// last build's problems.
void CatchUp(Server& server, Stream& stream, long long since) {
  std::lock_guard<std::mutex> lock(server.News.Lock);
  stream.LastChange = server.News.ChangeCount;
  ++server.News.Streams;
  std::shared_ptr<const BuildNews> last = LastNews(server.News);
  if (!last) {
    // The first build's news will be told, with every page of it.
    stream.LastSent = since >= server.IdBase ? since : server.IdBase;
    return;
  }
  stream.LastSent = last->Id;
  const auto& recent = server.News.Recent;
  bool known = since >= server.IdBase && since <= last->Id && recent.front().Id <= since + 1;
  if (since >= 0 && !known) {
    stream.Pending += EventText("reset", last->Id, "{\"build\":" + std::to_string(last->Id) + "}");
    return;
  }
  for (const BuildEvent& event : recent)
    if (since >= 0 && event.Id > since)
      stream.Pending += EventText("build", event.Id, event.Json);
  stream.Pending += EventText("state", last->Id, last->Json);
}

ssize_t ReadStream(void* cls, std::uint64_t, char* buffer, std::size_t most) {
  Stream& stream = *static_cast<Stream*>(cls);
  Server& server = *stream.Owner;
  Clock::time_point now = Clock::now();
  if (stream.Pending.empty()) {
    std::lock_guard<std::mutex> lock(server.News.Lock);
    const auto& recent = server.News.Recent;
    if (!recent.empty() && recent.front().Id > stream.LastSent + 1 &&
        stream.LastSent >= server.IdBase + 1) {
      // Fell behind further than the news kept.
      stream.LastSent = recent.back().Id;
      stream.Pending += EventText("reset", stream.LastSent,
                                  "{\"build\":" + std::to_string(stream.LastSent) + "}");
    }
    for (const BuildEvent& event : recent) {
      if (event.Id > stream.LastSent) {
        stream.Pending += EventText("build", event.Id, event.Json);
        stream.LastSent = event.Id;
      }
    }
    for (const FilesChange& change : server.News.Changes) {
      if (change.Number > stream.LastChange) {
        stream.Pending += change.Event;
        stream.LastChange = change.Number;
      }
    }
    if (stream.Pending.empty() && now >= stream.NextBeat)
      stream.Pending = ": still serving\n\n";
    if (stream.Pending.empty()) {
      if (server.News.Stopping)
        return MHD_CONTENT_READER_END_OF_STREAM;
      Suspend(server, stream.Connection, stream.NextBeat, true);
      return 0;
    }
  }
  stream.NextBeat = now + std::chrono::seconds(HeartbeatSeconds);
  std::size_t length = std::min(most, stream.Pending.size());
  std::memcpy(buffer, stream.Pending.data(), length);
  stream.Pending.erase(0, length);
  return static_cast<ssize_t>(length);
}

void EndStream(void* cls) {
  auto* stream = static_cast<Stream*>(cls);
  Handover& news = stream->Owner->News;
  {
    std::lock_guard<std::mutex> lock(news.Lock);
    --news.Streams;
    news.Nudged.notify_all();
  }
  delete stream;
}

long long NumberOf(const char* text) {
  if (text == nullptr || *text == '\0')
    return -1;
  long long number = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || number > LLONG_MAX / 10 - 10)
      return -1;
    number = number * 10 + (*c - '0');
  }
  return number;
}

MHD_Result OpenStream(Server& server, MHD_Connection* connection, const char* host) {
  const char* origin =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ORIGIN);
  long long build;
  {
    std::lock_guard<std::mutex> lock(server.News.Lock);
    build = IdOf(server, LastNews(server.News));
  }
  if (!SameSiteOrigin(origin, host))
    return SendText(connection, MHD_HTTP_FORBIDDEN, "Forbidden: a page of another site", build);
  // A browser that connects again says which build it heard last.
  long long since =
      NumberOf(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Last-Event-ID"));
  if (since < 0)
    since = NumberOf(MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "since"));
  MHD_Response* response = nullptr;
  auto* stream = new Stream;
  stream->Owner = &server;
  stream->Connection = connection;
  stream->Pending = "retry: " + std::to_string(ReconnectMilliseconds) + "\n\n";
  stream->NextBeat = Clock::now() + std::chrono::seconds(HeartbeatSeconds);
  CatchUp(server, *stream, since);
  response =
      MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, ReadStream, stream, EndStream);
  if (response == nullptr) {
    EndStream(stream);
    return MHD_NO;
  }
  AddHeaders(response, "text/event-stream; charset=utf-8", build);
  MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return queued;
}

Link* LinkOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info != nullptr ? static_cast<Link*>(info->socket_context) : nullptr;
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, std::size_t* uploadSize, void** state) {
  Server& server = *static_cast<Server*>(cls);
  if (*state == nullptr) {
    auto* request = new Request;
    request->Arrived = Clock::now();
    *state = request;
    std::lock_guard<std::mutex> lock(server.News.Lock);
    if (Link* link = LinkOf(connection))
      link->HeadDone = true;
    // Answered once the request is read whole, so that the connection can stay open for the
    // next: an answer before then closes it.
    return MHD_YES;
  }
  // A body is no part of what is asked: it is read and dropped.
  if (*uploadSize != 0) {
    *uploadSize = 0;
    return MHD_YES;
  }
  Request& request = *static_cast<Request*>(*state);
  const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
  long long build;
  {
    std::lock_guard<std::mutex> lock(server.News.Lock);
    build = IdOf(server, LastNews(server.News));
  }
  if (server.Loopback && !LoopbackHost(host, server.Port))
    return SendText(connection, MHD_HTTP_FORBIDDEN,
                    "Forbidden: this server answers requests for localhost alone", build);
  if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
    return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method not allowed: GET or HEAD\n",
                "text/plain; charset=utf-8", build, {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD"}});
  std::string_view path(url);
  if (path == EventsPath)
    return OpenStream(server, connection, host);
  if (path == ReloadScriptPath)
    return Send(connection, MHD_HTTP_OK, ReloadScript(), "text/javascript; charset=utf-8", build);
  if (path == WorkerScriptPath)
    return Send(connection, MHD_HTTP_OK, WorkerScript(), "text/javascript; charset=utf-8", build);
  // The server's own paths are never the site's: .pagebuilder is never served.
  std::unique_lock<std::mutex> lock(server.News.Lock);
  Clock::time_point bound = request.Arrived + std::chrono::seconds(BuildWaitSeconds);
  if (server.News.Building && !server.News.Stopping && Clock::now() < bound) {
    Suspend(server, connection, bound, false);
    return MHD_YES;
  }
  if (server.News.Building && server.News.Stopping) {
    lock.unlock();
    return SendText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "The server is stopping", build);
  }
  bool early = server.News.Building;
  ++server.News.Reading;
  std::shared_ptr<const BuildNews> news = LastNews(server.News);
  lock.unlock();
  if (early)
    TellServedBeforeBuildEnded(url, BuildWaitSeconds);
  MHD_Result result = SendFile(server, connection, url, news);
  lock.lock();
  if (--server.News.Reading == 0)
    server.News.ReadsEnded.notify_all();
  return result;
}

void Completed(void* cls, MHD_Connection* connection, void** state,
               MHD_RequestTerminationCode) {
  delete static_cast<Request*>(*state);
  *state = nullptr;
  Server& server = *static_cast<Server*>(cls);
  std::lock_guard<std::mutex> lock(server.News.Lock);
  if (Link* link = LinkOf(connection)) {
    link->HeadDone = false;
    link->HeadBegan = Clock::now();
  }
}

void Noted(void* cls, MHD_Connection* connection, void** socketContext,
           MHD_ConnectionNotificationCode code) {
  Server& server = *static_cast<Server*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* link = new Link;
    link->HeadBegan = Clock::now();
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info != nullptr)
      link->Socket = info->connect_fd;
    *socketContext = link;
    std::lock_guard<std::mutex> lock(server.News.Lock);
    server.News.Links.insert(link);
    server.News.ClockNudged = true;
    server.News.Nudged.notify_all();
  } else {
    // Told before the library closes the socket: the clock never cuts another's.
    auto* link = static_cast<Link*>(*socketContext);
    {
      std::lock_guard<std::mutex> lock(server.News.Lock);
      server.News.Links.erase(link);
    }
    delete link;
    *socketContext = nullptr;
  }
}

// The path is decoded once, by the server itself, so that %2f and %00 are seen for what they
// are: the library is asked to leave it as it came.
std::size_t LeaveEscaped(void*, MHD_Connection*, char* text) {
  return std::strlen(text);
}

// Cuts the connections whose request head has taken too long, under the lock; gives the
// time of the next that could.
Clock::time_point CutSlowHeads(Handover& news, Clock::time_point now, Clock::time_point next) {
  const auto limit = std::chrono::seconds(HeadSeconds);
  for (Link* link : news.Links) {
    if (link->HeadDone || link->Cut)
      continue;
    if (now - link->HeadBegan >= limit) {
      ShutDownSocket(static_cast<std::intptr_t>(link->Socket));
      link->Cut = true;
    } else {
      next = std::min(next, link->HeadBegan + limit);
    }
  }
  return next;
}

// Looks at the files the tabs loaded; the paths of those that changed.
std::vector<std::string> LookAtServed(std::vector<ServedFile>& served) {
  std::vector<std::string> changed;
  for (ServedFile& file : served) {
    FileStatus status;
    bool exists = LookAtFile(file.Path.string().c_str(), status);
    if (exists == file.Exists && (!exists || SameLook(status, file.Status)))
      continue;
    file.Exists = exists;
    file.Status = status;
    changed.push_back(file.UrlPath);
  }
  return changed;
}

// The server's clock: resumes what waited its time (a request past the bound, a stream due
// a heartbeat), cuts the heads that come too slowly, and while a stream is open looks at the
// files served, telling the streams of a change. Idle, it sleeps until the next such time.
void RunClock(Server& server) {
  Handover& news = server.News;
  // The clock's own: the files served that no build writes.
  std::vector<ServedFile> served;
  Clock::time_point nextLook = Clock::now();
  std::unique_lock<std::mutex> lock(news.Lock);
  while (!news.Stopping) {
    Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::hours(1);
    std::vector<MHD_Connection*> due;
    for (auto it = news.Sleepers.begin(); it != news.Sleepers.end();) {
      if (it->Until <= now) {
        due.push_back(it->Connection);
        it = news.Sleepers.erase(it);
      } else {
        next = std::min(next, it->Until);
        ++it;
      }
    }
    next = CutSlowHeads(news, now, next);
    for (ServedFile& file : news.NewlyServed)
      served.push_back(std::move(file));
    news.NewlyServed.clear();
    // With no such file to look at, the clock sleeps until a stream's heartbeat.
    bool listened = news.Streams > 0 && !served.empty();
    lock.unlock();
    for (MHD_Connection* connection : due)
      MHD_resume_connection(connection);
    std::vector<std::string> changed;
    if (listened && now >= nextLook) {
      changed = LookAtServed(served);
      nextLook = now + std::chrono::milliseconds(ServedLookMilliseconds);
    }
    lock.lock();
    if (!changed.empty()) {
      std::string json = "{\"changed\":[";
      for (std::size_t i = 0; i != changed.size(); ++i)
        json += (i == 0 ? "" : ",") + JsonString(changed[i]);
      json += "]}";
      news.Changes.push_back(FilesChange{++news.ChangeCount, EventText("change", -1, json)});
      if (news.Changes.size() > RecentChanges)
        news.Changes.pop_front();
      std::vector<MHD_Connection*> streams;
      for (auto it = news.Sleepers.begin(); it != news.Sleepers.end();) {
        if (it->Stream) {
          streams.push_back(it->Connection);
          it = news.Sleepers.erase(it);
        } else {
          ++it;
        }
      }
      lock.unlock();
      for (MHD_Connection* connection : streams)
        MHD_resume_connection(connection);
      lock.lock();
    }
    if (listened)
      next = std::min(next, nextLook);
    news.Nudged.wait_until(lock, next, [&news] { return news.Stopping || news.ClockNudged; });
    news.ClockNudged = false;
  }
}

}  // namespace

Server* StartServer(ListenSocket socket, const IpAddress& address, std::string& reason) {
  auto server = std::make_unique<Server>();
  std::error_code error;
  server->Root = std::filesystem::canonical(std::filesystem::current_path(), error);
  if (error) {
    reason = error.message();
    CloseListenSocket(socket);
    return nullptr;
  }
  server->Port = socket.Port;
  server->Loopback = IsLoopback(address);
  server->IdBase = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() *
                   1000;
  for (const char* name : {"template.xml", "page.xml"})
    server->FirstMarkupFiles.insert(std::filesystem::weakly_canonical(server->Root / name, error));
  // The library's own thread polls every connection, so that an event stream holds no thread,
  // and a connection resumed from another thread wakes it. With poll() (or select()), never
  // epoll: the library's epoll tells of a socket only when something new comes, and takes a
  // read shorter than its buffer for the last there is, so a client whose bytes and close
  // came together, before they were read (as they do on a busy machine), was closed only at
  // its idle timeout. poll() tells of the close for as long as it is there.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_ALLOW_SUSPEND_RESUME;
  if (MHD_is_feature_supported(MHD_FEATURE_POLL) == MHD_YES)
    flags |= MHD_USE_POLL;
  if (address.IPv6)
    flags |= MHD_USE_IPv6;
  server->Daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, Answer, server.get(), MHD_OPTION_LISTEN_SOCKET,
      static_cast<MHD_socket>(socket.Handle), MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemoryBytes, MHD_OPTION_CONNECTION_LIMIT,
      MaxConnections, MHD_OPTION_NOTIFY_COMPLETED, Completed, server.get(),
      MHD_OPTION_NOTIFY_CONNECTION, Noted, server.get(), MHD_OPTION_UNESCAPE_CALLBACK,
      LeaveEscaped, server.get(), MHD_OPTION_END);
  if (server->Daemon == nullptr) {
    reason = "the HTTP library could not start";
    CloseListenSocket(socket);
    return nullptr;
  }
  Server* started = server.release();
  started->Clock = std::thread(RunClock, std::ref(*started));
  return started;
}

void ServerBuildBegins(Server& server) {
  std::unique_lock<std::mutex> lock(server.News.Lock);
  server.News.Building = true;
  server.News.ReadsEnded.wait(lock, [&server] { return server.News.Reading == 0; });
}

void ServerBuildEnded(Server& server, const BuildEnd& end) {
  auto news = std::make_shared<const BuildNews>(NewsOf(end, server.IdBase + end.Number, server.Root));
  std::vector<Sleeper> sleepers;
  {
    std::lock_guard<std::mutex> lock(server.News.Lock);
    server.News.Building = false;
    server.News.Recent.push_back(BuildEvent{news->Id, news->Json});
    server.News.Last = std::move(news);
    if (server.News.Recent.size() > RecentBuilds)
      server.News.Recent.pop_front();
    sleepers.swap(server.News.Sleepers);
  }
  for (const Sleeper& sleeper : sleepers)
    MHD_resume_connection(sleeper.Connection);
}

void StopServer(Server* server) {
  if (server == nullptr)
    return;
  Handover& news = server->News;
  std::vector<Sleeper> sleepers;
  {
    std::lock_guard<std::mutex> lock(news.Lock);
    news.Stopping = true;
    sleepers.swap(news.Sleepers);
    news.Nudged.notify_all();
  }
  server->Clock.join();
  // Every suspended connection is resumed before the library stops, as it asks: the streams
  // end, and a request that waited is answered.
  for (const Sleeper& sleeper : sleepers)
    MHD_resume_connection(sleeper.Connection);
  {
    std::unique_lock<std::mutex> lock(news.Lock);
    news.Nudged.wait_for(lock, std::chrono::seconds(1), [&news] { return news.Streams == 0; });
  }
  MHD_stop_daemon(server->Daemon);
  delete server;
}
