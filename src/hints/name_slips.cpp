/*
 * Tells whether two names are at most one edit apart in a single pass: both are lowered, their
 * common beginning is skipped, and the rests must agree once one edit is made at the first
 * difference. ClosestName applies this to a list and keeps the nearest candidate.
 */
#include "hints/name_slips.h"

#include <cstddef>

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace

// A hint needs no more than one edit, and this takes one pass over names of about the same
// length.
int SlipEdits(std::string_view a, std::string_view b) {
  if (a.size() > b.size() + 1 || b.size() > a.size() + 1)
    return SlipTooFar;
  const std::string x = Lowered(a);
  const std::string y = Lowered(b);
  if (x == y)
    return 0;
  std::size_t i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i])
    ++i;
  std::string_view restX = std::string_view(x).substr(i);
  std::string_view restY = std::string_view(y).substr(i);
  // The names differ here, so with equal lengths both rests hold at least one character and
  // substr(1) cannot throw.
  if (x.size() == y.size()) {
    if (restX.substr(1) == restY.substr(1))
      return 1;
    // For "form" and "from" the rests are "orm" and "rom": the first two cross-match and "m"
    // equals "m".
    if (restX.size() >= 2 && restX[0] == restY[1] && restX[1] == restY[0] &&
        restX.substr(2) == restY.substr(2))
      return 1;
  } else if (x.size() == y.size() + 1) {
    if (restX.substr(1) == restY)
      return 1;
  } else if (y.size() == x.size() + 1) {
    if (restY.substr(1) == restX)
      return 1;
  }
  return SlipTooFar;
}

std::string ClosestName(std::string_view typed, const std::vector<std::string>& names) {
  const std::string* closest = nullptr;
  int fewest = SlipTooFar;
  for (const std::string& candidate : names) {
    if (candidate == typed)
      continue;
    int edits = SlipEdits(typed, candidate);
    // Starting at SlipTooFar, the strict comparison rejects unrelated names and keeps the first
    // among equals.
    if (edits < fewest) {
      fewest = edits;
      closest = &candidate;
    }
  }
  return closest != nullptr ? *closest : std::string();
}
