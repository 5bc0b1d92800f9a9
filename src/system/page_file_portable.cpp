// Page files where the system is neither POSIX nor Windows: a C stream opened as text, with no
// buffer of its own, which is as close to writing straight through as the C library comes.
#include "system/page_file.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t LargestWrite = std::size_t{1} << 30;

std::FILE* StreamOf(const PageFile& file) {
  return reinterpret_cast<std::FILE*>(file.Handle);
}

}  // namespace

bool OpenPageFile(const char* path, PageFile& file) {
  file = PageFile();
  std::FILE* stream = std::fopen(path, "w");
  if (stream == nullptr) {
    file.Failed = true;
    return false;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);
  file.Handle = reinterpret_cast<std::intptr_t>(stream);
  return true;
}

bool WritePageFile(PageFile& file, const char* bytes, std::size_t length) {
  if (file.Failed || file.Handle == PageFile::Closed) {
    file.Failed = true;
    return false;
  }
  while (length > 0) {
    std::size_t piece = std::min(length, LargestWrite);
    if (std::fwrite(bytes, 1, piece, StreamOf(file)) != piece) {
      file.Failed = true;
      return false;
    }
    bytes += piece;
    length -= piece;
  }
  return true;
}

bool ClosePageFile(PageFile& file) {
  if (file.Handle != PageFile::Closed) {
    if (std::fclose(StreamOf(file)) != 0)
      file.Failed = true;
    file.Handle = PageFile::Closed;
  }
  return !file.Failed;
}
