#include "build/build.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace {

// Reads the whole file into `bytes`; false when it cannot be opened or read whole.
bool ReadWholeFile(const char* name, std::unique_ptr<char[]>& bytes, std::streamsize& size) {
  // Some systems open a folder for reading as if it were a file; none can be read as one.
  std::error_code error;
  if (std::filesystem::is_directory(name, error))
    return false;
  std::ifstream file(name, std::ios::in | std::ios::binary);
  if (!file.is_open())
    return false;
  file.seekg(0, std::ios::end);
  std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  if (end < 0 || !file)
    return false;
  size = static_cast<std::streamsize>(end);
  bytes.reset(new char[size > 0 ? size : 1]);
  file.read(bytes.get(), size);
  return file.gcount() == size;
}

}  // namespace

void IncludeFile(const char* name) {
  std::unique_ptr<char[]> bytes;
  std::streamsize size = 0;
  if (!ReadWholeFile(name, bytes, size)) {
    std::cout << "Couldn't include file '" << name << "'" << std::endl;
    return;
  }
  CurOut.write(bytes.get(), size);
}
