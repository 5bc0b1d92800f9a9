#include "site/console.h"

#include <iostream>

#include "strings/str.h"

void PrintLine(const char* text) {
  std::cout << text << std::endl;
}

namespace {

void ReportCut(const char* name, const ReadReport& report) {
  std::cout << "Markup in '" << name << "' has a text too long at line " << report.CutLine
            << "; texts longer than " << MaxTextLength << " bytes are cut" << std::endl;
}

}  // namespace

void ReportReadProblem(const char* name, const ReadReport& report) {
  // In the order in which they stand in the file.
  bool cutFirst = report.Cut && (report.Problem == ReadProblem::None ||
                                 report.CutOffset <= report.Offset);
  if (cutFirst)
    ReportCut(name, report);
  const char* what = nullptr;
  switch (report.Problem) {
    case ReadProblem::None:
      return;
    case ReadProblem::EndsEarly:
      what = "' ends early at line ";
      break;
    case ReadProblem::NulByte:
      what = "' stops at a NUL byte at line ";
      break;
    case ReadProblem::TooDeep:
      what = "' nests too deeply at line ";
      break;
  }
  std::cout << "Markup in '" << name << what << report.Line;
  if (report.Problem == ReadProblem::TooDeep)
    std::cout << "; nodes deeper than " << MaxNestingDepth << " levels are left out";
  std::cout << std::endl;
  if (report.Cut && !cutFirst)
    ReportCut(name, report);
}

void ReportOutOfMemory() {
  // The console's buffer was made for the first line, so this one needs no memory.
  std::cout << "Out of memory: the build stops here" << std::endl;
}
