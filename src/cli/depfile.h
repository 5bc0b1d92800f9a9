#pragma once

#include <string>

#include "site/build.h"

// Writes into `file` the make rule of what a build read and began, as --depfile asks: the
// pages of `record` as targets and its inputs as prerequisites, or `target` alone, when it is
// not empty, with the inputs and then the pages as prerequisites; each prerequisite with an
// empty rule. The file is written whole or left as it was; when
// it cannot be written, or a rule cannot hold a name, that is told in a line of its own.
// Returns whether it was written.
bool WriteDepfile(const std::string& file, const std::string& target, const BuildRecord& record);
