#include "site/build.h"

#include <iostream>

#include "site/date.h"

namespace {

// Expansions under way, counted so that the depth limit holds across the walk as well.
int ExpansionDepth = 0;

struct Deeper {
  Deeper() { ++ExpansionDepth; }
  ~Deeper() { --ExpansionDepth; }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;
};

}  // namespace

void Process(XNode* entry, XNode* templateNode) {
  if (ExpansionDepth >= MaxExpansionDepth) {
    std::cout << "Templates nest too deeply at entry '" << entry->Name
              << "'; expansions deeper than " << MaxExpansionDepth << " levels are left out"
              << std::endl;
    return;
  }
  Deeper deeper;
  // Counts are read afresh at each step, as the walk beneath may not be done growing them.
  for (int i = 0; i != templateNode->SubNodes.MemberCount; ++i) {
    XNode* directive = templateNode->SubNodes.Axs(i);
    // A directive without its value, or a paste of an attribute the entry lacks, writes
    // nothing; an if without one is false.
    Str* value = *directive >> "value";
    if (directive->Name == "raw") {
      if (value)
        CurOut << *value;
    } else if (directive->Name == "paste") {
      if (Str* pasted = value ? *entry >> *value : nullptr)
        CurOut << *pasted;
    } else if (directive->Name == "if") {
      if (value && entry->GetElement(*value))
        Process(entry, directive);
    } else if (directive->Name == "dosubs") {
      for (int j = 0; j != entry->SubNodes.MemberCount; ++j)
        Process(entry->SubNodes.Axs(j));
    } else if (directive->Name == "date") {
      CurOut << CurrentTime();
    }
  }
}
