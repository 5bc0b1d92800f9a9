#include "markup/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <system_error>

bool ReadFileBytes(const char* path, FileBytes& file) {
  // Some systems open a folder for reading as if it were a file, with an absurd size.
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return false;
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
  in.read(file.Bytes.get(), size);
  file.Size = in.gcount();
  file.Bytes[file.Size] = '\0';
  file.Whole = seekable && file.Size == size;
  return true;
}
