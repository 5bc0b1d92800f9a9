#include "site/console.h"

#include <algorithm>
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

void ReportProblem(const char* name, const ReadReport& report) {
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

const char* BeginningOf(TextStart begins) {
  switch (begins) {
    case TextStart::Node:
      break;
    case TextStart::Empty:
      return "it is empty";
    case TextStart::NulByte:
      return "it begins with a NUL byte";
    case TextStart::ByteOrderMark:
      return "it begins with a byte-order mark";
    case TextStart::WhiteSpace:
      return "it begins with white space";
    case TextStart::LessThanAndWhiteSpace:
      return "it begins with '<' and white space";
    case TextStart::Text:
      break;
  }
  return "it begins with text";
}

void ReportSlip(const char* name, const ReadReport& report) {
  std::cout << "Markup in '" << name;
  switch (report.Slip) {
    case ReadSlip::None:
      return;
    case ReadSlip::NoNode:
      std::cout << "' does not begin with a node (" << BeginningOf(report.Begins)
                << "); nothing in it is read";
      break;
    case ReadSlip::MarkedName:
      std::cout << "' has '<" << report.Mark << "' at line " << report.SlipLine
                << ": comments and declarations are not part of this markup, and it is read "
                   "as a node";
      break;
    case ReadSlip::BlankInAttributeName:
      std::cout << "' has an attribute name with a blank, line end or '>' in it at line "
                << report.SlipLine << "; write name=\"value\" with nothing around '='";
      break;
    case ReadSlip::MoreAfterRoot:
      std::cout << "' has more after its root node at line " << report.SlipLine
                << "; a file holds one node, and the rest is not read";
      break;
  }
  std::cout << std::endl;
}

}  // namespace

void ReportReadProblem(const char* name, const ReadReport& report) {
  // A line for each thing to tell, in the order in which they stand in the file; of two at
  // one place, the slip comes first, then the cut.
  struct Line {
    long long Offset;
    void (*Print)(const char* name, const ReadReport& report);
  };
  Line lines[3];
  int count = 0;
  if (report.Slip != ReadSlip::None)
    lines[count++] = Line{report.SlipOffset, ReportSlip};
  if (report.Cut)
    lines[count++] = Line{report.CutOffset, ReportCut};
  if (report.Problem != ReadProblem::None)
    lines[count++] = Line{report.Offset, ReportProblem};
  std::stable_sort(lines, lines + count,
                   [](const Line& a, const Line& b) { return a.Offset < b.Offset; });
  for (int i = 0; i != count; ++i)
    lines[i].Print(name, report);
}
