#include "site/failure_reasons.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& name) {
  return "'" + name + "'";
}

// The system's words for why the file would not open in `mode`, "" when it opens: lower case,
// as they stand within a line, and without a full stop.
std::string SystemWords(const char* name, const char* mode) {
  std::FILE* file = std::fopen(name, mode);
  if (file != nullptr) {
    std::fclose(file);
    return "";
  }
  std::string words = std::strerror(errno);
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  while (!words.empty() && (words.back() == '.' || words.back() == '\n'))
    words.pop_back();
  return words;
}

// What stands at `name`, when it is not a plain file: a word for it, or "" for a plain file.
std::string NotAPlainFile(const fs::file_status& status) {
  if (fs::is_directory(status))
    return "it is a folder";
  if (fs::is_fifo(status))
    return "it is a pipe, which cannot be read whole";
  if (fs::is_socket(status))
    return "it is a socket, which cannot be read whole";
  if (fs::is_character_file(status) || fs::is_block_file(status))
    return "it is a device that cannot be read whole";
  return "";
}

// The nearest folder on the way to `name` that does not exist, or "" when all do.
std::string MissingFolder(const fs::path& name) {
  fs::path folder = name.parent_path();
  std::string missing;
  std::error_code error;
  while (!folder.empty() && !fs::exists(fs::status(folder, error))) {
    missing = folder.generic_string();
    folder = folder.parent_path();
  }
  return missing;
}

}  // namespace

std::string WhyNotRead(const char* name) {
  std::error_code error;
  fs::file_status status = fs::status(name, error);
  if (!fs::exists(status)) {
    std::string folder = MissingFolder(name);
    if (!folder.empty())
      return "the folder " + Quoted(folder) + " does not exist";
    return "it does not exist";
  }
  std::string kind = NotAPlainFile(status);
  if (!kind.empty())
    return kind;
  std::string words = SystemWords(name, "rb");
  if (!words.empty())
    return words;
  return "it changed or failed as it was read";
}

std::string WhyNotWritten(const char* name) {
  fs::path path(name);
  std::error_code error;
  std::string folder = MissingFolder(path);
  if (!folder.empty())
    return "the folder " + Quoted(folder) + " does not exist, and pagebuilder makes no folders";
  fs::path parent = path.parent_path();
  if (!parent.empty() && !fs::is_directory(fs::status(parent, error)))
    return Quoted(parent.generic_string()) + " is not a folder";
  fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status))
    return "it is a folder";
  // Opened to add to it, which changes nothing, a file that exists tells why it may not be
  // written; one that does not is not made here.
  if (!fs::exists(status))
    return "the system would not make it (in a folder that may not be written, say)";
  std::string words = SystemWords(name, "ab");
  if (!words.empty())
    return words;
  return "the system would not write it whole (a full disk, say)";
}
