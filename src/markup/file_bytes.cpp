#include "markup/file_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Reads up to `size` bytes of `in` into `bytes`, in pieces one call can take, and gives the
// number read.
std::size_t ReadUpTo(std::FILE* in, char* bytes, std::uintmax_t size) {
  std::size_t got = 0;
  while (got < size) {
    std::size_t piece = std::min<std::uintmax_t>(size - got, LargestStreamCall);
    std::size_t read = std::fread(bytes + got, 1, piece, in);
    got += read;
    if (read != piece)
      break;
  }
  return got;
}

// Opens `path` for reading, byte for byte; a C stream rather than a file stream, as files are
// read for every include and a file stream costs more to set up (its locale) than the reading
// of a usual file. Unbuffered, so that the bytes go straight where they are read to.
std::FILE* OpenToRead(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (in != nullptr)
    std::setvbuf(in, nullptr, _IONBF, 0);
  return in;
}

// Reads a file that is not a plain file (a device) the long way: its size is where a seek
// to its end lands.
bool ReadBySeeking(const char* path, FileBytes& file) {
  std::FILE* in = OpenToRead(path);
  if (in == nullptr)
    return false;
  long size = std::fseek(in, 0, SEEK_END) == 0 ? std::ftell(in) : -1;
  bool seekable = size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
  if (!seekable)
    size = 0;
  file.Bytes.reset(new char[size + 1]);
  file.Size = static_cast<std::streamsize>(ReadUpTo(in, file.Bytes.get(), size));
  std::fclose(in);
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
  std::FILE* in = OpenToRead(path);
  if (in == nullptr)
    return false;
  file.Bytes.reset(new char[size + 1]);
  std::size_t got = ReadUpTo(in, file.Bytes.get(), size);
  std::fclose(in);
  file.Size = static_cast<std::streamsize>(got);
  file.Bytes[file.Size] = '\0';
  file.Whole = got == size;
  return true;
}
