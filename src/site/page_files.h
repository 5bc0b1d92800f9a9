#pragma once

#include "site/page_bytes.h"
#include "system/file_status.h"

// A page's file, compared with the page's bytes and written with them, on whichever thread
// writes the page: neither takes memory, nor touches anything but the file and the bytes.

// Whether the file at `path` is a plain file that holds exactly what writing `bytes` into it
// as text would store. `piece` is room to read it in, PageBlockBytes long. The file is read
// only to be compared, leaving its time of last access where the system allows.
bool FileHolds(const char* path, const PageBytes& bytes, char* piece);

// How a page's file takes the page's bytes, written whole.
enum class PageWrite {
  // Opened by its name, created or emptied, and written: a reader may see it empty or part
  // written meanwhile, and every name and link of the file reaches the new page.
  InPlace,
  // Written into a new file beside it, which is then renamed over it, keeping its permission
  // bits (replacement_file.h): a reader sees the old page or the new one whole. Where a rename
  // cannot serve, the page is written in place: a name that is a symbolic link, a file that is
  // no plain file or has other hard links, a folder that takes no new file, a rename that the
  // system refuses.
  Replacing,
};

// Writes every block of `bytes` into the file at `path`, in the way `way` tells; false when
// they did not all reach it.
bool WriteWhole(const char* path, const PageBytes& bytes, PageWrite way);

// Looks at the file at `path` once it holds its page, its write complete (closed, renamed, or
// found holding the page already), to note which file it is and when its status last changed;
// false when it cannot be looked at.
bool LookAtWrittenPage(const char* path, FileStatus& look);
