#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

// The names the options are typed by, each form of each option in the usage text's list
// without its value: "-C", "--directory", "--strict", ... An option added to that list joins
// the hints with no other change.
std::vector<std::string> OptionNames(Program program = Program::Builder);

// The name in `names` that `typed` (up to any "=") is a slip of, for a hint: the same but for
// letter case, or a long name with one letter added, dropped or changed or two neighbours
// swapped. The closest wins, the first listed among equals; "" when none is that close.
std::string ClosestOption(const std::string& typed, const std::vector<std::string>& names);
