#pragma once

#include "system/file_status.h"

// The look of files_windows.cpp, for the other Windows files of this room: a file's status is
// read from its handle in one place, so that a look taken by name and one taken at an open file
// compare alike, field for field.

// What the open file `handle` (a HANDLE) tells of itself; false when the system cannot say.
bool TellHandleStatus(void* handle, FileStatus& status);
