#include "site/build.h"

#include <iostream>

#include "markup/file_bytes.h"
#include "site/page_output.h"

void IncludeFile(const char* name) {
  FileBytes file;
  if (!ReadFileBytes(name, file) || !file.Whole) {
    std::cout << "Couldn't include file '" << name << "'" << std::endl;
    return;
  }
  WriteBlockToPage(file.Bytes.get(), static_cast<std::size_t>(file.Size));
}
