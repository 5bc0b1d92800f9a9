#include "site/build.h"

#include <iostream>

#include "markup/file_bytes.h"

void IncludeFile(const char* name) {
  FileBytes file;
  if (!ReadFileBytes(name, file) || !file.Whole) {
    std::cout << "Couldn't include file '" << name << "'" << std::endl;
    return;
  }
  CurOut.write(file.Bytes.get(), file.Size);
}
