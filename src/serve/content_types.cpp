/*
 * Looks up a file's type in a table by the text after the last dot of its name, and tells whether
 * a type is the page type. ContentTypeOf isolates the extension and SameLetters compares it with
 * the rows in turn. The page rows and IsPageType share one constant, so they agree whatever its
 * text.
 */
#include "serve/content_types.h"

#include <cstring>

namespace {

struct TypeOf {
  const char* Extension;
  const char* Type;
};

constexpr char PageType[] = "text/html; charset=utf-8";

const TypeOf Types[] = {
    {"html", PageType},
    {"htm", PageType},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"svg", "image/svg+xml; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"xml", "application/xml; charset=utf-8"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"pdf", "application/pdf"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"wasm", "application/wasm"},
};

// Only the first text is lowered, so the table must hold lowercase extensions; equal lengths keep
// b[i] within its text.
bool SameLetters(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b))
    return false;
  for (std::size_t i = 0; i != a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i])
      return false;
  }
  return true;
}

}  // namespace

const char* ContentTypeOf(std::string_view name) {
  std::size_t slash = name.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = last.find_last_of('.');
  // A leading dot starts no extension, so ".html" gets the fallback, while "a." leaves an empty
  // one that matches no row.
  if (dot != std::string_view::npos && dot != 0) {
    std::string_view extension = last.substr(dot + 1);
    for (const TypeOf& type : Types)
      if (SameLetters(extension, type.Extension))
        return type.Type;
  }
  return "application/octet-stream";
}

bool IsPageType(const char* type) {
  return std::strcmp(type, PageType) == 0;
}
