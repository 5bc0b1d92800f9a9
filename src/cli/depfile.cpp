#include "cli/depfile.h"

#include <new>
#include <vector>

#include "cli/make_rule.h"
#include "site/console.h"
#include "site/whole_file.h"

bool WriteDepfile(const std::string& file, const std::string& target, const BuildRecord& record) {
  // The text of a large site's rule takes some memory; without it, the file is not written,
  // and an older one stays as it was.
  try {
    MakeRule rule;
    if (target.empty()) {
      rule = ComposeMakeRule(record.Pages, record.Inputs);
    } else {
      // The pages are a stamp's prerequisites too, each with its empty rule: a page file
      // removed, or changed, by hand is then out of date, and the next run builds again.
      std::vector<std::string> prerequisites = record.Inputs;
      prerequisites.insert(prerequisites.end(), record.Pages.begin(), record.Pages.end());
      rule = ComposeMakeRule(std::vector<std::string>{target}, prerequisites);
    }
    if (!rule.Unheld.empty()) {
      TellDepfileNameUnheld(file.c_str(), rule.Unheld.c_str());
      return false;
    }
    if (WriteFileWhole(file, rule.Text))
      return true;
  } catch (const std::bad_alloc&) {
  }
  TellDepfileNotWritten(file.c_str());
  return false;
}
