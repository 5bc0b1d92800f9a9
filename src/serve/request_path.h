#pragma once

#include <string>
#include <string_view>
#include <vector>

// A request's path, read as the server takes it: decoded once, and refused whole when any
// spelling of it could reach outside the folder served or a name that is not served.

// The longest path taken, undecoded: no file of a site needs more, and a path past it is
// refused before anything is looked at.
constexpr std::size_t MaxRequestPath = 4096;

struct RequestPath {
  // Whether it is refused: answered 404, telling nothing of why.
  bool Refused = false;
  // Its segments, decoded, none empty: "/a/b.html" gives "a", "b.html"; "/" none.
  std::vector<std::string> Segments;
  // Whether it ends in "/", asking for a folder's index.html.
  bool Folder = false;
};

// Reads `raw`, the path as the request line gives it (without its query), decoding each %XX
// once. Refused: a path that does not begin with "/", is longer than MaxRequestPath, has an
// empty segment ("//"), a segment "." or ".." however spelled (%2e%2e), a segment beginning
// with "." (.git, .pagebuilder-pages), a "/" or a NUL spelled in a segment (%2f, %00), a
// backslash or a ":" (other systems' separators and drives), or a "%" not followed by two hex
// digits.
RequestPath ReadRequestPath(std::string_view raw);

// The path of a file of the folder, by its name relative to the folder ("blog/a b.html"), as
// a request spells it: "/blog/a%20b.html", each byte but letters, digits, "/" and "-._~"
// written %XX.
std::string UrlPathOf(std::string_view name);
