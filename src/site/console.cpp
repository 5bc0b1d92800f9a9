#include "site/console.h"

#include <iostream>
#include <string>

#include "site/build.h"
#include "strings/str.h"

namespace {

long long& Told() {
  static long long told = 0;
  return told;
}

// Standard output, for a line that tells of a problem.
std::ostream& Problem() {
  ++Told();
  return std::cout;
}

void ReportCut(const char* name, const ReadReport& report) {
  Problem() << "Markup in '" << name << "' has a text too long at line " << report.CutLine
            << "; texts longer than " << MaxTextLength << " bytes are cut" << std::endl;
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
  Problem() << "Markup in '" << name << what << report.Line;
  if (report.Problem == ReadProblem::TooDeep)
    std::cout << "; nodes deeper than " << MaxNestingDepth << " levels are left out";
  std::cout << std::endl;
  if (report.Cut && !cutFirst)
    ReportCut(name, report);
}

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
  while (!words.empty() && (words.back() == '.' || IsWhiteSpace(words.back())))
    words.pop_back();
  std::cerr << "pagebuilder: cannot enter the folder '" << folder << "': " << words << std::endl;
}

long long ProblemsTold() {
  return Told();
}

void TellOutOfMemory() {
  // The console's buffer was made for the first line, so this one needs no memory.
  ++Told();
  std::cout << "Out of memory: the build stops here" << std::endl;
}
