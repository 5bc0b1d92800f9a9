#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <new>
#include <string>
#include <unordered_map>

#include "console/console_capture.h"
#include "console/entry_places.h"
#include "console/failure_reasons.h"
#include "console/located_lines.h"
#include "console/located_tap.h"
#include "console/place_marks.h"
#include "strings/str.h"

namespace {

// A piece of a line held back behind a page whose write is not known yet.
struct HeldPiece {
  bool Problem = false;
  // Progress that is printed when quiet too.
  bool QuietToo = false;
  bool EndsLine = false;
  // For a page's line end, the page's output, else the text.
  std::string Text;
  // A page's line end, told once the page is written: " done", or the page not written.
  bool PageEnd = false;
  bool Known = false;
  bool Written = false;
  // Lines for standard error rather than the console: where a problem lies.
  bool Errors = false;
  // For a page's line end, where the page's entry stands, when problems are explained.
  EntryPlace Place;
};

struct Console {
  // Lines other than progress printed in this process.
  long long Told = 0;
  // The pieces told after a page whose write is not known yet, in order, and the line ends
  // of such pages among them, by the pages' numbers. A piece of a deque stays where it is
  // while others come and go at the ends.
  std::deque<HeldPiece> Waiting;
  std::unordered_map<std::uint64_t, HeldPiece*> PageEnds;
  // Print only the lines that tell of something other than progress.
  bool Quiet = false;
  // Quiet, the progress of the open line (page heads), held until the line either ends in
  // progress, and is dropped, or tells of a problem, and is printed with it.
  std::string Held;
  // Quiet, whether the open line is being printed, as it told of a problem.
  bool Shown = false;
  // The capture the pieces told go into, and the places marked in its lines meanwhile, with
  // the text each stands for; the line ends of its pages still in flight, by the pages' numbers.
  ConsoleCapture* Capture = nullptr;
  std::vector<PlaceMark> Marks;
  std::vector<std::string> MarkTexts;
  std::unordered_map<std::uint64_t, std::pair<std::vector<ConsolePiece>*, std::size_t>> CapturedEnds;
  // While pieces told again go out, the console's lines gather here, to go out in one write.
  bool Gathering = false;
  std::string Gathered;
  // Where the lines other than progress go as well, when a server asks for them; the open
  // line as printed so far, and whether it told of a problem.
  std::vector<std::string>* Tap = nullptr;
  std::string TapLine;
  bool TapProblem = false;
  // Where the lines told on standard error go as well, read back into their parts.
  std::vector<LocatedLine>* LocatedTap = nullptr;
};

// Only the thread that builds the pages prints.
Console& TheConsole() {
  static Console console;
  return console;
}

// What gathered goes out, in one write and a flush.
void SendGathered() {
  Console& console = TheConsole();
  if (console.Gathered.empty())
    return;
  std::cout.write(console.Gathered.data(), static_cast<std::streamsize>(console.Gathered.size()));
  std::cout.flush();
  console.Gathered.clear();
}

// Gathered lines go out when they come to this many bytes, so that they hold little memory.
constexpr std::size_t MostGathered = std::size_t{64} << 10;

void Out(const char* text, std::size_t length) {
  Console& console = TheConsole();
  if (console.Gathering) {
    console.Gathered.append(text, length);
    return;
  }
  SendGathered();
  std::cout.write(text, static_cast<std::streamsize>(length));
}

void EndLine() {
  Console& console = TheConsole();
  if (console.Gathering) {
    console.Gathered += '\n';
    if (console.Gathered.size() >= MostGathered)
      SendGathered();
    return;
  }
  std::cout << std::endl;
}

// Lines for standard error go out here, after those of the console before them, and into the
// tap of located lines when a server asks for them. Only a server taps, which can spare the
// memory: lines it cannot hold are left out.
void Errors(const std::string& lines) {
  SendGathered();
  std::cerr << lines << std::flush;
  Console& console = TheConsole();
  if (console.LocatedTap == nullptr)
    return;
  try {
    AddLocatedLines(lines, *console.LocatedTap);
  } catch (const std::bad_alloc&) {
  }
}

// The line as printed, into the tap. Only a server taps, which can spare the memory; when
// memory runs out the line is left out, as the build goes on to tell.
void Tap(Console& console, bool problem, const char* text, std::size_t length, bool endsLine) {
  try {
    console.TapLine.append(text, length);
    console.TapProblem = console.TapProblem || problem;
    if (endsLine && console.TapProblem)
      console.Tap->push_back(console.TapLine);
  } catch (const std::bad_alloc&) {
    console.TapProblem = false;
  }
  if (endsLine) {
    console.TapLine.clear();
    console.TapProblem = false;
  }
}

// Every piece of a build's lines comes out here, in order: a text of progress (printed when
// quiet too, when `quietToo`), or one that tells of a problem, and whether it ends its line. A
// line end is a newline and a flush, so that the console keeps up with the pages, even when a
// page is written to the same stream. Takes no memory but to hold progress when quiet, so that
// memory running out can be told.
void Print(bool problem, const char* text, std::size_t length, bool endsLine,
           bool quietToo = false) {
  Console& console = TheConsole();
  if (problem)
    ++console.Told;
  if (console.Tap != nullptr)
    Tap(console, problem, text, length, endsLine);
  if (console.Quiet && !console.Shown) {
    if (!problem && !quietToo) {
      if (endsLine)
        console.Held.clear();
      else
        console.Held.append(text, length);
      return;
    }
    Out(console.Held.data(), console.Held.size());
    console.Held.clear();
    console.Shown = true;
  }
  Out(text, length);
  if (endsLine) {
    EndLine();
    console.Shown = false;
  }
}

// Keeps a piece told in the capture, when there is one.
void Capture(ConsolePiece::Kind what, const char* text, std::size_t length, bool endsLine) {
  Console& console = TheConsole();
  if (console.Capture == nullptr)
    return;
  ConsolePiece piece;
  piece.What = what;
  piece.EndsLine = endsLine;
  piece.Text.assign(text, length);
  console.Capture->Pieces.push_back(std::move(piece));
}

// The number written from `from` up to `end` in `text`, or SIZE_MAX when it is none.
std::size_t NumberIn(const std::string& text, std::size_t from, std::size_t end) {
  if (from == end || end - from > 9)
    return static_cast<std::size_t>(-1);
  std::size_t number = 0;
  for (std::size_t i = from; i != end; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return static_cast<std::size_t>(-1);
    number = number * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  return number;
}

// `lines` with each place marked in them written out; the marks, numbered anew from 0 in the
// order met, into `marks`, and the lines with those numbers into `marked`, when not null.
std::string Unmarked(const std::string& lines, std::vector<PlaceMark>* marks, std::string* marked) {
  Console& console = TheConsole();
  if (lines.find('\0') == std::string::npos) {
    if (marked != nullptr)
      *marked = lines;
    return lines;
  }
  std::string plain;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t mark = lines.find('\0', at);
    std::size_t end = mark == std::string::npos ? std::string::npos : lines.find('\0', mark + 1);
    if (end == std::string::npos) {
      plain.append(lines, at, std::string::npos);
      if (marked != nullptr)
        marked->append(lines, at, std::string::npos);
      break;
    }
    plain.append(lines, at, mark - at);
    if (marked != nullptr)
      marked->append(lines, at, mark - at);
    std::size_t number = NumberIn(lines, mark + 1, end);
    if (number < console.MarkTexts.size()) {
      plain += console.MarkTexts[number];
      if (marks != nullptr && marked != nullptr) {
        *marked += '\0';
        *marked += std::to_string(marks->size());
        *marked += '\0';
        marks->push_back(console.Marks[number]);
      }
    }
    at = end + 1;
  }
  return plain;
}

// Every piece of a build's lines goes in here: out at once, or held back behind a page whose
// line end is not known yet.
void Say(bool problem, const char* text, std::size_t length, bool endsLine, bool quietToo = false) {
  Console& console = TheConsole();
  Capture(problem ? ConsolePiece::Kind::Problem : ConsolePiece::Kind::Progress, text, length,
          endsLine);
  if (console.Waiting.empty()) {
    Print(problem, text, length, endsLine, quietToo);
    return;
  }
  HeldPiece piece;
  piece.Problem = problem;
  piece.QuietToo = quietToo;
  piece.EndsLine = endsLine;
  piece.Text.assign(text, length);
  console.Waiting.push_back(std::move(piece));
}

// Prints the pieces held back up to the first page whose write is still not known.
void PrintWaiting() {
  Console& console = TheConsole();
  while (!console.Waiting.empty()) {
    HeldPiece& piece = console.Waiting.front();
    if (piece.PageEnd) {
      if (!piece.Known)
        return;
      if (piece.Written) {
        Print(false, " done", 5, true);
      } else {
        static const char head[] = "Couldn't write page '";
        // Printed as three pieces of one line, so that no memory is taken to join them.
        Print(true, head, sizeof head - 1, false);
        Print(false, piece.Text.data(), piece.Text.size(), false);
        Print(false, "'", 1, true);
        Errors(Unmarked(ExplainAt(piece.Place, "Couldn't write page '" + piece.Text + "'",
                                  WhyNotWritten(piece.Text.c_str())),
                        nullptr, nullptr));
      }
    } else if (piece.Errors) {
      Errors(piece.Text);
    } else {
      Print(piece.Problem, piece.Text.data(), piece.Text.size(), piece.EndsLine, piece.QuietToo);
    }
    console.Waiting.pop_front();
  }
}

void Say(bool problem, const std::string& text, bool endsLine = true) {
  Say(problem, text.data(), text.size(), endsLine);
}

// Lines for standard error, in turn with the console's: at once, or after the pieces held.
void SayOnErrors(const std::string& marked) {
  if (marked.empty())
    return;
  Console& console = TheConsole();
  std::string lines;
  if (console.Capture != nullptr) {
    ConsolePiece piece;
    piece.What = ConsolePiece::Kind::Errors;
    lines = Unmarked(marked, &piece.Places, &piece.Text);
    console.Capture->Pieces.push_back(std::move(piece));
  } else {
    lines = Unmarked(marked, nullptr, nullptr);
  }
  if (console.Waiting.empty()) {
    Errors(lines);
    return;
  }
  HeldPiece piece;
  piece.Errors = true;
  piece.Text = lines;
  console.Waiting.push_back(std::move(piece));
}

void Progress(const std::string& text, bool endsLine = true) {
  Say(false, text, endsLine);
}

void Problem(const std::string& text) {
  Say(true, text);
}

std::string Quoted(const char* name) {
  return std::string("'") + name + "'";
}

// A name with its line ends and tabs spelled out as \n, \r and \t, so that a line that
// shows it stays one line.
std::string Spelled(const char* name) {
  std::string shown;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '\n')
      shown += "\\n";
    else if (*c == '\r')
      shown += "\\r";
    else if (*c == '\t')
      shown += "\\t";
    else
      shown += *c;
  }
  return shown;
}

std::string CutLine(const char* name, const ReadReport& report) {
  return "Markup in " + Quoted(name) + " has a text too long at line " +
         std::to_string(report.CutLine) + "; texts longer than " + std::to_string(MaxTextLength) +
         " bytes are cut";
}

std::string ProblemLine(const char* name, const ReadReport& report) {
  const char* what = "";
  switch (report.Problem) {
    case ReadProblem::None:
      break;
    case ReadProblem::EndsEarly:
      what = " ends early at line ";
      break;
    case ReadProblem::NulByte:
      what = " stops at a NUL byte at line ";
      break;
    case ReadProblem::TooDeep:
      what = " nests too deeply at line ";
      break;
  }
  std::string line = "Markup in " + Quoted(name) + what + std::to_string(report.Line);
  if (report.Problem == ReadProblem::TooDeep)
    line += "; nodes deeper than " + std::to_string(MaxNestingDepth) + " levels are left out";
  return line;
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

std::string SlipLine(const char* name, const ReadReport& report) {
  std::string line = "Markup in " + Quoted(name);
  std::string at = std::to_string(report.SlipLine);
  switch (report.Slip) {
    case ReadSlip::None:
      break;
    case ReadSlip::NoNode:
      line += std::string(" does not begin with a node (") + BeginningOf(report.Begins) +
              "); nothing in it is read";
      break;
    case ReadSlip::MarkedName:
      line += std::string(" has '<") + report.Mark + "' at line " + at +
              ": comments and declarations are not part of this markup, and it is read as a "
              "node";
      break;
    case ReadSlip::NameEndsInSlash:
      line += " has a node name ending in '/' at line " + at + " ('" + report.Name +
              "/'); for an empty node, write <" + report.Name + " /> with a blank before '/>'";
      break;
    case ReadSlip::BlankInAttributeName:
      line += " has an attribute name with a blank, line end or '>' in it at line " + at +
              "; write name=\"value\" with nothing around '='";
      break;
    case ReadSlip::TextBetweenTags:
      line += " has text between tags at line " + at +
              "; the build never uses it, so put text in a raw value or an included file";
      break;
    case ReadSlip::MoreAfterRoot:
      line += " has more after its root node at line " + at +
              "; a file holds one node, and the rest is not read";
      break;
  }
  return line;
}

}  // namespace

void QuietConsole(bool quiet) {
  Console& console = TheConsole();
  console.Quiet = quiet;
  console.Held.clear();
  console.Shown = false;
}

void TellStart() {
  Progress("go");
}

void TellTemplatesLoaded() {
  Progress("Template Loaded...");
}

void TellPagesLoaded() {
  Progress("Pages Loaded...");
}

void TellPagesWritten() {
  Progress("Pages Written... Done!");
}

void TellRebuilding(const char* first, std::size_t more) {
  if (more == 0)
    Progress("Rebuilding after a change to " + Quoted(first) + "...");
  else
    Progress("Rebuilding after changes to " + Quoted(first) + " and " + std::to_string(more) +
             (more == 1 ? " more file..." : " more files..."));
}

void TellWatching(std::size_t files, long long problems) {
  std::string told = problems == 0   ? std::string("no problems")
                     : problems == 1 ? std::string("1 problem")
                                     : std::to_string(problems) + " problems";
  std::string line = "Watching " + std::to_string(files) + (files == 1 ? " file" : " files") +
                     " for changes (" + told + " told)";
  Say(false, line.data(), line.size(), true, true);
}

void TellBuildingPage(const char* output) {
  Progress("Building page " + Quoted(output) + "...", false);
}

void TellPageDone() {
  Progress(" done");
}

void TellPageEndOnceWritten(std::uint64_t page, const char* output) {
  Console& console = TheConsole();
  if (console.Capture != nullptr) {
    ConsolePiece captured;
    captured.What = ConsolePiece::Kind::PageEnd;
    captured.EndsLine = true;
    captured.Text = output;
    std::vector<ConsolePiece>& pieces = console.Capture->Pieces;
    pieces.push_back(std::move(captured));
    console.CapturedEnds[page] = {&pieces, pieces.size() - 1};
  }
  HeldPiece piece;
  piece.PageEnd = true;
  piece.Text = output;
  if (ExplainingProblems())
    piece.Place = CurrentEntryPlace();
  console.Waiting.push_back(std::move(piece));
  console.PageEnds[page] = &console.Waiting.back();
}

void ForgetPageEndsNotWritten() {
  Console& console = TheConsole();
  for (auto it = console.Waiting.begin(); it != console.Waiting.end();) {
    if (it->PageEnd && !it->Known)
      it = console.Waiting.erase(it);
    else
      ++it;
  }
  console.PageEnds.clear();
  console.CapturedEnds.clear();
  PrintWaiting();
}

void TellPageWritten(std::uint64_t page, bool written) {
  Console& console = TheConsole();
  auto captured = console.CapturedEnds.find(page);
  if (captured != console.CapturedEnds.end()) {
    ConsolePiece& piece = (*captured->second.first)[captured->second.second];
    piece.Known = true;
    piece.Written = written;
    console.CapturedEnds.erase(captured);
  }
  auto found = console.PageEnds.find(page);
  if (found == console.PageEnds.end())
    return;
  found->second->Known = true;
  found->second->Written = written;
  console.PageEnds.erase(found);
  PrintWaiting();
}

namespace {

// A problem of the entry being handled, told on the console and, explained, where it lies.
void EntryProblem(const std::string& text, const std::string& reason = "") {
  Problem(text);
  SayOnErrors(ExplainAtEntry(text, reason));
}

// A problem of a file with no place in it, or of no file when `file` is null.
void FileProblem(const char* file, const std::string& text) {
  Problem(text);
  SayOnErrors(ExplainWithoutPlace(file, text));
}

// An input that the build cannot go on without.
void InputMissing(const char* file, const std::string& text) {
  Problem(text);
  if (ExplainingProblems())
    SayOnErrors(ExplainWithoutPlace(file, text) + "  hint: pagebuilder reads it from the folder "
                "it builds in, and " + Quoted(file) + " there: " + WhyNotRead(file) + "\n");
}

}  // namespace

void TellNoTemplateFile() {
  InputMissing("template.xml", "No template.xml file found!");
}

void TellNoPageFile() {
  InputMissing("page.xml", "No page.xml file found!");
}

void TellMissingAttribute(const char* attribute, const char* entry) {
  std::string text = "Missing attribute " + Quoted(attribute) + " in entry " + Quoted(entry);
  Problem(text);
  SayOnErrors(ExplainMissingAttribute(text, attribute));
}

void TellUnknownTemplate(const char* name) {
  std::string text = std::string("Unknown template: ") + name;
  Problem(text);
  // The hint is drawn from the names of all the templates.
  Console& console = TheConsole();
  if (console.Capture != nullptr && ExplainingProblems())
    console.Capture->RestsOnTemplates = true;
  SayOnErrors(ExplainUnknownTemplate(text, name));
}

void TellPageNotWritten(const char* output) {
  EntryProblem("Couldn't write page " + Quoted(output),
               ExplainingProblems() ? WhyNotWritten(output) : "");
}

void TellPageAlreadyBeingWritten(const char* output) {
  EntryProblem("Couldn't write page " + Quoted(output) + ": it is already being written");
}

void TellPageIsAMarkupFile(const char* output) {
  EntryProblem("Couldn't write page " + Quoted(output) + ": it is a markup file of this build");
}

void TellPageIsThePageList(const char* output) {
  EntryProblem("Couldn't write page " + Quoted(output) +
               ": it is the list of pages that --prune keeps");
}

void TellPageIsTheRecord(const char* output) {
  EntryProblem("Couldn't write page " + Quoted(output) +
               ": it is the record of the builds before, which --keep-unchanged and --watch "
               "keep");
}

namespace {

// The system's words for why a file could not be read: no look vouches for them.
void Unsure() {
  Console& console = TheConsole();
  if (console.Capture != nullptr && ExplainingProblems())
    console.Capture->Unsure = true;
}

}  // namespace

void TellMoreNotRead(const char* name) {
  Unsure();
  EntryProblem("Couldn't more the file " + Quoted(name),
               ExplainingProblems() ? WhyNotRead(name) : "");
}

void TellMoreAlreadyBeingRead(const char* name) {
  EntryProblem("Couldn't more the file " + Quoted(name) + ": it is already being read");
}

void TellMoreTooDeep(const char* name, int deepest) {
  EntryProblem("More files nest too deeply at file " + Quoted(name) +
               "; more files deeper than " + std::to_string(deepest) +
               " levels are left out");
}

void TellIncludeNotRead(const char* name) {
  Unsure();
  EntryProblem("Couldn't include file " + Quoted(name),
               ExplainingProblems() ? WhyNotRead(name) : "");
}

void TellExpansionsTooDeep(const char* entry, int deepest) {
  EntryProblem("Templates nest too deeply at entry " + Quoted(entry) +
               "; expansions deeper than " + std::to_string(deepest) +
               " levels are left out");
}

void TellPasteOfNothing(XNode* entry, const XNode* directive, const char* attribute) {
  SayOnErrors(ExplainPasteOfNothing(entry, directive, attribute));
}

void TellDepfileNotWritten(const char* file) {
  FileProblem(Spelled(file).c_str(), "Couldn't write depfile " + Quoted(Spelled(file).c_str()));
}

void TellDepfileNameUnheld(const char* file, const char* name) {
  FileProblem(Spelled(file).c_str(), "Couldn't write depfile " + Quoted(Spelled(file).c_str()) +
                                         ": a make rule cannot hold the name " +
                                         Quoted(Spelled(name).c_str()));
}

bool ReportReadProblem(const char* name, const ReadReport& report) {
  return ReportReadProblem(name, report, nullptr);
}

bool ReportReadProblem(const char* name, const ReadReport& report, const MarkupPlaces* places) {
  // A line for each thing to tell, in the order in which they stand in the file; of two at
  // one place, the slip comes first, then the cut.
  struct Line {
    long long Offset;
    std::string (*Text)(const char* name, const ReadReport& report);
    long long At;
    long long Column;
  };
  Line lines[3];
  int count = 0;
  if (report.Slip != ReadSlip::None)
    lines[count++] = Line{report.SlipOffset, SlipLine, report.SlipLine, report.SlipColumn};
  if (report.Cut)
    lines[count++] = Line{report.CutOffset, CutLine, report.CutLine, report.CutColumn};
  if (report.Problem != ReadProblem::None)
    lines[count++] = Line{report.Offset, ProblemLine, report.Line, report.Column};
  std::stable_sort(lines, lines + count,
                   [](const Line& a, const Line& b) { return a.Offset < b.Offset; });
  for (int i = 0; i != count; ++i) {
    std::string text = lines[i].Text(name, report);
    Problem(text);
    bool endsEarly = lines[i].Text == ProblemLine && (report.Problem == ReadProblem::EndsEarly ||
                                                      report.Problem == ReadProblem::NulByte);
    bool moreAfterRoot = lines[i].Text == SlipLine && report.Slip == ReadSlip::MoreAfterRoot;
    // A file that does not begin with a node has no line to point at but its first.
    long long at = report.Slip == ReadSlip::NoNode && lines[i].Text == SlipLine ? 1 : lines[i].At;
    SayOnErrors(ExplainReadLine(name, text, at, lines[i].Column, endsEarly, moreAfterRoot,
                                places));
  }
  return count > 0;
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

void TellFolderNotEntered(const char* folder, const char* reason, const char* program) {
  // Some systems end their words with a full stop or a line end; the line gives its own.
  std::string words(reason);
  while (!words.empty() && (words.back() == '.' || IsWhiteSpace(words.back())))
    words.pop_back();
  std::cerr << program << ": cannot enter the folder '" << folder << "': " << words << std::endl;
}

void TapProblemLines(std::vector<std::string>* lines) {
  Console& console = TheConsole();
  console.Tap = lines;
  console.TapLine.clear();
  console.TapProblem = false;
}

void TapLocatedLines(std::vector<LocatedLine>* lines) {
  TheConsole().LocatedTap = lines;
}

void TellServing(const char* url, bool othersReach) {
  std::cout << "Serving " << url
            << (othersReach ? " to other machines too (Ctrl-C to stop)" : " (Ctrl-C to stop)")
            << std::endl;
}

void TellServedBeforeBuildEnded(const char* path, int seconds) {
  // One write of the whole line, so that it stays one line beside the build's.
  std::string line = std::string("pagebuilder-serve: served '") + path +
                     "' before the build ended, which ran past " + std::to_string(seconds) +
                     " s\n";
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
  std::cerr.flush();
}

void TellNotListening(const char* address, const char* reason) {
  std::string words(reason);
  while (!words.empty() && (words.back() == '.' || IsWhiteSpace(words.back())))
    words.pop_back();
  std::cerr << "pagebuilder-serve: cannot listen on " << address << ": " << words << std::endl;
}

long long ProblemsTold() {
  return TheConsole().Told;
}

void TellPageRemoved(const char* name) {
  Progress("Removed " + Quoted(name) + ", which no page writes any more");
}

void TellPageChangedLeft(const char* name) {
  FileProblem(name, "Left " + Quoted(name) + " as it is: it changed since pagebuilder wrote it");
}

void TellPageNotTheFileWritten(const char* name) {
  FileProblem(name, "Left " + Quoted(name) +
                        " as it is: it is not the file pagebuilder wrote, though it holds the "
                        "same bytes");
}

void TellPageOutsideLeft(const char* name) {
  FileProblem(name, "Left " + Quoted(name) +
                        " as it is: it is outside the folder the build runs in, and no longer "
                        "listed");
}

void TellPageNotRemoved(const char* name) {
  FileProblem(name, "Couldn't remove " + Quoted(name) + ", which no page writes any more");
}

void TellPageListNotRead(const char* list, long long line) {
  std::string where = line > 0 ? " at line " + std::to_string(line) : std::string();
  FileProblem(list, "Couldn't read the list of pages " + Quoted(list) + where +
                        "; nothing is removed, and the list is left as it is");
}

void TellPageListOutdated(const char* list) {
  FileProblem(list, "The list of pages " + Quoted(list) +
                        " is of an older format, which does not tell the files written; nothing "
                        "is removed, and the list is written anew");
}

void TellPageListNotWritten(const char* list) {
  FileProblem(list, "Couldn't write the list of pages " + Quoted(list));
}

void TellOutOfMemory() {
  // A text of its own, with no memory taken to make it: memory has run out.
  static const char line[] = "Out of memory: the build stops here";
  TheConsole().Gathering = false;
  Say(true, line, sizeof line - 1, true);
  SendGathered();
  if (ExplainingProblems())
    std::cerr << "pagebuilder: error: " << line << std::endl;
}

void TellTaken(long long taken, long long met) {
  Errors("pagebuilder: " + std::to_string(taken) + " of " + std::to_string(met) +
         " entries taken from the record\n");
}

void BeginCapture(ConsoleCapture* capture) {
  Console& console = TheConsole();
  console.Capture = capture;
  console.Marks.clear();
  console.MarkTexts.clear();
}

void EndCapture() {
  Console& console = TheConsole();
  console.Capture = nullptr;
  console.Marks.clear();
  console.MarkTexts.clear();
}

ConsoleCapture* Capturing() {
  return TheConsole().Capture;
}

std::string MarkPlace(const EntryPlace& place, PlaceForm form, const std::string& text) {
  Console& console = TheConsole();
  ConsoleCapture* capture = console.Capture;
  if (capture == nullptr || place.File.empty())
    return text;
  if (place.File == "template.xml") {
    capture->RestsOnTemplates = true;
    return text;
  }
  if (!capture->Placed || place.File != capture->File || place.Index == NoIndex ||
      place.Index < capture->RootIndex || place.Offset == NoOffset ||
      place.Offset < capture->RootOffset)
    return text;
  PlaceMark mark;
  mark.Rel = place.Index - capture->RootIndex;
  mark.Delta = place.Offset - capture->RootOffset;
  mark.Form = form;
  std::string marked(1, '\0');
  marked += std::to_string(console.Marks.size());
  marked += '\0';
  console.Marks.push_back(mark);
  console.MarkTexts.push_back(text);
  return marked;
}

void TellAgain(const std::vector<ConsolePiece>& pieces, const EntryNow& now) {
  for (const ConsolePiece& piece : pieces) {
    switch (piece.What) {
      case ConsolePiece::Kind::Progress:
      case ConsolePiece::Kind::Problem:
        Say(piece.What == ConsolePiece::Kind::Problem, piece.Text.data(), piece.Text.size(),
            piece.EndsLine);
        break;
      case ConsolePiece::Kind::PageEnd:
        // Only pages written are told again.
        TellPageDone();
        break;
      case ConsolePiece::Kind::Errors: {
        std::string lines;
        for (std::size_t at = 0; at < piece.Text.size();) {
          std::size_t mark = piece.Text.find('\0', at);
          std::size_t end =
              mark == std::string::npos ? std::string::npos : piece.Text.find('\0', mark + 1);
          if (end == std::string::npos) {
            lines.append(piece.Text, at, std::string::npos);
            break;
          }
          lines.append(piece.Text, at, mark - at);
          std::size_t number = NumberIn(piece.Text, mark + 1, end);
          if (number < piece.Places.size()) {
            const PlaceMark& place = piece.Places[number];
            EntryPlace at;
            at.File = now.File;
            at.Size = now.Size;
            if (now.Places != nullptr) {
              std::uint64_t index = std::uint64_t{now.RootIndex} + place.Rel;
              if (index < now.Places->Nodes.Count()) {
                at.Index = static_cast<std::uint32_t>(index);
                at.Offset = now.Places->Nodes[static_cast<std::size_t>(index)].Offset;
              }
            } else {
              at.Offset = now.RootOffset + place.Delta;
            }
            lines += PlaceText(at, place.Form);
          }
          at = end + 1;
        }
        SayOnErrors(lines);
        break;
      }
    }
  }
}

void StartGathering() {
  TheConsole().Gathering = true;
}

void StopGathering() {
  TheConsole().Gathering = false;
  SendGathered();
}
