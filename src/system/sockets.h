#pragma once

#include <cstdint>
#include <string>

// What a server needs of the system's sockets beside its HTTP library: an address read from
// its text, a socket made and bound before anything is built (so that a port taken is told
// with the system's reason, and a free one can be looked for), and a connection cut short.
// Linked only into the server.

// An IP address: 4 bytes, or 16 for IPv6.
struct IpAddress {
  bool IPv6 = false;
  unsigned char Bytes[16] = {};
};

// Reads an IPv4 address in dotted form (127.0.0.1) or an IPv6 one (::1), without brackets;
// false when `text` is neither.
bool ParseIpAddress(const char* text, IpAddress& address);

// A socket that listens for connections.
struct ListenSocket {
  // The system's handle, or NoSocket.
  std::intptr_t Handle = -1;
  // The port it listens on: the one asked, or the one the system chose for 0.
  int Port = 0;
};

// What ListenSocket holds when it holds none.
constexpr std::intptr_t NoSocket = -1;

// Listens on `address`, port `port` (0 for any free one); false with the system's words in
// `reason` when it cannot (the port taken, the address not this machine's).
bool ListenOn(const IpAddress& address, int port, ListenSocket& socket, std::string& reason);

// Closes a socket that ListenOn made and nothing else took.
void CloseListenSocket(ListenSocket& socket);

// Ends both ways of the connection `handle` at once, so that the library that holds it sees
// it closed at its next turn and closes it as its own.
void ShutDownSocket(std::intptr_t handle);
