// Replacements where the system is neither POSIX nor Windows: std::fopen's "x", which makes a
// new file or fails, and std::filesystem's look at a name without following a link and its
// rename, which replaces the target. The standard library cannot make a file without following
// a link at its name, nor take on another file's owner: those are the systems' own files'.
#include "system/replacement_file.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Names tried before the folder is taken to refuse new files: a name is taken only when a file
// of that very name stands there, which 64 random bits make all but never.
constexpr int NamesTried = 16;

// Whether something, a link too, stands at `name`.
bool Stands(const char* name) {
  std::error_code error;
  return fs::exists(fs::symlink_status(name, error));
}

ReplacementOpen Open(const char* target, ReplaceAs as, Replacement& replacement) {
  fs::file_status standing;
  if (as == ReplaceAs::Same) {
    std::error_code error;
    standing = fs::symlink_status(target, error);
    if (standing.type() != fs::file_type::not_found) {
      if (error)
        return ReplacementOpen::Refused;
      if (standing.type() != fs::file_type::regular || fs::hard_link_count(target, error) != 1)
        return ReplacementOpen::Unfit;
    }
  }
  std::FILE* stream = nullptr;
  for (int tried = 0; stream == nullptr; ++tried) {
    if (tried == NamesTried || !NameReplacement(target, replacement.Name))
      return ReplacementOpen::Refused;
    stream = std::fopen(replacement.Name, "wx");
    if (stream == nullptr && !Stands(replacement.Name))
      return ReplacementOpen::Refused;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);
  replacement.File.Handle = reinterpret_cast<std::intptr_t>(stream);
  if (standing.type() == fs::file_type::regular) {
    std::error_code error;
    fs::permissions(replacement.Name, standing.permissions(), error);
    if (error) {
      ClosePageFile(replacement.File);
      std::remove(replacement.Name);
      return ReplacementOpen::Refused;
    }
  }
  return ReplacementOpen::Opened;
}

}  // namespace

ReplacementOpen OpenReplacement(const char* target, ReplaceAs as, Replacement& replacement) {
  replacement.File = PageFile();
  replacement.Name[0] = '\0';
  // The library's names take memory, which may have run out.
  try {
    return Open(target, as, replacement);
  } catch (const std::exception&) {
    if (replacement.File.Handle != PageFile::Closed) {
      ClosePageFile(replacement.File);
      std::remove(replacement.Name);
    }
    return ReplacementOpen::Refused;
  }
}

ReplacementEnd FinishReplacement(Replacement& replacement, const char* target) {
  if (!ClosePageFile(replacement.File)) {
    std::remove(replacement.Name);
    return ReplacementEnd::NotWritten;
  }
  std::error_code error;
  try {
    fs::rename(replacement.Name, target, error);
  } catch (const std::exception&) {
    error = std::make_error_code(std::errc::not_enough_memory);
  }
  if (error) {
    std::remove(replacement.Name);
    return ReplacementEnd::NotRenamed;
  }
  return ReplacementEnd::Replaced;
}
