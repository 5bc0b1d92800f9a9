/*
 * Turns what the watch tells of an ended build into the text and the paths the server works with.
 * NewsOf drives it, appending to one JSON string piece by piece: page names of the changed and
 * gone lists go through PagePath, problem lines through ProblemPage, located lines through
 * LocatedJson. String values are quoted by JsonString, which also keeps the whole on one line, as
 * EventText needs. Nothing is shared between calls.
 */
#include "serve/build_news.h"

#include <algorithm>
#include <system_error>

#include "serve/request_path.h"

namespace {

// Begins with a comma, so it must follow another member of the object. The key is written as it
// stands, unescaped.
void JsonList(std::string& json, const char* key, const std::vector<std::string>& names) {
  json += std::string(",\"") + key + "\":[";
  bool first = true;
  for (const std::string& name : names) {
    std::string path = PagePath(name);
    if (path.empty())
      continue;
    // A flag rather than an index, since names may be skipped: for "../x" and "a" the list holds
    // one path and no stray comma.
    json += (first ? "" : ",") + JsonString(path);
    first = false;
  }
  json += "]";
}

// In UTF-8 each byte of a character after its first has 10 as its top two bits.
bool Continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string LocatedJson(const LocatedLine& located) {
  std::string json = "{\"file\":" + JsonString(located.File) +
                     ",\"line\":" + std::to_string(located.Line) +
                     ",\"column\":" + std::to_string(located.Column) +
                     ",\"kind\":" + JsonString(located.Kind) +
                     ",\"message\":" + JsonString(located.Message) +
                     ",\"hint\":" + JsonString(located.Hint) + ",\"source\":";
  const LineExcerpt& source = located.Source;
  if (source.Column <= 0 || located.Column < source.Column)
    return json + "null}";
  // The column counts bytes; the character there is its whole UTF-8 sequence, so that the
  // browser marks one character, whatever the line's letters.
  const std::string& text = source.Text;
  // With an excerpt "abédef" from column 11 and the located column 13, at is 2 and end is 4, as é
  // takes two bytes: "ab", "é", "def". A column past the end is held to the text's size, where
  // substr gives an empty part instead of throwing.
  std::size_t at = std::min(static_cast<std::size_t>(located.Column - source.Column), text.size());
  std::size_t end = at;
  if (end < text.size())
    for (++end; end < text.size() && Continues(text[end]); ++end) {
    }
  return json + "{\"before\":" + JsonString(std::string_view(text).substr(0, at)) +
         ",\"at\":" + JsonString(std::string_view(text).substr(at, end - at)) +
         ",\"after\":" + JsonString(std::string_view(text).substr(end)) +
         ",\"cutBefore\":" + (source.Column > 1 ? "true" : "false") +
         ",\"cutAfter\":" + (source.GoesOn ? "true" : "false") + "}}";
}

std::string PagePath(const std::string& name) {
  std::filesystem::path normal = std::filesystem::path(name).lexically_normal();
  // A root name is tested for itself, because on Windows "C:x" has one without being absolute.
  if (normal.empty() || normal.is_absolute() || normal.has_root_name())
    return std::string();
  // Slashes on each platform, which the "../" test relies on. "a/../b.html" has become "b.html" by
  // now, while "a/../../b" is "../b" and gives "".
  std::string generic = normal.generic_string();
  if (generic == "." || generic == ".." || generic.compare(0, 3, "../") == 0)
    return std::string();
  return UrlPathOf(generic);
}

std::string ProblemPage(std::string_view line) {
  static const char head[] = "Building page '";
  std::size_t at = line.rfind(head);
  if (at == std::string_view::npos)
    return std::string();
  at += sizeof head - 1;
  // Looks for the quote together with the dots, so an apostrophe inside a name does not end it.
  std::size_t end = line.find("'...", at);
  if (end == std::string_view::npos)
    return std::string();
  return std::string(line.substr(at, end - at));
}

std::string JsonString(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += hex[byte >> 4];
      json += hex[byte & 15];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string EventText(const char* kind, long long id, const std::string& data) {
  std::string text = std::string("event: ") + kind + "\n";
  if (id >= 0)
    text += "id: " + std::to_string(id) + "\n";
  // The empty line ends the event, so data must hold no line break of its own.
  return text + "data: " + data + "\n\n";
}

BuildNews NewsOf(const BuildEnd& end, long long id, const std::filesystem::path& root) {
  BuildNews news;
  news.Id = id;
  news.Json = "{\"build\":" + std::to_string(id);
  JsonList(news.Json, "changed", end.Changed);
  JsonList(news.Json, "gone", end.Gone);
  news.Json += ",\"problems\":[";
  for (std::size_t i = 0; i != end.Problems.size(); ++i)
    news.Json += std::string(i == 0 ? "" : ",") + "{\"page\":" +
                 JsonString(ProblemPage(end.Problems[i])) +
                 ",\"line\":" + JsonString(end.Problems[i]) + "}";
  news.Json += "],\"located\":[";
  for (std::size_t i = 0; i != end.Located.size(); ++i)
    news.Json += (i == 0 ? "" : ",") + LocatedJson(end.Located[i]);
  news.Json += "]}";
  for (const std::string& page : end.Pages) {
    std::string path = PagePath(page);
    // The set drops repeats while PagePaths keeps the order of the build.
    if (!path.empty() && news.PageSet.insert(path).second)
      news.PagePaths.push_back(path);
  }
  // The two that every build reads are never sent, even when it could not read them.
  std::vector<std::string> markup = end.MarkupFiles;
  markup.push_back("template.xml");
  markup.push_back("page.xml");
  for (const std::string& name : markup) {
    std::error_code error;
    // Follows links where the path exists and accepts a name with no file behind it, so a markup
    // file that is absent is listed as well.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(root / name, error);
    if (!error)
      news.MarkupFiles.insert(canonical);
  }
  return news;
}
