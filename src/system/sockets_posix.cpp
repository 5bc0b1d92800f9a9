#include "system/sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

// How many connections the system holds for the server before it takes them.
constexpr int Backlog = 128;

bool Fail(std::string& reason) {
  reason = std::system_category().message(errno);
  return false;
}

}  // namespace

bool ParseIpAddress(const char* text, IpAddress& address) {
  address = IpAddress();
  if (inet_pton(AF_INET, text, address.Bytes) == 1)
    return true;
  address.IPv6 = true;
  return inet_pton(AF_INET6, text, address.Bytes) == 1;
}

bool ListenOn(const IpAddress& address, int port, ListenSocket& listening, std::string& reason) {
  int family = address.IPv6 ? AF_INET6 : AF_INET;
  int handle = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle < 0)
    return Fail(reason);
  // A server started again soon after it stopped finds its port free, though the last
  // connections still linger; a port that another server listens on is still refused.
  int on = 1;
  setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (address.IPv6) {
    // An IPv6 address is that address alone, not IPv4's as well.
    setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
    six->sin6_family = AF_INET6;
    six->sin6_port = htons(static_cast<std::uint16_t>(port));
    std::memcpy(&six->sin6_addr, address.Bytes, 16);
    length = sizeof *six;
  } else {
    auto* four = reinterpret_cast<sockaddr_in*>(&storage);
    four->sin_family = AF_INET;
    four->sin_port = htons(static_cast<std::uint16_t>(port));
    std::memcpy(&four->sin_addr, address.Bytes, 4);
    length = sizeof *four;
  }
  if (bind(handle, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      listen(handle, Backlog) != 0) {
    Fail(reason);
    close(handle);
    return false;
  }
  socklen_t bound = sizeof storage;
  getsockname(handle, reinterpret_cast<sockaddr*>(&storage), &bound);
  listening.Port = ntohs(address.IPv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  listening.Handle = handle;
  return true;
}

void CloseListenSocket(ListenSocket& listening) {
  if (listening.Handle != NoSocket)
    close(static_cast<int>(listening.Handle));
  listening.Handle = NoSocket;
}

void ShutDownSocket(std::intptr_t handle) {
  shutdown(static_cast<int>(handle), SHUT_RDWR);
}
