/*
 * Makes the inputs of test cases on disk and works out alongside them what a run must produce.
 * Generate reads one line, picks a generator by its first word and lets it write into the site,
 * while expected contents, digests, paths to tidy up and a reason to skip gather in the one
 * GeneratedSite passed along. Lines act on what earlier lines left in the folder, so their order
 * matters. MakeRandomSite works apart from this: its helpers draw markup as strings from one
 * seeded engine shared through SiteDrawing, calling one another for nested entries, and the files
 * are written once all is drawn.
 */
#include "generated_site.h"

#include <algorithm>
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

// The folder must exist already, since a stream does not make one. Binary mode keeps each newline
// as one byte, so that sizes and digests match on every platform. The temporary stream closes at
// the end of the statement, so the bytes can be read back at once.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string DeepNesting(long depth) {
  std::string text = "<pages>\n<page output=\"before.html\" title=\"before\" />\n";
  // Seven bytes a level: three for the opening tag and four for the closing one. The 100 covers
  // the text around them.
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
  // One piece is 21 bytes of markup and reads as 17, its four escapes each losing a backslash. The
  // two strings must be changed together.
  const std::string piece = "ab\\\"c\\\\d\\ne\\tf \xC3\xA9<>/=";
  const std::string decoded = "ab\"c\\d\ne\tf \xC3\xA9<>/=";
  markup.reserve(bytes + piece.size());
  value.reserve(bytes);
  // The length is counted in markup, not in what it reads as, and whole pieces are added so that
  // no escape is split. For 50 bytes, three pieces give 63 bytes of markup and a value of 51.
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
  // What remains is less than a block, and may be nothing: 2.5 MiB is two whole blocks in the loop
  // and half a block here.
  out.write(block.data(), static_cast<std::streamsize>(count));
}

// The digest of `count` copies of `byte`, continued from `digest`.
std::uint64_t DigestRepeated(std::uint64_t digest, char byte, std::uintmax_t count) {
  // Digest goes byte by byte and carries its state along, so cutting the run into blocks gives the
  // same result as one long call, without holding `count` bytes in memory.
  const std::string block(1 << 20, byte);
  for (; count >= block.size(); count -= block.size())
    digest = Digest(digest, block.data(), block.size());
  return Digest(digest, block.data(), static_cast<std::size_t>(count));
}

// Writes no expectations: the callers add them, as they know whether the chain stays within the
// bound. With 3 files, page.xml names more1.xml, which names more2.xml, which names more3.xml, the
// one with the page. With 1 file the loop writes nothing and more1.xml is the last.
void MoreChain(long files, const fs::path& site) {
  WriteFile(site / "page.xml",
            "<pages>\n<more value=\"more1.xml\" />\n<page output=\"after.html\" />\n</pages>\n");
  for (long i = 1; i < files; ++i)
    WriteFile(site / ("more" + std::to_string(i) + ".xml"),
              "<f><more value=\"more" + std::to_string(i + 1) + ".xml\" /></f>\n");
  WriteFile(site / ("more" + std::to_string(files) + ".xml"),
            "<f><page output=\"deepest.html\" /></f>\n");
}

// The attribute `a` is empty yet its blocks are expected to be laid out, so the test is for its
// presence. Sub-entries are laid out inside the innermost block, so depth adds up from entry to
// entry.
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
  // Past the bound only the innermost entry loses its star. Its parentheses stay, as they stand
  // outside the blocks: two entries give "(*(*))" within the bound and "(*())" past it.
  for (long i = 0; i < entries; ++i)
    page += depth > MaxExpansionDepth && i == entries - 1 ? "(" : "(*";
  result.ExpectedFiles["x.html"] = page + std::string(entries, ')');
}

// A chain of `more` files at its bound, whose last file nests its entries to the reader's
// bound, half of them pages within pages, laid out to the bound of expansions.
void AllLimits(const fs::path& site, GeneratedSite& result) {
  // Must come before the deepest file is written below, which replaces the last file of this
  // chain.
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
      // A page inside another goes to its own file and adds nothing to the outer one, so a page
      // shows its "!" and the star of the entry directly within it. Only a page at the last level
      // has no such entry: with 3 levels, p1.html is "[!*]" and p2.html is "[!]".
      result.ExpectedFiles[output] = level + 1 < entries ? "[!*]" : "[!]";
    } else {
      deepest += "<e a=\"\">";
    }
  }
  // Closes from the innermost level outwards, with the same even and odd rule that opened them.
  for (int level = entries; level-- > 0;)
    deepest += level % 2 == 0 ? "</page>" : "</e>";
  WriteFile(site / ("more" + std::to_string(MaxMoreDepth) + ".xml"), deepest + "\n</f>\n");
  // This page comes from page.xml and has no attribute `a`, so the "!" is left out.
  result.ExpectedFiles["after.html"] = "[]";
}

// The blanks are streamed out, not built in memory. The expected contents suppose a template that
// prints a page's output name.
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
  // `bytes` counts the value as written in markup, so the four bytes of the head are taken off.
  WriteRepeated(out, 'x', bytes - head.size());
  out << "\" small=\"after\" />\n<page output=\"q.html\" small=\"last\" />\n</pages>\n";
  result.Large.push_back(site / "page.xml");
  // The limit applies to the value once read, where the head is three bytes and not four. The
  // expectation supposes a value longer than the limit: were that 10, the page would hold the
  // head, 7 of the x's and "|after", 16 bytes in all.
  std::uintmax_t kept = MaxTextLength - decodedHead.size();
  std::uint64_t digest = Digest(EmptyDigest, decodedHead.data(), decodedHead.size());
  digest = DigestRepeated(digest, 'x', kept);
  digest = Digest(digest, "|after", 6);
  result.ExpectedDigests["p.html"] = {decodedHead.size() + kept + 6, digest};
  // A page without `big` still prints the separator, and shows that reading went on properly after
  // the cut value.
  result.ExpectedFiles["q.html"] = "|last";
}

// Pages of `count` includes of `included` each; a page that would be large is expected by its
// size and digest, the others whole.
void PagesOfIncludes(long pages, long count, const std::string& included, const fs::path& site,
                     GeneratedSite& result) {
  std::string entry = "<include value=\"" + included + "\" />";
  std::string text = "<pages>\n";
  // The 40 bytes cover the page's own tags and name, which take 33 and the digits of its number.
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
  // Above 1 MiB a page goes by digest: a file of 1000 bytes is expected whole at 1048 includes and
  // by digest at 1049. The digest and its size are taken from what AsTextStream returns, the whole
  // text from the bytes as read.
  const bool large = bytes.size() * static_cast<std::size_t>(count) > (std::size_t{1} << 20);
  std::string whole;
  std::uint64_t digest = EmptyDigest;
  // Every page holds the same includes, so the expectation is worked out once and shared by all of
  // them.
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
    // Without the cast, a byte above 127 would be negative where char is signed, and its sign
    // would spread over the upper bits, giving another digest there. The product wraps at 64 bits,
    // as unsigned arithmetic does.
    digest ^= static_cast<unsigned char>(bytes[i]);
    digest *= 1099511628211ULL;
  }
  return digest;
}

// Tells two failures apart: a line that is wrong returns false with `error` set, while a system
// that cannot do what the line asks returns true with SkipReason set. A blank line does nothing
// and succeeds. File system calls made without an error code throw instead.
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
      // The overload with an error code turns a failure into a reason to skip, where the other
      // would throw. The target is relative to the folder the link stands in.
      fs::create_symlink("vanished-long-ago", site / path, failed);
      if (failed)
        result.SkipReason = "symbolic links cannot be made here: " + failed.message();
      return true;
    }
    fs::permissions(site / path, fs::perms::none);
    // Noted before the check below, so that the permissions are known to need restoring even when
    // the case is skipped.
    result.Unreadable.push_back(site / path);
    // Opening the file is the real test: root, for one, can read it whatever its permissions say.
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
    // Takes the rest of the line, inner spaces included, so "listed a.html two words" records "two
    // words". With nothing after the path the read fails and the file itself is used; with no file
    // either, the size is 0 and the digest that of no bytes.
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
    // Must be asked before the stream is opened, since opening for append creates the file and the
    // first line would then be left out.
    bool first = !fs::exists(list);
    std::ofstream out(list, std::ios::binary | std::ios::app);
    if (first)
      out << "pagebuilder-pages 2\n";
    const char* digits = "0123456789abcdef";
    std::uint64_t digest = Digest(EmptyDigest, bytes.data(), bytes.size());
    std::string hex;
    // From the highest four bits to the lowest, 16 digits with leading zeros kept: a digest of 15
    // gives fifteen zeros and an f.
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
    // Counted back from the file's own time, not from the clock: two lines of 60 seconds for one
    // file put it 120 seconds back.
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
    // Adds to the file name itself, so the copy stands in the same folder and the rename stays
    // within one file system.
    copy += ".restoring";
    fs::copy_file(file, copy);
    // The time is read while the original still stands. The rename then carries the copy's time
    // over to the old name.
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
    // A count of 0 is accepted here and expects an empty file.
    result.ExpectedDigests[path] = {bytes, DigestRepeated(EmptyDigest, '\0', bytes)};
    return true;
  }
  if (name == "repeated" || name == "expect-repeated") {
    std::string path;
    std::string character;
    std::uintmax_t count = 0;
    // Read as a string so that its length can be checked: a letter of two bytes in UTF-8 is
    // refused, and a blank cannot be given, as it separates words.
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
    // The file must be there when this line runs, as its bytes are read to work out what the pages
    // hold.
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
    // Resizing needs a file that exists, so an empty one is made first.
    WriteFile(file, "");
    // Noted before the resize, so that the file is removed even where that fails.
    result.Large.push_back(file);
    std::error_code failed;
    fs::resize_file(file, bytes, failed);
    if (failed)
      result.SkipReason = "no file of " + std::to_string(bytes) + " bytes can be made here: " +
                          failed.message();
    return true;
  }
  // The generators below share this reading of one or two numbers. Only the first is required; a
  // missing second one stays 0, so "many-entries 3" makes three pages without entries. An unknown
  // name without a number is reported as lacking a size, as that is checked first.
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
    // Past the bound the last file's page is not expected, but after.html still is: the rest of
    // page.xml must be built all the same.
    if (first <= MaxMoreDepth)
      result.ExpectedFiles["deepest.html"] = "deepest.html";
  } else if (name == "deep-expansions") {
    DeepExpansions(static_cast<long>(first), static_cast<long>(second), site, result);
  } else if (name == "huge-blanks") {
    HugeBlanks(static_cast<std::uintmax_t>(first), site, result);
  } else if (name == "huge-value") {
    HugeValue(static_cast<std::uintmax_t>(first), site, result);
  } else if (name == "deep-nesting") {
    // Adds no expected files, and neither do many-attributes and many-words below.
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
    // A line break after every tenth word, so the text is spread over many lines.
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
        // Numbered on across pages, so an entry that lands on the wrong page shows: with 2 entries
        // a page, page0.html holds 0 and 1, page1.html 2 and 3.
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

namespace {

// What a random site is drawn from, and what it drew so far.
struct SiteDrawing {
  // The one engine behind every choice. A draw added or removed anywhere shifts all later ones, so
  // the same seed then gives another site.
  SeededDraw& Draw;
  RandomSite& Site;
  // The names that entries may give, by kind. A page may write an include's file, and now
  // and then a markup file, which it is refused.
  std::vector<std::string> Includes;
  std::vector<std::string> Pages;
  std::vector<std::string> Mores;
  // Written as they stand in markup, with "&amp;" and "\t" already escaped, because Attribute puts
  // them between quotes unchanged.
  std::vector<std::string> Words;
};

// An attribute, its value noted as one an edit may put elsewhere.
std::string Attribute(SiteDrawing& drawing, const std::string& name, const std::string& value) {
  drawing.Site.Values.push_back(value);
  return " " + name + "=\"" + value + "\"";
}

// Adds a name only once, keeping the order of first use. The search is linear, which suits lists
// of a few names.
void Note(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
}

// Of 100 names about 85 are page files, 10 or 11 include files and 4 or 5 more files. Whichever it
// is, the name is noted in Site.Pages, so that list can hold include and markup files too.
std::string PageName(SiteDrawing& drawing) {
  SeededDraw& draw = drawing.Draw;
  std::string name = draw.Chance(85)   ? draw.Among(drawing.Pages)
                     : draw.Chance(70) ? draw.Among(drawing.Includes)
                                       : draw.Among(drawing.Mores);
  Note(drawing.Site.Pages, name);
  return name;
}

std::string Entries(SiteDrawing& drawing, int depth, int count);

// One entry, `depth` levels inside the file's root.
std::string Entry(SiteDrawing& drawing, int depth) {
  SeededDraw& draw = drawing.Draw;
  // The kinds from 7 up can hold or bring in other entries. Deeper than level 2 they are not
  // drawn, which ends the recursion between Entry and Entries: a box at level 2 holds only plain
  // entries at level 3.
  std::size_t kind = draw.Below(depth > 2 ? 7 : 11);
  switch (kind) {
    case 0:
    case 1:
      return "<item" + Attribute(drawing, "text", draw.Among(drawing.Words)) + " />";
    case 2:
    case 3: {
      // Another page's file now and then, written before or after.
      std::string name = draw.Chance(75) ? draw.Among(drawing.Includes) : PageName(drawing);
      return "<include" + Attribute(drawing, "value", name) + " />";
    }
    case 4:
      return "<stamp />";
    case 5:
      return "<note" +
             (draw.Chance(60) ? Attribute(drawing, "text", draw.Among(drawing.Words)) : "") + " />";
    case 6:
      // Half are quotes, a quarter an entry no template lays out, and an eighth each an include
      // and a more entry without their value.
      return draw.Chance(50)
                 ? "<quote" + Attribute(drawing, "text", draw.Among(drawing.Words)) + " />"
             : draw.Chance(50) ? "<unknown />"
                               : (draw.Chance(50) ? "<include />" : "<more />");
    case 7:
    case 8:
      return "<box>" + Entries(drawing, depth + 1, 1 + static_cast<int>(draw.Below(3))) + "</box>";
    case 9:
      return "<more" + Attribute(drawing, "value", draw.Among(drawing.Mores)) + " />";
    default:
      return "<page" + Attribute(drawing, "output", PageName(drawing)) +
             Attribute(drawing, "title", draw.Among(drawing.Words)) + ">" +
             Entries(drawing, depth + 1, static_cast<int>(draw.Below(3))) + "</page>";
  }
}

std::string Entries(SiteDrawing& drawing, int depth, int count) {
  std::string entries;
  for (int i = 0; i < count; ++i)
    entries += "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' ') + Entry(drawing, depth);
  return entries;
}

// A page at the top of a file, with a few sub-entries.
std::string TopPage(SiteDrawing& drawing) {
  SeededDraw& draw = drawing.Draw;
  std::string page = "<page" + Attribute(drawing, "output", PageName(drawing)) +
                     Attribute(drawing, "title", draw.Among(drawing.Words));
  if (draw.Chance(30))
    page += Attribute(drawing, "dated", "");
  page += ">";
  // Most pages share a header, and some a footer, as sites do.
  if (draw.Chance(60))
    page += "\n    <include" + Attribute(drawing, "value", "head.html") + " />";
  page += Entries(drawing, 2, 1 + static_cast<int>(draw.Below(4)));
  if (draw.Chance(30))
    page += "\n    <include" + Attribute(drawing, "value", "foot.html") + " />";
  return page + "\n  </page>";
}

// The entries at the top of a file: mostly pages.
std::string TopEntries(SiteDrawing& drawing, int count) {
  std::string entries;
  for (int i = 0; i < count; ++i)
    entries += "\n  " + (drawing.Draw.Chance(75) ? TopPage(drawing) : Entry(drawing, 1));
  return entries;
}

std::string TemplateFile(SeededDraw& draw) {
  const std::vector<std::string> opens = {"[", "<p>", "(", ""};
  // The "\\n" is an escape in the markup, which the reader turns into a line break.
  std::string page = "<page><raw value=\"" + draw.Among(opens) +
                     "\" /><paste value=\"title\" /><if value=\"dated\"><raw value=\" \" /><date />"
                     "</if><raw value=\"\\n\" /><dosubs /><raw value=\"" +
                     (draw.Chance(50) ? "[end]" : "</p>") + "\\n\" /></page>";
  std::vector<std::string> layouts = {
      page, "<item><raw value=\"- \" /><paste value=\"text\" /><raw value=\"\\n\" /></item>",
      "<stamp><raw value=\"on \" /><date /><raw value=\"\\n\" /></stamp>",
      "<box><raw value=\"(\" /><dosubs /><raw value=\")\\n\" /></box>",
      "<note><if value=\"text\"><paste value=\"text\" /></if><if value=\"missing\">"
      "<raw value=\"never\" /></if><raw value=\";\\n\" /></note>",
      // A template within another node is found all the same.
      "<group><quote><raw value=\"&gt; \" /><paste value=\"text\" /><raw value=\"\\n\" /></quote>"
      "</group>"};
  std::string text = "<templates>";
  for (std::size_t i = 0; i != layouts.size(); ++i)
    if (i == 0 || draw.Chance(90))
      text += "\n  " + layouts[i];
  return text + "\n</templates>\n";
}

// A slip in the markup now and then, which the build tells of.
std::string WithSlip(SeededDraw& draw, std::string markup) {
  if (!draw.Chance(20))
    return markup;
  const std::vector<std::string> slips = {"stray words", "<!-- a note -->", "<item/>"};
  // Finds the root's closing tag, so the slip lands on a line of its own as the last thing inside
  // the root. The markup must hold a closing tag, or the insert throws.
  std::size_t end = markup.rfind("</");
  return markup.insert(end, draw.Among(slips) + "\n");
}

}  // namespace

RandomSite MakeRandomSite(std::uint64_t seed, const fs::path& site) {
  SeededDraw draw(seed);
  RandomSite made;
  SiteDrawing drawing{
      draw,
      made,
      {"head.html", "foot.html", "sub/part.html", "note.txt", "absent.html"},
      {"index.html", "a.html", "b.html", "sub/c.html", "sub/d.html", "gone/e.html"},
      {"more1.xml", "sub/more2.xml", "absent.xml"},
      {"alpha", "beta", "gamma", "delta", "a b", "x&amp;y", "tab\\there", "\xC3\xA9t\xC3\xA9"}};
  // Must come before the files are written. The folder of "gone/e.html" is left unmade on purpose,
  // so that a page names a folder that does not exist.
  fs::create_directories(site / "sub");
  made.Markup = {"template.xml", "page.xml"};
  made.Markup.insert(made.Markup.end(), drawing.Mores.begin(), drawing.Mores.end());
  made.Includes = drawing.Includes;
  // An assignment, so it must come before anything is drawn: Attribute adds to this list from then
  // on.
  made.Values = drawing.Words;
  for (const auto* names : {&drawing.Includes, &drawing.Pages, &drawing.Mores})
    made.Values.insert(made.Values.end(), names->begin(), names->end());
  made.Made["template.xml"] = TemplateFile(draw);
  // Most sites bring in the more files from among the pages.
  std::string pages = TopEntries(drawing, 2 + static_cast<int>(draw.Below(4)));
  if (draw.Chance(75))
    pages += "\n  <more value=\"more1.xml\" />";
  pages += TopEntries(drawing, 1 + static_cast<int>(draw.Below(3)));
  // The markup is drawn in full before WithSlip makes its own draws.
  made.Made["page.xml"] = WithSlip(draw, "<pages>" + pages + "\n</pages>\n");
  // The first more file is made, and may bring in the second, which may bring in the first.
  made.Made["more1.xml"] = WithSlip(
      draw, "<more>" + TopEntries(drawing, 1 + static_cast<int>(draw.Below(3))) +
                (draw.Chance(60) ? "\n  <more value=\"sub/more2.xml\" />" : "") + "\n</more>\n");
  // In the other cases more1.xml may still name this file, which is then missing like absent.xml.
  // Where both files name each other, the site holds a cycle.
  if (draw.Chance(70))
    made.Made["sub/more2.xml"] =
        "<more>" + TopEntries(drawing, 1 + static_cast<int>(draw.Below(2))) +
        (draw.Chance(30) ? "\n  <more value=\"more1.xml\" />" : "") + "\n</more>\n";
  const std::vector<std::string> parts = {"<header>", "</footer>\n", "part one\n", "",
                                          "a line\nanother line\n"};
  for (const std::string& include : drawing.Includes)
    if (include != "absent.html" && draw.Chance(85))
      made.Made[include] = draw.Among(parts) + include + "\n";
  // Written from the map itself, so the files on disk and Made agree byte for byte.
  for (const auto& [name, bytes] : made.Made)
    WriteFile(site / name, bytes);
  return made;
}
