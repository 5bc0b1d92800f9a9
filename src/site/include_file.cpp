/*
 * Copies a file's bytes unexpanded into the page; an unreadable file only prints a message.
 */
#include "site/build.h"

#include <iostream>

#include "markup/file_bytes.h"
#include "site/page_output.h"

void IncludeFile(const char* name) {
  FileBytes file;
  if (!ReadFileBytes(name, file)) {
    std::cout << "Couldn't include file '" << name << "'" << std::endl;
    return;
  }
  WriteBlockToPage(file.Bytes.get(), file.Size);
}
