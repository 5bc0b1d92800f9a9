#include "site/build.h"

#include "site/console.h"
#include "site/files_in_use.h"
#include "site/page_output.h"
#include "site/template_index.h"

int RunBuild() {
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
