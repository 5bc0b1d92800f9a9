// Page files as POSIX systems write them: a file descriptor, written with write(2).
#include "system/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Some systems fail a single write of 2 GiB or more.
constexpr std::size_t LargestWrite = std::size_t{1} << 30;

}  // namespace

bool OpenPageFile(const char* path, PageFile& file) {
  file = PageFile();
  int descriptor;
  do {
    // Made with the mode a C stream gives a new file, before the umask.
    descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    file.Failed = true;
    return false;
  }
  file.Handle = descriptor;
  return true;
}

bool WritePageFile(PageFile& file, const char* bytes, std::size_t length) {
  if (file.Failed || file.Handle == PageFile::Closed) {
    file.Failed = true;
    return false;
  }
  while (length > 0) {
    ssize_t wrote = write(static_cast<int>(file.Handle), bytes, std::min(length, LargestWrite));
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      file.Failed = true;
      return false;
    }
    bytes += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
  return true;
}

bool ClosePageFile(PageFile& file) {
  if (file.Handle != PageFile::Closed) {
    if (close(static_cast<int>(file.Handle)) != 0 && errno != EINTR)
      file.Failed = true;
    file.Handle = PageFile::Closed;
  }
  return !file.Failed;
}
