#pragma once

#include <string>

// Writes `text` into the file `path` as a text file (on Windows each line feed is stored as
// CR LF), whole or not at all: into a temporary file beside it, `path` with ".tmp" added,
// which then replaces it, so that a reader finds either the file as it was or all of the new
// one. False, with the file left as it was and no temporary file left, when it cannot be
// written.
bool WriteFileWhole(const std::string& path, const std::string& text);
