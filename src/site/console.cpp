/*
 * Prints what the program tells its user. Progress goes straight to standard output, while a line
 * about a problem starts through Problem, which adds one to a running count that ProblemsTold
 * reads; usage and folder errors go to standard error and are not counted. What the markup reader
 * found arrives as one report, which ReportReadProblem splits into at most three lines and prints
 * in file order. The count and the streams are shared without a lock here, so calls from several
 * threads need one outside.
 */
#include "site/console.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "site/build.h"
#include "strings/str.h"

namespace {

// Returned by reference so that Problem can add to it. Nothing here sets it back to zero: it runs
// on for the life of the process, over however many builds.
long long& Told() {
  static long long told = 0;
  return told;
}

// Standard output, for a line that tells of a problem.
std::ostream& Problem() {
  // The count goes up with each call, not with each line end, so a line calls this once, for its
  // first piece, and writes the rest to std::cout directly. A second call within one line would
  // count it twice.
  ++Told();
  return std::cout;
}

void ReportCut(const char* name, const ReadReport& report) {
  Problem() << "Markup in '" << name << "' has a text too long at line " << report.CutLine
            << "; texts longer than " << MaxTextLength << " bytes are cut" << std::endl;
}

// With no problem it returns before Problem is called, so nothing is printed or counted. Each
// other case must set `what`, since streaming a null character pointer is undefined.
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
  Problem() << "Markup in '" << name << what << report.Line;
  if (report.Problem == ReadProblem::TooDeep)
    std::cout << "; nodes deeper than " << MaxNestingDepth << " levels are left out";
  std::cout << std::endl;
}

// Gives the words for the brackets of the NoNode line. Node and Text share the last return, and
// the results are literals, so the caller frees nothing.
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
  if (report.Slip == ReadSlip::None)
    return;
  // The quote around the name is left open here, so the text of each case below has to begin by
  // closing it.
  Problem() << "Markup in '" << name;
  switch (report.Slip) {
    case ReadSlip::None:
      break;
    case ReadSlip::NoNode:
      std::cout << "' does not begin with a node (" << BeginningOf(report.Begins)
                << "); nothing in it is read";
      break;
    case ReadSlip::MarkedName:
      std::cout << "' has '<" << report.Mark << "' at line " << report.SlipLine
                << ": comments and declarations are not part of this markup, and it is read "
                   "as a node";
      break;
    // The message adds the "/" itself: for a Name of "br" it shows 'br/' and advises <br /> with
    // the blank.
    case ReadSlip::NameEndsInSlash:
      std::cout << "' has a node name ending in '/' at line " << report.SlipLine << " ('"
                << report.Name << "/'); for an empty node, write <" << report.Name
                << " /> with a blank before '/>'";
      break;
    case ReadSlip::BlankInAttributeName:
      std::cout << "' has an attribute name with a blank, line end or '>' in it at line "
                << report.SlipLine << "; write name=\"value\" with nothing around '='";
      break;
    case ReadSlip::TextBetweenTags:
      std::cout << "' has text between tags at line " << report.SlipLine
                << "; the build never uses it, so put text in a raw value or an included file";
      break;
    case ReadSlip::MoreAfterRoot:
      std::cout << "' has more after its root node at line " << report.SlipLine
                << "; a file holds one node, and the rest is not read";
      break;
  }
  std::cout << std::endl;
}

}  // namespace

void TellStart() {
  std::cout << "go" << std::endl;
}

void TellTemplatesLoaded() {
  std::cout << "Template Loaded..." << std::endl;
}

void TellPagesLoaded() {
  std::cout << "Pages Loaded..." << std::endl;
}

void TellPagesWritten() {
  std::cout << "Pages Written... Done!" << std::endl;
}

// Leaves the line open and unflushed for TellPageDone to end, giving "Building page 'a.html'...
// done". Whatever is printed between the two calls lands on this same line.
void TellBuildingPage(const char* output) {
  std::cout << "Building page '" << output << "'...";
}

void TellPageDone() {
  std::cout << " done" << std::endl;
}

void TellNoTemplateFile() {
  Problem() << "No template.xml file found!" << std::endl;
}

void TellNoPageFile() {
  Problem() << "No page.xml file found!" << std::endl;
}

void TellMissingAttribute(const char* attribute, const char* entry) {
  Problem() << "Missing attribute '" << attribute << "' in entry '" << entry << "'"
            << std::endl;
}

// The name is streamed as it is, so it must not be null; the same holds for the other names passed
// to the functions here.
void TellUnknownTemplate(const char* name) {
  Problem() << "Unknown template: " << name << std::endl;
}

void TellPageNotWritten(const char* output) {
  Problem() << "Couldn't write page '" << output << "'" << std::endl;
}

void TellPageAlreadyBeingWritten(const char* output) {
  Problem() << "Couldn't write page '" << output << "': it is already being written"
            << std::endl;
}

void TellMoreNotRead(const char* name) {
  Problem() << "Couldn't more the file '" << name << "'" << std::endl;
}

void TellMoreAlreadyBeingRead(const char* name) {
  Problem() << "Couldn't more the file '" << name << "': it is already being read"
            << std::endl;
}

void TellMoreTooDeep(const char* name) {
  Problem() << "More files nest too deeply at file '" << name << "'; more files deeper than "
            << MaxMoreDepth << " levels are left out" << std::endl;
}

void TellIncludeNotRead(const char* name) {
  Problem() << "Couldn't include file '" << name << "'" << std::endl;
}

void TellExpansionsTooDeep(const char* entry) {
  Problem() << "Templates nest too deeply at entry '" << entry << "'; expansions deeper than "
            << MaxExpansionDepth << " levels are left out" << std::endl;
}

// Prints and counts nothing for a report without slip, cut or problem.
void ReportReadProblem(const char* name, const ReadReport& report) {
  // A line for each thing to tell, in the order in which they stand in the file; of two at
  // one place, the slip comes first, then the cut.
  struct Line {
    long long Offset;
    // The three printers share this signature so that they can be sorted along with their offsets;
    // each takes its own fields from the report.
    void (*Print)(const char* name, const ReadReport& report);
  };
  // One place for each kind of finding; a fourth kind needs a larger array.
  Line lines[3];
  int count = 0;
  if (report.Slip != ReadSlip::None)
    lines[count++] = Line{report.SlipOffset, ReportSlip};
  if (report.Cut)
    lines[count++] = Line{report.CutOffset, ReportCut};
  if (report.Problem != ReadProblem::None)
    lines[count++] = Line{report.Offset, ReportProblem};
  // Being stable, the sort keeps the order of the tests above for equal offsets. A slip at 40, a
  // cut at 12 and a problem at 40 come out as cut, slip, problem.
  std::stable_sort(lines, lines + count,
                   [](const Line& a, const Line& b) { return a.Offset < b.Offset; });
  for (int i = 0; i != count; ++i)
    lines[i].Print(name, report);
}

// Adds no line end, unlike TellVersion, so the text must bring its own; the flush sends it out at
// once.
void TellUsage(const char* text) {
  std::cout << text << std::flush;
}

void TellVersion(const char* text) {
  std::cout << text << std::endl;
}

void TellUsageError(const char* line) {
  std::cerr << line << std::endl;
}

void TellFolderNotEntered(const char* folder, const char* reason) {
  // Some systems end their words with a full stop or a line end; the line gives its own.
  std::string words(reason);
  // Strips from the end until another character is met, so a full stop followed by a line end goes
  // too. The test for empty comes first because back() on an empty string is undefined; a reason
  // of nothing but such characters ends up empty.
  while (!words.empty() && (words.back() == '.' || IsWhiteSpace(words.back())))
    words.pop_back();
  std::cerr << "pagebuilder: cannot enter the folder '" << folder << "': " << words << std::endl;
}

// The total since the process started. The lines told by one build are the difference between a
// reading after it and one before.
long long ProblemsTold() {
  return Told();
}

// Counted like any other problem. Only a literal is streamed, with no string built, and it should
// stay so, as an allocation could fail here.
void TellOutOfMemory() {
  // The console's buffer was made for the first line, so this one needs no memory.
  Problem() << "Out of memory: the build stops here" << std::endl;
}
