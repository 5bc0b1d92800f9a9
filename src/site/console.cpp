#include "site/console.h"

#include <iostream>

void PrintLine(const char* text) {
  std::cout << text << std::endl;
}

void ReportReadProblem(const char* name, const ReadReport& report) {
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
}
