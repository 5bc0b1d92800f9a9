// pagebuilder-serve: the site built, served over HTTP from the folder it is built in, and
// built again whenever an input changes, the open tabs told of each build.
#include <string>

#include "cli/command_line.h"
#include "cli/options.h"
#include "console/console.h"
#include "serve/hosts.h"
#include "serve/server.h"
#include "system/sockets.h"
#include "watch/watch.h"

namespace {

// The port taken without --port, and how many after it are tried when it is taken: a second
// server of another site, started beside the first, finds a port of its own.
constexpr int DefaultPort = 8000;
constexpr int PortsAfterDefault = 10;

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0), NamesAFolder,
                                 Program::Server);
  int status = 0;
  if (AnsweredAlready(options, Program::Server, status))
    return status;
  const std::string bind = options.Bind.empty() ? "127.0.0.1" : options.Bind;
  IpAddress address;
  if (!ParseIpAddress(bind.c_str(), address)) {
    TellUsageError(UsageFault(Program::Server, "option '--bind' takes an IP address such as "
                                               "127.0.0.1 or ::1, not '" +
                                                   bind + "'")
                       .c_str());
    return ExitUsage;
  }
  if (!EnterFolders(options, Program::Server))
    return ExitUsage;
  // Listening before the first build: a port that cannot be had is told, and nothing built.
  const int first = options.Port >= 0 ? options.Port : DefaultPort;
  const int tries = options.Port >= 0 ? 1 : 1 + PortsAfterDefault;
  ListenSocket socket;
  std::string reason;
  bool listening = false;
  for (int i = 0; i != tries && !listening; ++i) {
    std::string why;
    listening = ListenOn(address, first + i, socket, why);
    if (reason.empty())
      reason = why;
  }
  const std::string asked = UrlHostOf(bind) + ":" + std::to_string(first);
  if (!listening) {
    TellNotListening(asked.c_str(), reason.c_str());
    return ExitUsage;
  }
  Server* server = StartServer(socket, address, reason);
  if (server == nullptr) {
    TellNotListening(asked.c_str(), reason.c_str());
    return ExitUsage;
  }
  const std::string url = "http://" + UrlHostOf(bind) + ":" + std::to_string(socket.Port) + "/";
  const bool othersReach = !IsLoopback(address);
  // The server always watches, and so leaves unchanged pages alone.
  options.Watch = true;
  BuildRecord record;
  BuildSettings settings = SettingsOf(options, record);
  KeptRecord kept;
  Remember(kept, settings);
  WatchHooks hooks;
  hooks.BuildBegins = [server] { ServerBuildBegins(*server); };
  hooks.BuildEnded = [server, &url, othersReach](const BuildEnd& end) {
    ServerBuildEnded(*server, end);
    TellServing(url.c_str(), othersReach);
  };
  WatchEnd end = WatchSite(
      settings,
      [&options, &kept](BuildSettings& watched) { return BuildOnce(options, watched, kept); },
      hooks);
  StopServer(server);
  return end == WatchEnd::OutOfMemory ? ExitOutOfMemory : 0;
}
