#include "site/build.h"

#include <new>

#include "site/console.h"
#include "site/files_in_use.h"
#include "site/page_output.h"
#include "site/template_index.h"

namespace {

int Build() {
  PrintLine("go");
  ReadReport report;
  if (!Templates.LoadFromFile("template.xml", report)) {
    PrintLine("No template.xml file found!");
    return 0;
  }
  ReportReadProblem("template.xml", report);
  IndexTemplates();
  PrintLine("Template Loaded...");
  XNode pages;
  if (!pages.LoadFromFile("page.xml", report)) {
    PrintLine("No page.xml file found!");
    ForgetTemplates();
    return 0;
  }
  ReportReadProblem("page.xml", report);
  PrintLine("Pages Loaded...");
  {
    FileInUse reading(FileUse::Read, "page.xml");
    for (int i = 0; i != pages.SubNodes.MemberCount; ++i)
      Process(pages.SubNodes.Axs(i));
  }
  // Text written outside any page is lost, as no page file is open; none is kept for later.
  FlushPage();
  PrintLine("Pages Written... Done!");
  ForgetTemplates();
  return 0;
}

}  // namespace

int RunBuild() {
  try {
    return Build();
  } catch (const std::bad_alloc&) {
    // The trees being walked are released on the way here, and the page being built is left
    // as far as it got, with what was gathered for it.
    FlushPage();
    ForgetTemplates();
    ReportOutOfMemory();
    return OutOfMemoryStatus;
  }
}
