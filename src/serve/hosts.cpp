/*
 * Decides from a request's Host and Origin headers whether it is meant for this server, and tells
 * loopback addresses from others. LoopbackHost splits the host into name and port, checks the port
 * first, then takes the name as localhost or hands it to the address parser and IsLoopback.
 * SameSiteOrigin stands apart and compares whole texts.
 */
#include "serve/hosts.h"

#include <string_view>

namespace {

bool IsLocalhost(std::string_view name) {
  static const char localhost[] = "localhost";
  if (name.size() != sizeof localhost - 1)
    return false;
  for (std::size_t i = 0; i != name.size(); ++i) {
    char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != localhost[i])
      return false;
  }
  return true;
}

}  // namespace

bool IsLoopback(const IpAddress& address) {
  const unsigned char* b = address.Bytes;
  if (!address.IPv6)
    return b[0] == 127;
  // Both IPv6 forms taken, ::1 and the mapped one, start with ten zero bytes.
  for (int i = 0; i != 10; ++i)
    if (b[i] != 0)
      return false;
  bool zeros = b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0;
  if (zeros && b[15] == 1)
    return true;
  // ::ffff:127.x.x.x
  return b[10] == 0xff && b[11] == 0xff && b[12] == 127;
}

std::string UrlHostOf(const std::string& text) {
  return text.find(':') != std::string::npos ? "[" + text + "]" : text;
}

bool LoopbackHost(const char* host, int port) {
  if (host == nullptr)
    return false;
  std::string_view text(host);
  std::string_view name;
  std::string_view rest;
  bool bracketed = !text.empty() && text.front() == '[';
  if (bracketed) {
    std::size_t end = text.find(']');
    if (end == std::string_view::npos)
      return false;
    // "[::1]:8080" has its closing bracket at 4, so the name is "::1" and the rest ":8080".
    name = text.substr(1, end - 1);
    rest = text.substr(end + 1);
  } else {
    std::size_t colon = text.find(':');
    name = text.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
  }
  std::string wanted = ":" + std::to_string(port);
  if (!(rest == wanted || (rest.empty() && port == 80)))
    return false;
  if (!bracketed && IsLocalhost(name))
    return true;
  IpAddress address;
  std::string literal(name);
  if (!ParseIpAddress(literal.c_str(), address) || address.IPv6 != bracketed)
    return false;
  return IsLoopback(address);
}

bool SameSiteOrigin(const char* origin, const char* host) {
  if (origin == nullptr)
    return true;
  return host != nullptr && std::string_view(origin) == "http://" + std::string(host);
}
