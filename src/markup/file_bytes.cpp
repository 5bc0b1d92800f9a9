#include "markup/file_bytes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Reads up to `size` bytes into `bytes` and gives the number read.
std::streamsize ReadUpTo(std::istream& in, char* bytes, std::streamsize size) {
  std::streamsize got = 0;
  while (got < size) {
    std::streamsize piece = std::min(size - got, LargestStreamCall);
    in.read(bytes + got, piece);
    got += in.gcount();
    if (in.gcount() != piece)
      break;
  }
  return got;
}

// Reads a file that is not a plain file (a device) the long way: its size is where a seek
// to its end lands.
bool ReadBySeeking(const char* path, FileBytes& file) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open())
    return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  bool seekable = size >= 0 && in.good();
  if (!seekable)
    size = 0;
  file.Bytes.reset(new char[size + 1]);
  file.Size = ReadUpTo(in, file.Bytes.get(), size);
  file.Bytes[file.Size] = '\0';
  file.Whole = seekable && file.Size == size;
  return true;
}

}  // namespace

bool ReadFileBytes(const char* path, FileBytes& file) {
  // One look at the file gives the size of a plain file, and tells everything else apart.
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    std::filesystem::file_status status = std::filesystem::status(path, error);
    // Some systems open a folder for reading as if it were a file, with an absurd size.
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
      return false;
    if (std::filesystem::is_fifo(status) || std::filesystem::is_socket(status)) {
      // Neither can be sought, so neither can be read whole; opening a pipe would wait for
      // a writer, perhaps for ever.
      file.Bytes.reset(new char[1]());
      file.Size = 0;
      file.Whole = false;
      return true;
    }
    return ReadBySeeking(path, file);
  }
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open())
    return false;
  file.Bytes.reset(new char[size + 1]);
  file.Size = ReadUpTo(in, file.Bytes.get(), static_cast<std::streamsize>(size));
  file.Bytes[file.Size] = '\0';
  file.Whole = static_cast<std::uintmax_t>(file.Size) == size;
  return true;
}
