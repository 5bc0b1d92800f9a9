#pragma once

#include "site/page_bytes.h"
#include "system/file_status.h"

// A page's file, compared with the page's bytes and written with them, on whichever thread
// writes the page: neither takes memory, nor touches anything but the file and the bytes.

// Whether the file at `path` is a plain file that holds exactly what writing `bytes` into it
// as text would store. `piece` is room to read it in, PageBlockBytes long. The file is read
// only to be compared, leaving its time of last access where the system allows.
bool FileHolds(const char* path, const PageBytes& bytes, char* piece);

// Writes every block of `bytes` into the file at `path`, created or emptied; false when they
// did not all reach it.
bool WriteWhole(const char* path, const PageBytes& bytes);

// Looks at the file at `path` once it holds its page, its write complete (closed, or found
// holding the page already), to note which file it is and when its status last changed; false
// when it cannot be looked at.
bool LookAtWrittenPage(const char* path, FileStatus& look);
