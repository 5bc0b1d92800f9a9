#pragma once

#include <string>

// Writes `text` into the file `path` as a text file (on Windows each line feed is stored as
// CR LF), whole or not at all: into a new file beside it, of a name no one can foresee
// (replacement_file.h), which then takes its place, so that a reader finds either the file as
// it was or all of the new one, and nothing that stood beside it is followed or written. A
// symbolic link at `path` itself gives way to the new file. False, with the file left as it
// was and no new file left beside it, when it cannot be written.
bool WriteFileWhole(const std::string& path, const std::string& text);
