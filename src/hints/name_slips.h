#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a typed name is told apart from the name it was meant to be: the hints of the command
// line (an option misspelt) and of the markup (a template or an attribute misspelt) take the
// same measure, so that a slip is hinted at alike wherever it is made.

// More edits than a hint takes: the names are unrelated.
constexpr int SlipTooFar = 2;

// 0 when `a` and `b` are the same but for letter case, 1 when one edit apart (a character
// added, dropped or changed, or two neighbours swapped, letter case aside), SlipTooFar
// otherwise.
int SlipEdits(std::string_view a, std::string_view b);

// The name in `names` that `typed` is a slip of: the fewest edits, the first listed among
// equals; "" when none is that close. A name equal to `typed` is no slip and is passed over.
std::string ClosestName(std::string_view typed, const std::vector<std::string>& names);
