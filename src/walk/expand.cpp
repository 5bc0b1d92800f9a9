#include "walk/build.h"

#include <cstring>

#include "console/console.h"
#include "console/entry_places.h"
#include "console/located_lines.h"
#include "output/page_output.h"
#include "record/recording_units.h"
#include "walk/date.h"
#include "walk/deeper.h"
#include "walk/template_index.h"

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
        NoteDate(date.Chars);
        WriteToPage(date.Chars, static_cast<std::size_t>(date.Length()));
        break;
      }
    }
  }
}

}  // namespace

void Process(XNode* entry, XNode* templateNode) {
  if (ExpansionDepth >= MaxExpansionDepth) {
    TellExpansionsTooDeep(entry->Name, MaxExpansionDepth);
    return;
  }
  Deeper deeper(ExpansionDepth);
  Expand(entry, LayoutOf(templateNode));
}
