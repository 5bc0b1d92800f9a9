#include "site/build.h"

#include <cstring>

#include "site/console.h"
#include "site/date.h"
#include "site/deeper.h"
#include "site/entry_places.h"
#include "site/located_lines.h"
#include "site/page_output.h"
#include "site/template_index.h"

namespace {

// Expansions under way, counted so that the depth limit holds across the walk as well.
int ExpansionDepth = 0;

void Expand(XNode* entry, const Layout& layout) {
  for (const Directive& directive : layout.Directives) {
    switch (directive.Kind) {
      case DirectiveKind::Raw:
        WriteToPage(directive.Value, directive.Length);
        break;
      case DirectiveKind::Paste:
        // A paste of an attribute the entry lacks writes nothing; explained, it is told.
        if (Str* pasted = *entry >> directive.Value)
          WriteToPage(pasted->Chars, std::strlen(pasted->Chars));
        else if (ExplainingProblems())
          TellPasteOfNothing(entry, directive.Node, directive.Value);
        break;
      case DirectiveKind::If:
        if (entry->GetElement(directive.Value))
          Process(entry, directive.Block);
        break;
      case DirectiveKind::DoSubs: {
        // The count is read afresh at each step, as the walk beneath might grow it.
        SubEntries subs(entry);
        for (int j = 0; j != entry->SubNodes.MemberCount; ++j) {
          subs.Next(j);
          Process(entry->SubNodes.Axs(j));
        }
        break;
      }
      case DirectiveKind::Date: {
        Str date = CurrentTime();
        WriteToPage(date.Chars, static_cast<std::size_t>(date.Length()));
        break;
      }
    }
  }
}

}  // namespace

void Process(XNode* entry, XNode* templateNode) {
  if (ExpansionDepth >= MaxExpansionDepth) {
    TellExpansionsTooDeep(entry->Name);
    return;
  }
  Deeper deeper(ExpansionDepth);
  Expand(entry, LayoutOf(templateNode));
}
