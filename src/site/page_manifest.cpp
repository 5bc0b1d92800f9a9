#include "site/page_manifest.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "site/whole_file.h"

namespace {

constexpr const char* FirstLine = "pagebuilder-pages 1";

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

bool ReadEntry(const std::string& line, ManifestEntry& entry) {
  std::size_t first = line.find(Separator);
  if (first == std::string::npos)
    return false;
  std::size_t second = line.find(Separator, first + 1);
  if (second == std::string::npos)
    return false;
  return ReadSize(line.substr(0, first), entry.Size) &&
         ReadDigest(line.substr(first + 1, second - first - 1), entry.Digest) &&
         Unescape(line.substr(second + 1), entry.Name);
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
    AppendEscaped(text, entry.Name);
    text += '\n';
  }
  return text;
}

bool ReadManifestText(const std::string& text, std::vector<ManifestEntry>& entries,
                      long long& badLine) {
  entries.clear();
  badLine = 0;
  long long number = 0;
  std::size_t start = 0;
  // Every line ends in a line feed: a file cut short has lost its last one.
  while (start < text.size()) {
    ++number;
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      badLine = number;
      return false;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Written as text on Windows, each line ends in CR LF.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (number == 1) {
      if (line != FirstLine) {
        badLine = number;
        return false;
      }
      continue;
    }
    ManifestEntry entry;
    if (!ReadEntry(line, entry)) {
      badLine = number;
      return false;
    }
    entries.push_back(std::move(entry));
  }
  if (number == 0) {
    badLine = 1;
    return false;
  }
  return true;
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
  if (!ReadManifestText(text, manifest.Entries, manifest.BadLine)) {
    manifest.State = ManifestState::Malformed;
    manifest.Entries.clear();
    return manifest;
  }
  manifest.State = ManifestState::Read;
  return manifest;
}

bool SaveManifest(const char* path, const std::vector<ManifestEntry>& entries) {
  // As text, so that on Windows its lines end in CR LF, as the pages' do.
  return WriteFileWhole(path, ManifestText(entries));
}
