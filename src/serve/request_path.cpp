/*
 * Turns a raw request path into decoded segments or a refusal, and spells a file name back as a
 * URL path. ReadRequestPath goes through the text once, closing a segment at each slash and at the
 * end; the first bad byte or segment drops what was gathered. UrlPathOf encodes byte by byte and
 * refuses nothing.
 */
#include "serve/request_path.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

RequestPath Refused() {
  RequestPath path;
  path.Refused = true;
  return path;
}

}  // namespace

RequestPath ReadRequestPath(std::string_view raw) {
  if (raw.empty() || raw.front() != '/' || raw.size() > MaxRequestPath)
    return Refused();
  RequestPath path;
  std::string segment;
  // Each segment is decoded on its own, so that a "/" spelled %2f stays inside its segment
  // and is refused there, never taken for a separator.
  for (std::size_t i = 1; i <= raw.size(); ++i) {
    if (i == raw.size() || raw[i] == '/') {
      // The index runs one past the last byte, so the end closes a segment too: "/a/" gives "a"
      // and Folder, while "//" is refused.
      if (i == raw.size() && segment.empty()) {
        path.Folder = true;
        break;
      }
      if (segment.empty() || segment.front() == '.')
        return Refused();
      path.Segments.push_back(std::move(segment));
      segment.clear();
      continue;
    }
    char c = raw[i];
    if (c == '%') {
      int high = i + 1 < raw.size() ? HexValue(raw[i + 1]) : -1;
      int low = i + 2 < raw.size() ? HexValue(raw[i + 2]) : -1;
      if (high < 0 || low < 0)
        return Refused();
      c = static_cast<char>(high * 16 + low);
      // Both digits are skipped, so "%2541" becomes "%41" and is not decoded again.
      i += 2;
      if (c == '/' || c == '\0')
        return Refused();
    }
    if (c == '\\' || c == ':' || c == '\0')
      return Refused();
    segment += c;
  }
  return path;
}

std::string UrlPathOf(std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "/";
  for (char c : name) {
    // Where char is signed, a byte above 127 would index hex with a negative number.
    unsigned char byte = static_cast<unsigned char>(c);
    if (Unreserved(byte) || c == '/') {
      url += c;
    } else {
      url += '%';
      url += hex[byte >> 4];
      url += hex[byte & 15];
    }
  }
  return url;
}
