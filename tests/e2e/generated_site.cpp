#include "generated_site.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "markup/read_report.h"
#include "site/build.h"
#include "strings/str.h"
#include "system/file_status.h"
#include "text_stream.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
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

// Writes `count` copies of `byte` to `out`, a block at a time.
void WriteRepeated(std::ostream& out, char byte, std::uintmax_t count) {
  const std::string block(1 << 20, byte);
  for (; count >= block.size(); count -= block.size())
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.write(block.data(), static_cast<std::streamsize>(count));
}

// The digest of `count` copies of `byte`, continued from `digest`.
std::uint64_t DigestRepeated(std::uint64_t digest, char byte, std::uintmax_t count) {
  const std::string block(1 << 20, byte);
  for (; count >= block.size(); count -= block.size())
    digest = Digest(digest, block.data(), block.size());
  return Digest(digest, block.data(), static_cast<std::size_t>(count));
}

void MoreChain(long files, const fs::path& site) {
  WriteFile(site / "page.xml",
            "<pages>\n<more value=\"more1.xml\" />\n<page output=\"after.html\" />\n</pages>\n");
  for (long i = 1; i < files; ++i)
    WriteFile(site / ("more" + std::to_string(i) + ".xml"),
              "<f><more value=\"more" + std::to_string(i + 1) + ".xml\" /></f>\n");
  WriteFile(site / ("more" + std::to_string(files) + ".xml"),
            "<f><page output=\"deepest.html\" /></f>\n");
}

void DeepExpansions(long entries, long blocks, const fs::path& site, GeneratedSite& result) {
  std::string layout = "<t><page><dosubs /></page><e><raw value=\"(\" />";
  for (long i = 0; i < blocks; ++i)
    layout += "<if value=\"a\">";
  layout += "<raw value=\"*\" /><dosubs />";
  for (long i = 0; i < blocks; ++i)
    layout += "</if>";
  WriteFile(site / "template.xml", layout + "<raw value=\")\" /></e></t>\n");
  std::string pages = "<pages><page output=\"x.html\">";
  for (long i = 0; i < entries; ++i)
    pages += "<e a=\"\">";
  for (long i = 0; i < entries; ++i)
    pages += "</e>";
  WriteFile(site / "page.xml", pages + "</page></pages>\n");
  // Each entry's star stands in its innermost block: the first expansion past the bound
  // is that block of the innermost entry.
  long depth = 1 + entries * (blocks + 1);
  std::string page;
  for (long i = 0; i < entries; ++i)
    page += depth > MaxExpansionDepth && i == entries - 1 ? "(" : "(*";
  result.ExpectedFiles["x.html"] = page + std::string(entries, ')');
}

// A chain of `more` files at its bound, whose last file nests its entries to the reader's
// bound, half of them pages within pages, laid out to the bound of expansions.
void AllLimits(const fs::path& site, GeneratedSite& result) {
  MoreChain(MaxMoreDepth, site);
  WriteFile(site / "template.xml",
            "<t><page><raw value=\"[\" /><if value=\"a\"><raw value=\"!\" /></if><dosubs />"
            "<raw value=\"]\" /></page><e><if value=\"a\"><raw value=\"*\" /></if><dosubs /></e>"
            "</t>\n");
  // The root is the first level; entries fill the others.
  const int entries = MaxNestingDepth - 1;
  std::string deepest = "<f>\n";
  int pages = 0;
  for (int level = 0; level < entries; ++level) {
    if (level % 2 == 0) {
      std::string output = "p" + std::to_string(++pages) + ".html";
      deepest += "<page output=\"" + output + "\" a=\"\">";
      result.ExpectedFiles[output] = level + 1 < entries ? "[!*]" : "[!]";
    } else {
      deepest += "<e a=\"\">";
    }
  }
  for (int level = entries; level-- > 0;)
    deepest += level % 2 == 0 ? "</page>" : "</e>";
  WriteFile(site / ("more" + std::to_string(MaxMoreDepth) + ".xml"), deepest + "\n</f>\n");
  result.ExpectedFiles["after.html"] = "[]";
}

void HugeBlanks(std::uintmax_t blanks, const fs::path& site, GeneratedSite& result) {
  std::ofstream out(site / "page.xml", std::ios::binary);
  out << "<pages>\n<page output=\"a.html\" />";
  WriteRepeated(out, ' ', blanks);
  out << "\n<page output=\"b.html\" />\n</pages>\n";
  result.Large.push_back(site / "page.xml");
  result.ExpectedFiles["a.html"] = "a.html";
  result.ExpectedFiles["b.html"] = "b.html";
}

void HugeValue(std::uintmax_t bytes, const fs::path& site, GeneratedSite& result) {
  // An escape first, so that the value is cut after its escapes are resolved.
  const std::string head = "ab\\\"";
  const std::string decodedHead = "ab\"";
  std::ofstream out(site / "page.xml", std::ios::binary);
  out << "<pages>\n<page output=\"p.html\" big=\"" << head;
  WriteRepeated(out, 'x', bytes - head.size());
  out << "\" small=\"after\" />\n<page output=\"q.html\" small=\"last\" />\n</pages>\n";
  result.Large.push_back(site / "page.xml");
  std::uintmax_t kept = MaxTextLength - decodedHead.size();
  std::uint64_t digest = Digest(EmptyDigest, decodedHead.data(), decodedHead.size());
  digest = DigestRepeated(digest, 'x', kept);
  digest = Digest(digest, "|after", 6);
  result.ExpectedDigests["p.html"] = {decodedHead.size() + kept + 6, digest};
  result.ExpectedFiles["q.html"] = "|last";
}

// Pages of `count` includes of `included` each; a page that would be large is expected by its
// size and digest, the others whole.
void PagesOfIncludes(long pages, long count, const std::string& included, const fs::path& site,
                     GeneratedSite& result) {
  std::string entry = "<include value=\"" + included + "\" />";
  std::string text = "<pages>\n";
  text.reserve(text.size() + static_cast<std::size_t>(pages) * (count * entry.size() + 40));
  for (long page = 1; page <= pages; ++page) {
    text += "<page output=\"page" + std::to_string(page) + ".html\">";
    for (long i = 0; i < count; ++i)
      text += entry;
    text += "</page>\n";
  }
  WriteFile(site / "page.xml", text + "</pages>\n");
  const std::string bytes = ReadFile(site / included);
  const std::string stored = AsTextStream(bytes);
  const bool large = bytes.size() * static_cast<std::size_t>(count) > (std::size_t{1} << 20);
  std::string whole;
  std::uint64_t digest = EmptyDigest;
  for (long i = 0; i < count; ++i) {
    if (large)
      digest = Digest(digest, stored.data(), stored.size());
    else
      whole += bytes;
  }
  for (long page = 1; page <= pages; ++page) {
    std::string output = "page" + std::to_string(page) + ".html";
    if (large)
      result.ExpectedDigests[output] = {stored.size() * static_cast<std::size_t>(count), digest};
    else
      result.ExpectedFiles[output] = whole;
  }
}

}  // namespace

std::uint64_t Digest(std::uint64_t digest, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    digest ^= static_cast<unsigned char>(bytes[i]);
    digest *= 1099511628211ULL;
  }
  return digest;
}

bool Generate(const std::string& line, const fs::path& site, GeneratedSite& result,
              std::string& error) {
  std::istringstream words(line);
  std::string name;
  words >> name;
  if (name.empty())
    return true;
  if (name == "all-limits") {
    AllLimits(site, result);
    return true;
  }
  if (name == "unreadable" || name == "dangling-link" || name == "fifo") {
    std::string path;
    words >> path;
    if (name == "fifo") {
      // No standard call makes a pipe; the case runs only where the command does.
      std::string command = "mkfifo \"" + (site / path).string() + "\"";
      if (std::system(command.c_str()) != 0)
        result.SkipReason = "no named pipe can be made here";
      return true;
    }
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
  if (name == "link") {
    std::string path;
    std::string target;
    words >> path >> target;
    if (path.empty() || target.empty()) {
      error = "no path and target in: " + line;
      return false;
    }
    std::error_code failed;
    fs::create_symlink(target, site / path, failed);
    if (failed)
      result.SkipReason = "symbolic links cannot be made here: " + failed.message();
    else
      result.Links.push_back(path);
    return true;
  }
  if (name == "listed") {
    std::string path;
    words >> path;
    if (path.empty()) {
      error = "no path in: " + line;
      return false;
    }
    std::string bytes;
    std::string text;
    if (std::getline(words >> std::ws, text))
      bytes = text;
    else if (fs::is_regular_file(site / path))
      bytes = ReadFile(site / path);
    // The file as it is now, as a build that had just written it would have looked at it; none
    // where nothing stands.
    FileStatus look;
    if (!LookAtFile((site / path).string().c_str(), look))
      look = FileStatus();
    fs::path list = site / ".pagebuilder-pages";
    bool first = !fs::exists(list);
    std::ofstream out(list, std::ios::binary | std::ios::app);
    if (first)
      out << "pagebuilder-pages 2\n";
    const char* digits = "0123456789abcdef";
    std::uint64_t digest = Digest(EmptyDigest, bytes.data(), bytes.size());
    std::string hex;
    for (int shift = 60; shift >= 0; shift -= 4)
      hex += digits[(digest >> shift) & 0xf];
    out << bytes.size() << '\t' << hex << '\t' << look.Device << '\t' << look.Inode << '\t'
        << look.ChangedNs << '\t' << path << '\n';
    return true;
  }
  if (name == "hard-link" || name == "bind-mount") {
    std::string path;
    std::string other;
    words >> path >> other;
    if (path.empty() || other.empty()) {
      error = "no two paths in: " + line;
      return false;
    }
    if (name == "hard-link") {
      std::error_code failed;
      fs::create_hard_link(site / path, site / other, failed);
      if (failed)
        result.SkipReason = "no hard link can be made here: " + failed.message();
      return true;
    }
    // No standard call binds a folder; the case runs only where the command does.
    fs::create_directories(site / other);
    std::string command = "mount --bind \"" + (site / path).string() + "\" \"" +
                          (site / other).string() + "\" 2>/dev/null";
    if (std::system(command.c_str()) != 0)
      result.SkipReason = "no folder can be bound onto another here";
    else
      result.Mounts.push_back(site / other);
    return true;
  }
  if (name == "old-time") {
    std::string path;
    long long seconds = 0;
    words >> path >> seconds;
    if (path.empty() || seconds <= 0) {
      error = "no path or count of seconds in: " + line;
      return false;
    }
    fs::path file = site / path;
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
    return true;
  }
  if (name == "restored") {
    std::string path;
    words >> path;
    if (path.empty()) {
      error = "no path in: " + line;
      return false;
    }
    // Made beside it while it still stands, the copy is another file whatever the system.
    fs::path file = site / path;
    fs::path copy = file;
    copy += ".restoring";
    fs::copy_file(file, copy);
    fs::last_write_time(copy, fs::last_write_time(file));
    fs::rename(copy, file);
    return true;
  }
  if (name == "expect-nul-bytes") {
    std::string path;
    std::uintmax_t bytes = 0;
    words >> path >> bytes;
    if (path.empty()) {
      error = "no path in: " + line;
      return false;
    }
    result.ExpectedDigests[path] = {bytes, DigestRepeated(EmptyDigest, '\0', bytes)};
    return true;
  }
  if (name == "repeated" || name == "expect-repeated") {
    std::string path;
    std::string character;
    std::uintmax_t count = 0;
    words >> path >> character >> count;
    if (path.empty() || character.size() != 1 || count == 0) {
      error = "no path, character or count in: " + line;
      return false;
    }
    if (name == "repeated") {
      std::ofstream out(site / path, std::ios::binary);
      WriteRepeated(out, character[0], count);
    } else {
      result.ExpectedDigests[path] = {count, DigestRepeated(EmptyDigest, character[0], count)};
    }
    return true;
  }
  if (name == "pages-of-includes") {
    long pages = 0;
    long count = 0;
    std::string path;
    words >> pages >> count >> path;
    if (pages <= 0 || count <= 0 || path.empty()) {
      error = "no count of pages, count of includes or path in: " + line;
      return false;
    }
    if (!fs::is_regular_file(site / path)) {
      error = "no file " + path + " to include, in: " + line;
      return false;
    }
    PagesOfIncludes(pages, count, path, site, result);
    return true;
  }
  if (name == "wait") {
    long seconds = 0;
    words >> seconds;
    if (seconds <= 0) {
      error = "no count of seconds in: " + line;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return true;
  }
  if (name == "sparse-file") {
    std::string path;
    std::uintmax_t bytes = 0;
    words >> path >> bytes;
    if (path.empty() || bytes == 0) {
      error = "no path or size in: " + line;
      return false;
    }
    // Extended without a write, the file is one hole on the file systems that have them (the
    // usual ones of POSIX systems); where it cannot be made, the case cannot run.
    fs::path file = site / path;
    WriteFile(file, "");
    result.Large.push_back(file);
    std::error_code failed;
    fs::resize_file(file, bytes, failed);
    if (failed)
      result.SkipReason = "no file of " + std::to_string(bytes) + " bytes can be made here: " +
                          failed.message();
    return true;
  }
  long long first = 0;
  long long second = 0;
  words >> first >> second;
  if (first <= 0) {
    error = "no size in: " + line;
    return false;
  }
  if (name == "more-chain") {
    MoreChain(static_cast<long>(first), site);
    result.ExpectedFiles["after.html"] = "after.html";
    if (first <= MaxMoreDepth)
      result.ExpectedFiles["deepest.html"] = "deepest.html";
  } else if (name == "deep-expansions") {
    DeepExpansions(static_cast<long>(first), static_cast<long>(second), site, result);
  } else if (name == "huge-blanks") {
    HugeBlanks(static_cast<std::uintmax_t>(first), site, result);
  } else if (name == "huge-value") {
    HugeValue(static_cast<std::uintmax_t>(first), site, result);
  } else if (name == "deep-nesting") {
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
