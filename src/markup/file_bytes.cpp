#include "markup/file_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
  // A C stream rather than a file stream: files are read for every include, and a file
  // stream costs more to set up (its locale) than the reading of a usual file.
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr)
    return false;
  // Unbuffered, so that the bytes go straight into the buffer, in one read for most files.
  std::setvbuf(in, nullptr, _IONBF, 0);
  file.Bytes.reset(new char[size + 1]);
  std::size_t got = 0;
  while (got < size) {
    std::size_t piece = std::min<std::uintmax_t>(size - got, LargestStreamCall);
    std::size_t read = std::fread(file.Bytes.get() + got, 1, piece, in);
    got += read;
    if (read != piece)
      break;
  }
  std::fclose(in);
  file.Size = static_cast<std::streamsize>(got);
  file.Bytes[file.Size] = '\0';
  file.Whole = got == size;
  return true;
}
