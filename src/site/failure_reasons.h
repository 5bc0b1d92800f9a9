#pragma once

#include <string>

// Why a file could not be read or written, in a few words, for the lines that tell where a
// problem lies. Each is found by a look at the file when the problem is told, as what failed
// (the reader, or the page's writer on another thread) keeps no word of why.

// Why the file `name` could not be read whole: "it does not exist", "it is a folder", the
// system's words for a file it would not open, ...
std::string WhyNotRead(const char* name);

// Why the page file `name` could not be written: its folder does not exist, or is no folder,
// the name is a folder's, the system's words for a file it would not open, ...
std::string WhyNotWritten(const char* name);
