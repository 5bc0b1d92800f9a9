#include "cli/option_hints.h"

#include <cstddef>
#include <string_view>

#include "cli/options.h"
#include "hints/name_slips.h"

namespace {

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
  int fewest = SlipTooFar;
  for (const std::string& candidate : names) {
    int edits = SlipEdits(name, candidate);
    if (edits > 0 && IsShort(candidate))
      continue;
    if (edits < fewest) {
      fewest = edits;
      closest = &candidate;
    }
  }
  return closest != nullptr ? *closest : std::string();
}
