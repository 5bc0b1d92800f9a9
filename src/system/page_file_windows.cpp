// Page files as Windows writes them: a C runtime descriptor opened in text mode, whose writes
// store each line feed as CR LF, as a text stream does.
#include "system/page_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// The runtime counts the bytes of one write in an int.
constexpr std::size_t LargestWrite = std::size_t{1} << 30;

}  // namespace

bool OpenPageFile(const char* path, PageFile& file) {
  file = PageFile();
  int descriptor =
      _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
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
    unsigned piece = static_cast<unsigned>(std::min(length, LargestWrite));
    // In text mode the count is of the bytes given, before line feeds are widened.
    int wrote = _write(static_cast<int>(file.Handle), bytes, piece);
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
    if (_close(static_cast<int>(file.Handle)) != 0)
      file.Failed = true;
    file.Handle = PageFile::Closed;
  }
  return !file.Failed;
}
