#pragma once

#include <sys/stat.h>

#include "system/file_status.h"

// The look of files_posix.cpp, for the other POSIX files of this room: a file's status is read
// from its stat in one place, so that a look taken by name and one taken at an open file
// compare alike, field for field.

// What `info` tells of its file.
void TellFileStatus(const struct stat& info, FileStatus& status);
