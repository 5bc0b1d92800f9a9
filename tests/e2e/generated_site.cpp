#include "generated_site.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string DeepNesting(long depth) {
  std::string text = "<pages>\n<page output=\"before.html\" title=\"before\" />\n";
  text.reserve(text.size() + 7 * depth + 100);
  for (long i = 0; i < depth; ++i)
    text += "<x>";
  text += "\n";
  for (long i = 0; i < depth; ++i)
    text += "</x>";
  return text + "\n<page output=\"after.html\" title=\"after\" />\n</pages>\n";
}

// A value of about `bytes` bytes in markup, and what it reads as.
void LongValue(long bytes, std::string& markup, std::string& value) {
  const std::string piece = "ab\\\"c\\\\d\\ne\\tf \xC3\xA9<>/=";
  const std::string decoded = "ab\"c\\d\ne\tf \xC3\xA9<>/=";
  markup.reserve(bytes + piece.size());
  value.reserve(bytes);
  while (static_cast<long>(markup.size()) < bytes) {
    markup += piece;
    value += decoded;
  }
}

}  // namespace

bool Generate(const std::string& line, const fs::path& site, GeneratedSite& result,
              std::string& error) {
  std::istringstream words(line);
  std::string name;
  words >> name;
  if (name.empty())
    return true;
  if (name == "unreadable" || name == "dangling-link") {
    std::string path;
    words >> path;
    if (name == "dangling-link") {
      std::error_code failed;
      fs::create_symlink("vanished-long-ago", site / path, failed);
      if (failed)
        result.SkipReason = "symbolic links cannot be made here: " + failed.message();
      return true;
    }
    fs::permissions(site / path, fs::perms::none);
    result.Unreadable.push_back(site / path);
    if (std::ifstream(site / path).is_open())
      result.SkipReason = "this user reads files whatever their permissions";
    return true;
  }
  long first = 0;
  long second = 0;
  words >> first >> second;
  if (first <= 0) {
    error = "no size in: " + line;
    return false;
  }
  if (name == "deep-nesting") {
    WriteFile(site / "page.xml", DeepNesting(first));
  } else if (name == "long-value") {
    std::string markup;
    std::string value;
    LongValue(first, markup, value);
    WriteFile(site / "page.xml",
              "<pages><page output=\"p.html\" big=\"" + markup + "\" small=\"after\" /></pages>\n");
    result.ExpectedFiles["p.html"] = value + "|after";
  } else if (name == "many-attributes") {
    std::string text = "<pages><page output=\"p.html\"";
    for (long i = 0; i < first; ++i)
      text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    WriteFile(site / "page.xml", text + " /></pages>\n");
  } else if (name == "many-words") {
    std::string text = "<pages>\n<words>";
    for (long i = 0; i < first; ++i)
      text += i % 10 == 9 ? "word\n" : "word ";
    WriteFile(site / "page.xml", text + "</words>\n<page output=\"p.html\" /></pages>\n");
  } else if (name == "many-entries") {
    std::string text = "<pages>\n";
    for (long page = 0; page < first; ++page) {
      std::string output = "page" + std::to_string(page) + ".html";
      std::string expected;
      text += "<page output=\"" + output + "\">\n";
      for (long entry = 0; entry < second; ++entry) {
        std::string n = std::to_string(page * second + entry);
        text += "<item n=\"" + n + "\" />\n";
        expected += n + "\n";
      }
      text += "</page>\n";
      result.ExpectedFiles[output] = expected;
    }
    WriteFile(site / "page.xml", text + "</pages>\n");
  } else {
    error = "no generator named " + name;
    return false;
  }
  return true;
}
