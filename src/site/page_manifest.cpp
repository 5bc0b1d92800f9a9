#include "site/page_manifest.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "site/whole_file.h"

namespace {

constexpr const char* FirstLine = "pagebuilder-pages 2";
// The first line of the earlier version, whose lines hold the size, the digest and the name.
constexpr const char* EarlierFirstLine = "pagebuilder-pages 1";

// Each field of a line ends at a tab, and a name holds none: its own are escaped.
constexpr char Separator = '\t';

void AppendEscaped(std::string& text, const std::string& name) {
  for (char c : name) {
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      default:
        text += c;
    }
  }
}

// Reads an escaped name; false for a stray backslash, an escape unknown, a tab, a carriage
// return or a NUL byte, none of which a list written here holds.
bool Unescape(const std::string& field, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c == '\t' || c == '\r' || c == '\0')
      return false;
    if (c != '\\') {
      name += c;
      continue;
    }
    if (++i == field.size())
      return false;
    switch (field[i]) {
      case '\\':
        name += '\\';
        break;
      case 't':
        name += '\t';
        break;
      case 'n':
        name += '\n';
        break;
      case 'r':
        name += '\r';
        break;
      default:
        return false;
    }
  }
  return !name.empty();
}

// Reads a count of bytes in decimal: digits alone, no more than 64 bits hold.
bool ReadSize(const std::string& field, std::uint64_t& size) {
  if (field.empty() || field.size() > 20)
    return false;
  size = 0;
  for (char c : field) {
    if (c < '0' || c > '9')
      return false;
    unsigned digit = static_cast<unsigned>(c - '0');
    if (size > (UINT64_MAX - digit) / 10)
      return false;
    size = size * 10 + digit;
  }
  return true;
}

// Reads a time in decimal, with a minus sign before it when before 1970: no more than 64 bits
// hold, and no minus sign before a zero.
bool ReadTime(const std::string& field, std::int64_t& time) {
  bool negative = !field.empty() && field[0] == '-';
  std::uint64_t magnitude = 0;
  if (!ReadSize(negative ? field.substr(1) : field, magnitude))
    return false;
  if (negative) {
    if (magnitude == 0 || magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1)
      return false;
    time = static_cast<std::int64_t>(0 - magnitude);
    return true;
  }
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX))
    return false;
  time = static_cast<std::int64_t>(magnitude);
  return true;
}

// Reads a digest: exactly 16 lowercase hex digits.
bool ReadDigest(const std::string& field, std::uint64_t& digest) {
  if (field.size() != 16)
    return false;
  digest = 0;
  for (char c : field) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else
      return false;
    digest = digest << 4 | digit;
  }
  return true;
}

void AppendDigest(std::string& text, std::uint64_t digest) {
  const char* digits = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4)
    text += digits[(digest >> shift) & 0xf];
}

// Reads a line of the list: the fields before the name (two in a list of the earlier version,
// five in one of this), then the name, which is all the rest.
bool ReadEntry(const std::string& line, bool earlier, ManifestEntry& entry) {
  std::string fields[5];
  std::size_t count = earlier ? 2 : 5;
  std::size_t start = 0;
  for (std::size_t i = 0; i != count; ++i) {
    std::size_t end = line.find(Separator, start);
    if (end == std::string::npos)
      return false;
    fields[i] = line.substr(start, end - start);
    start = end + 1;
  }
  if (!ReadSize(fields[0], entry.Size) || !ReadDigest(fields[1], entry.Digest))
    return false;
  if (!earlier && (!ReadSize(fields[2], entry.Device) || !ReadSize(fields[3], entry.Inode) ||
                   !ReadTime(fields[4], entry.ChangedNs)))
    return false;
  return Unescape(line.substr(start), entry.Name);
}

}  // namespace

std::string ManifestText(const std::vector<ManifestEntry>& entries) {
  std::string text = FirstLine;
  text += '\n';
  for (const ManifestEntry& entry : entries) {
    text += std::to_string(entry.Size);
    text += Separator;
    AppendDigest(text, entry.Digest);
    text += Separator;
    text += std::to_string(entry.Device);
    text += Separator;
    text += std::to_string(entry.Inode);
    text += Separator;
    text += std::to_string(entry.ChangedNs);
    text += Separator;
    AppendEscaped(text, entry.Name);
    text += '\n';
  }
  return text;
}

ManifestFile ReadManifestText(const std::string& text) {
  ManifestFile list;
  auto malformed = [&list](long long line) {
    list.State = ManifestState::Malformed;
    list.BadLine = line;
    list.Entries.clear();
    return list;
  };
  bool earlier = false;
  long long number = 0;
  std::size_t start = 0;
  // Every line ends in a line feed: a file cut short has lost its last one.
  while (start < text.size()) {
    ++number;
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      return malformed(number);
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Written as text on Windows, each line ends in CR LF.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (number == 1) {
      earlier = line == EarlierFirstLine;
      if (line != FirstLine && !earlier)
        return malformed(number);
      continue;
    }
    ManifestEntry entry;
    if (!ReadEntry(line, earlier, entry))
      return malformed(number);
    list.Entries.push_back(std::move(entry));
  }
  if (number == 0)
    return malformed(1);
  list.State = earlier ? ManifestState::Outdated : ManifestState::Read;
  if (earlier)
    list.Entries.clear();
  return list;
}

ManifestFile LoadManifest(const char* path) {
  ManifestFile manifest;
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    manifest.State = ManifestState::Missing;
    return manifest;
  }
  manifest.State = ManifestState::Unreadable;
  if (error || status.type() != std::filesystem::file_type::regular)
    return manifest;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
    return manifest;
  std::string text;
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    text.append(block, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return manifest;
  return ReadManifestText(text);
}

bool SaveManifest(const char* path, const std::vector<ManifestEntry>& entries) {
  // As text, so that on Windows its lines end in CR LF, as the pages' do.
  return WriteFileWhole(path, ManifestText(entries));
}
