#pragma once

#include <cstdio>

// Opens the file at `path` for reading, byte for byte, as std::fopen(path, "rb") does, except
// that reading it leaves the file's time of last access as it was, where the system lets the
// program ask that (Linux does, of a file its user owns): for a file read only to see whether
// it already holds some bytes, which is no use of it. Null when it cannot be opened.
std::FILE* OpenLeavingAccessTime(const char* path);
