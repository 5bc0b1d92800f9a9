#include "cli/option_hints.h"

#include <cstddef>
#include <string_view>

#include "cli/options.h"

namespace {

// More edits than a hint takes: the names are unrelated.
constexpr int TooFar = 2;

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// 0 when `a` and `b` are the same but for letter case, 1 when one edit apart (a character
// added, dropped or changed, or two neighbours swapped), TooFar otherwise. A hint needs no
// more, and this takes one pass over names of about the same length.
int Edits(std::string_view a, std::string_view b) {
  if (a.size() > b.size() + 1 || b.size() > a.size() + 1)
    return TooFar;
  const std::string x = Lowered(a);
  const std::string y = Lowered(b);
  if (x == y)
    return 0;
  std::size_t i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i])
    ++i;
  std::string_view restX = std::string_view(x).substr(i);
  std::string_view restY = std::string_view(y).substr(i);
  if (x.size() == y.size()) {
    if (restX.substr(1) == restY.substr(1))
      return 1;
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
  return TooFar;
}

// A short option's one letter is all there is of it: another letter is another option, not
// a slip, so only its case may differ.
bool IsShort(std::string_view name) {
  return name.size() == 2 && name[0] == '-' && name[1] != '-';
}

}  // namespace

std::vector<std::string> OptionNames(Program program) {
  std::vector<std::string> names;
  for (const OptionHelp& option : OptionList(program)) {
    // "-C DIR, --directory=DIR": the forms are apart at ", ", and each one's value begins at
    // a blank, an "=" or a "[".
    std::string_view forms = option.Forms;
    while (!forms.empty()) {
      std::string_view form = forms.substr(0, forms.find(", "));
      forms.remove_prefix(form.size() < forms.size() ? form.size() + 2 : form.size());
      names.emplace_back(form.substr(0, form.find_first_of(" =[")));
    }
  }
  return names;
}

std::string ClosestOption(const std::string& typed, const std::vector<std::string>& names) {
  const std::string_view name = std::string_view(typed).substr(0, typed.find('='));
  const std::string* closest = nullptr;
  int fewest = TooFar;
  for (const std::string& candidate : names) {
    int edits = Edits(name, candidate);
    if (edits > 0 && IsShort(candidate))
      continue;
    if (edits < fewest) {
      fewest = edits;
      closest = &candidate;
    }
  }
  return closest != nullptr ? *closest : std::string();
}
