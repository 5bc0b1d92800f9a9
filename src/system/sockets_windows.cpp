/*
 * Makes listening TCP sockets through Winsock and reads IP addresses from text. Parsing and
 * listening both start Winsock first, on whichever call comes first. ListenOn takes the address
 * that ParseIpAddress filled in, and hands back a handle that stays open until it is closed by its
 * holder.
 */
#include "system/sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <system_error>

namespace {

constexpr int Backlog = 128;

bool Fail(std::string& reason) {
  reason = std::system_category().message(WSAGetLastError());
  return false;
}

// Winsock must be started once before any socket is made; it stays until the program ends.
bool StartWinsock() {
  // Run once, even when threads race here; a failure is kept too, so later calls return false
  // without another try.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace

bool ParseIpAddress(const char* text, IpAddress& address) {
  address = IpAddress();
  StartWinsock();
  if (inet_pton(AF_INET, text, address.Bytes) == 1)
    return true;
  // Stays set even when the text is neither kind, so only the return value tells whether the
  // address holds. "::1" fails as IPv4, then gives fifteen zero bytes and a 1.
  address.IPv6 = true;
  return inet_pton(AF_INET6, text, address.Bytes) == 1;
}

bool ListenOn(const IpAddress& address, int port, ListenSocket& listening, std::string& reason) {
  if (!StartWinsock())
    return Fail(reason);
  SOCKET handle = socket(address.IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == INVALID_SOCKET)
    return Fail(reason);
  // Windows lets another program take a port that one listens on unless told otherwise.
  BOOL on = TRUE;
  setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  sockaddr_storage storage{};
  int length = 0;
  if (address.IPv6) {
    setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
    auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
    six->sin6_family = AF_INET6;
    six->sin6_port = htons(static_cast<u_short>(port));
    std::memcpy(&six->sin6_addr, address.Bytes, 16);
    length = sizeof *six;
  } else {
    auto* four = reinterpret_cast<sockaddr_in*>(&storage);
    four->sin_family = AF_INET;
    four->sin_port = htons(static_cast<u_short>(port));
    std::memcpy(&four->sin_addr, address.Bytes, 4);
    length = sizeof *four;
  }
  if (bind(handle, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      listen(handle, Backlog) != 0) {
    // The reason is read before closesocket, which may change the thread's last error.
    Fail(reason);
    closesocket(handle);
    return false;
  }
  int bound = sizeof storage;
  // Asked for port 0, bind picked a free one, which only the system can tell.
  getsockname(handle, reinterpret_cast<sockaddr*>(&storage), &bound);
  listening.Port = ntohs(address.IPv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  listening.Handle = static_cast<std::intptr_t>(handle);
  return true;
}

void CloseListenSocket(ListenSocket& listening) {
  if (listening.Handle != NoSocket)
    closesocket(static_cast<SOCKET>(listening.Handle));
  // Makes a second call do nothing, rather than close a handle the system may have given out
  // again.
  listening.Handle = NoSocket;
}

void ShutDownSocket(std::intptr_t handle) {
  shutdown(static_cast<SOCKET>(handle), SD_BOTH);
}
