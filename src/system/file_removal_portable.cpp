// Files removed where the system is neither POSIX nor Windows: the standard library can look
// at a name without following a link, but not open a file so, so the name is looked at before
// the file is opened and again before it is removed, which leaves a moment between look and
// act that the systems with their own files close. Nor can it tell which file is open, so the
// file's Status is never Identified, and no file can be told to be the very one written.
#include "system/file_removal.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::FILE* StreamOf(const RemovableFile& file) {
  return reinterpret_cast<std::FILE*>(file.Handle);
}

// Whether `path` is a plain file, itself and not through a link; `missing` set when nothing
// is there.
bool IsPlainFile(const char* path, bool& missing) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  missing = status.type() == std::filesystem::file_type::not_found;
  return !error && status.type() == std::filesystem::file_type::regular;
}

}  // namespace

RemovableOpen OpenRemovable(const char* path, RemovableFile& file) {
  file = RemovableFile();
  bool missing = false;
  if (!IsPlainFile(path, missing))
    return missing ? RemovableOpen::Missing : RemovableOpen::NotPlain;
  std::FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr)
    return RemovableOpen::Failed;
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  file.Handle = reinterpret_cast<std::intptr_t>(stream);
  file.Size = error ? 0 : static_cast<std::uint64_t>(size);
  return RemovableOpen::Opened;
}

long long ReadRemovable(RemovableFile& file, char* bytes, std::size_t length) {
  std::size_t got = std::fread(bytes, 1, length, StreamOf(file));
  if (got == 0 && std::ferror(StreamOf(file)))
    return -1;
  return static_cast<long long>(got);
}

bool RemoveRemovable(const char* path, RemovableFile& file) {
  // Closed first: some systems remove no file that is open.
  CloseRemovable(file);
  bool missing = false;
  return IsPlainFile(path, missing) && std::remove(path) == 0;
}

void CloseRemovable(RemovableFile& file) {
  if (file.Handle != RemovableFile::Closed) {
    std::fclose(StreamOf(file));
    file.Handle = RemovableFile::Closed;
  }
}
