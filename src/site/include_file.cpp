#include "site/build.h"

#include "markup/file_bytes.h"
#include "site/console.h"
#include "site/page_output.h"

void IncludeFile(const char* name) {
  FileBytes file;
  if (!ReadFileBytes(name, file) || !file.Whole) {
    TellIncludeNotRead(name);
    return;
  }
  WriteBlockToPage(file.Bytes.get(), static_cast<std::size_t>(file.Size));
}
