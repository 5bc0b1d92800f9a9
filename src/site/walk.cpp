#include "site/build.h"

#include <memory>
#include <vector>

#include "site/console.h"
#include "site/deeper.h"
#include "site/files_in_use.h"
#include "site/include_cache.h"
#include "site/page_output.h"
#include "site/template_index.h"

namespace {

// The value of the attribute that `entry` cannot do without, or null after saying that it
// is missing.
Str* RequiredAttribute(XNode* entry, const char* attribute) {
  Str* value = *entry >> attribute;
  if (value == nullptr)
    TellMissingAttribute(attribute, entry->Name);
  return value;
}

// Pages being written within one another: a place for the stream of each page around the
// innermost one, kept for the next page at the same depth, as a stream costs more to make
// than to reuse. (A page's texts gather before they reach its stream: see page_output.h.)
struct OpenPages {
  std::vector<std::unique_ptr<std::ofstream>> SetAside;
  // Streams set aside now.
  std::size_t Outer = 0;
};

OpenPages& Pages() {
  static OpenPages pages;
  return pages;
}

void BuildPage(XNode* entry) {
  Str* output = RequiredAttribute(entry, "output");
  if (output == nullptr)
    return;
  TellBuildingPage(*output);
  // A page met while another is being written (a page sub-entry) gets a stream of its own:
  // the outer page's stream is set aside and handed back afterwards, so neither is lost.
  // Kept on the heap, so that pages nested in pages keep a small stack frame.
  OpenPages& pages = Pages();
  // What the page around this one wrote so far is its own.
  FlushPage();
  bool nested = CurOut.is_open();
  if (nested) {
    if (pages.SetAside.size() == pages.Outer)
      pages.SetAside.push_back(std::make_unique<std::ofstream>());
    pages.SetAside[pages.Outer++]->swap(CurOut);
  }
  CurOut.clear();
  // Opening a file that a page around this one is writing would empty it, and that page
  // would then write over this one; such a page is expanded but not written. Every page
  // around it counts, whether or not the one directly outside could open its own file.
  bool taken = IsInUse(FileUse::Written, *output);
  if (!taken) {
    // What is kept of the file as an include no longer holds once the page is written.
    ForgetInclude(*output);
    CurOut.open(output->Chars, std::ios::out | std::ios::trunc);
  }
  bool opened = CurOut.is_open();
  XNode* layout = FindTemplate("page");
  if (layout) {
    FileInUse writing(FileUse::Written, *output);
    Process(entry, layout);
  }
  FlushPage();
  CurOut.close();
  // A stream that failed while writing or closing (a full disk) lost part of the page.
  bool written = opened && !CurOut.fail();
  if (nested)
    CurOut.swap(*pages.SetAside[--pages.Outer]);
  if (layout == nullptr)
    TellUnknownTemplate("page");
  else if (taken)
    TellPageAlreadyBeingWritten(*output);
  else if (written)
    TellPageDone();
  else
    TellPageNotWritten(*output);
}

// More files being walked within one another.
int MoreDepth = 0;

void WalkMoreFile(XNode* entry) {
  Str* name = RequiredAttribute(entry, "value");
  if (name == nullptr)
    return;
  if (MoreDepth >= MaxMoreDepth) {
    TellMoreTooDeep(*name);
    return;
  }
  if (IsInUse(FileUse::Read, *name)) {
    TellMoreAlreadyBeingRead(*name);
    return;
  }
  XNode pages;
  ReadReport report;
  if (!pages.LoadFromFile(*name, report)) {
    TellMoreNotRead(*name);
    return;
  }
  ReportReadProblem(*name, report);
  FileInUse reading(FileUse::Read, *name);
  Deeper deeper(MoreDepth);
  for (int i = 0; i != pages.SubNodes.MemberCount; ++i)
    Process(pages.SubNodes.Axs(i));
}

}  // namespace

void Process(XNode* entry) {
  if (entry->Name == "page") {
    BuildPage(entry);
  } else if (entry->Name == "more") {
    WalkMoreFile(entry);
  } else if (entry->Name == "include") {
    if (Str* name = RequiredAttribute(entry, "value"))
      IncludeFile(*name);
  } else if (XNode* layout = FindTemplate(entry->Name)) {
    Process(entry, layout);
  } else {
    TellUnknownTemplate(entry->Name);
  }
}
