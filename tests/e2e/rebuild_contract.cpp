// Builds a random site again and again while random edits change it, and holds each build to
// what a build that remembers nothing does: each build in the working folder, where every build
// before it ran, is compared with a build of a copy of that folder made just before it, without
// the files that builds remember by (the record, named by --record). Both must print exactly the
// same, end with the same status, and leave exactly the same files with the same bytes.
//
// The edits: a file written anew (with the bytes it held, or others), a byte changed, an
// attribute's value changed, a touch, a byte changed with the time of last writing put back (the
// size stays), a file removed and made again, a file removed, a page's file edited or removed by
// hand, the clock moved (SOURCE_DATE_EPOCH), and nothing at all; one to three a step. The site
// and the edits are drawn from the seed alone, so a run can be replayed: a failing one prints
// its seed, its step and the command line that replays it, and leaves its folders.
//
// With --watch, a `pagebuilder --watch` runs in the working folder instead. At each step it is
// held still (SIGSTOP) while the edits are made and the copy is taken, so that it sees them at
// once and builds once, and the lines of that build, once its last line has come, are compared
// with a build of the copy with --keep-unchanged, as every build of a watch leaves unchanged
// pages alone. Every step ends with an edit that the watch must see (template.xml or page.xml
// touched or made again), and the clock stays as it is.
//
// How many entries a build took from the record (replayed without being built) is read from the
// line that PAGEBUILDER_TELL_TAKEN=1 makes the program print on standard error at the end of
// each build, before its last line: "pagebuilder: N of M entries taken from the record". It is
// printed for every step where it is told; a build in a copy, which has no record, must take
// none. --expect-taken fails a run in which no rebuild took any.
//
// Usage: rebuild_contract <pagebuilder> --seed N [--steps N] [--watch] [--record NAME]...
//                         [--expect-taken] [--keep] [--remove-on-failure]
//                         [-- <argument given to every build>...]
// --keep leaves the folders of a run that passed, as a failed one leaves them unless
// --remove-on-failure.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "generated_site.h"
#include "watched_program.h"

namespace fs = std::filesystem;

namespace {

using std::chrono::milliseconds;

// How long a watch is given for a build; one that takes longer fails the run.
constexpr milliseconds Generous(30000);
// A file's time is told by a clock that ticks every few milliseconds: an edit within one tick
// of a build's end may bear a time from before it.
constexpr milliseconds Tick(20);

// The variable that makes the program tell how many entries each build took from the record.
const char* const TakenVariable = "PAGEBUILDER_TELL_TAKEN";
const char* const TakenHead = "pagebuilder: ";
const char* const TakenTail = " entries taken from the record";

// The day the clock starts at: 12/25/2003, at midnight UTC.
constexpr long long FirstEpoch = 1072310400;

struct Settings {
  // This program, for the command line that replays a run, and the program it tests.
  fs::path Self;
  fs::path Program;
  std::uint64_t Seed = 1;
  int Steps = 20;
  bool Watch = false;
  bool ExpectTaken = false;
  bool Keep = false;
  // Whether a failed run removes its folders too.
  bool RemoveOnFailure = false;
  // The files of the record, relative to the folder the build runs in: never copied, never
  // compared.
  std::set<std::string> Record;
  std::vector<std::string> Arguments;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A text as it can be read on a terminal, control bytes spelled out.
std::string Visible(const std::string& text, bool lines = true) {
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\n') {
      shown += lines ? "\\n\n" : "\\n";
    } else if (c < 32 || c == 127) {
      const char* digits = "0123456789abcdef";
      shown += "\\x";
      shown += digits[c / 16];
      shown += digits[c % 16];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// What a build told of the entries it took from the record, taken out of its standard error.
struct Taken {
  bool Told = false;
  long long Entries = 0;
  long long Of = 0;
};

// Takes the lines of the count out of `errors`; false when there were two, or one not as
// written above.
bool TakeCount(std::string& errors, Taken& taken) {
  std::string rest;
  bool well = true;
  std::istringstream lines(errors);
  std::string line;
  while (std::getline(lines, line)) {
    bool ended = !lines.eof();
    if (line.compare(0, std::string(TakenHead).size(), TakenHead) == 0 &&
        line.find(TakenTail) != std::string::npos) {
      std::istringstream words(line.substr(std::string(TakenHead).size()));
      std::string of;
      long long entries = -1;
      long long total = -1;
      words >> entries >> of >> total;
      if (taken.Told || of != "of" || entries < 0 || total < entries ||
          line != TakenHead + std::to_string(entries) + " of " + std::to_string(total) + TakenTail)
        well = false;
      taken.Told = true;
      taken.Entries = entries;
      taken.Of = total;
      continue;
    }
    rest += line + (ended ? "\n" : "");
  }
  errors = rest;
  return well;
}

// One run of the program to its end.
struct Run {
  int Status = -1;
  std::string Console;
  std::string Errors;
  Taken Count;
  bool CountWell = true;
};

// Runs the program in `folder` with `arguments`, its console and standard error into files of
// `work`, and gives what it printed and its exit status (-N when signal N ended it). `merged`
// sends standard error into the console, in the order written, as a watch's console is read.
Run RunProgram(const Settings& settings, const std::vector<std::string>& arguments,
               const fs::path& folder, const fs::path& work, bool merged = false) {
  const std::string console = (work / "console").string();
  const std::string errors = (work / "errors").string();
  std::vector<std::string> words = {settings.Program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const std::string where = folder.string();
  std::cout.flush();
  pid_t child = fork();
  if (child == 0) {
    int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nothing = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || nothing < 0 || dup2(out, 1) < 0 || dup2(merged ? out : err, 2) < 0 ||
        dup2(nothing, 0) < 0 || chdir(where.c_str()) != 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Run run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child)
    return run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.Console = ReadBytes(console);
  run.Errors = ReadBytes(errors);
  run.CountWell = TakeCount(merged ? run.Console : run.Errors, run.Count);
  return run;
}

bool Excluded(const Settings& settings, const fs::path& relative) {
  return settings.Record.count(relative.generic_string()) > 0;
}

// The files and folders below `root`, by path relative to it: a folder as "folder/", a file
// with its bytes, anything else by what it is.
std::map<std::string, std::string> ContentsOf(const Settings& settings, const fs::path& root) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    fs::path relative = fs::relative(entry.path(), root);
    if (Excluded(settings, relative))
      continue;
    std::string name = relative.generic_string();
    if (entry.is_symlink())
      contents[name] = "(a symbolic link)";
    else if (entry.is_directory())
      contents[name + "/"] = "(a folder)";
    else if (entry.is_regular_file())
      contents[name] = ReadBytes(entry.path());
    else
      contents[name] = "(neither a file nor a folder)";
  }
  return contents;
}

// Makes `to` a copy of `from` without the record.
void CopyFolder(const Settings& settings, const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (auto entry = fs::recursive_directory_iterator(from); entry != fs::end(entry); ++entry) {
    fs::path relative = fs::relative(entry->path(), from);
    if (Excluded(settings, relative)) {
      if (entry->is_directory())
        entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_directory())
      fs::create_directories(to / relative);
    else
      fs::copy(entry->path(), to / relative, fs::copy_options::copy_symlinks);
  }
}

// Tells how two texts differ: the first line where they part, and what follows in each.
void ShowDifference(const char* what, const std::string& fresh, const std::string& remembered) {
  std::size_t at = 0;
  while (at < fresh.size() && at < remembered.size() && fresh[at] == remembered[at])
    ++at;
  std::size_t line = fresh.rfind('\n', at == 0 ? 0 : at - 1);
  line = line == std::string::npos || at == 0 ? 0 : line + 1;
  std::cout << what << " differs from byte " << at << " on; the fresh build's from its line on:\n"
            << Visible(fresh.substr(line)) << "\n-- and the remembering build's:\n"
            << Visible(remembered.substr(line)) << "\n";
}

bool SameContents(const Settings& settings, const fs::path& fresh, const fs::path& remembered) {
  std::map<std::string, std::string> expected = ContentsOf(settings, fresh);
  std::map<std::string, std::string> found = ContentsOf(settings, remembered);
  bool same = true;
  for (const auto& [name, bytes] : expected) {
    auto other = found.find(name);
    if (other == found.end()) {
      std::cout << "'" << name << "' is missing where the build remembers\n";
      same = false;
    } else if (other->second != bytes) {
      ShowDifference(("'" + name + "'").c_str(), bytes, other->second);
      same = false;
    }
  }
  for (const auto& [name, bytes] : found) {
    if (expected.count(name) == 0) {
      std::cout << "'" << name << "' is left where the build remembers, not by a fresh build\n";
      same = false;
    }
  }
  return same;
}

// What a step of edits picks among.
enum class EditKind {
  WrittenAnew,
  ByteChanged,
  AttributeChanged,
  Touched,
  ChangedWithLookPutBack,
  RemovedAndMadeAgain,
  Removed,
  PageEditedByHand,
  PageRemovedByHand,
  ClockMoved,
  Nothing,
};

// Each kind and how often it comes, in twentieths.
const std::vector<std::pair<EditKind, int>> EditWeights = {
    {EditKind::WrittenAnew, 3},
    {EditKind::ByteChanged, 3},
    {EditKind::AttributeChanged, 3},
    {EditKind::Touched, 2},
    {EditKind::ChangedWithLookPutBack, 2},
    {EditKind::RemovedAndMadeAgain, 1},
    {EditKind::Removed, 1},
    {EditKind::PageEditedByHand, 2},
    {EditKind::PageRemovedByHand, 1},
    {EditKind::ClockMoved, 1},
    {EditKind::Nothing, 1},
};

// The bytes a changed byte may take. No '.' or '/', so that no name the markup gives can
// come to climb out of the site.
const std::string EditBytes = "<>\"= a\n\\!x";

// Edits the site, drawing each edit from the seed.
class Editor {
 public:
  Editor(std::uint64_t seed, const RandomSite& site, const fs::path& folder)
      : draw_(seed * 0x9E3779B97F4A7C15ULL + 1), site_(site), folder_(folder) {
    for (const auto* names : {&site.Markup, &site.Includes, &site.Pages})
      for (const std::string& name : *names)
        if (std::find(files_.begin(), files_.end(), name) == files_.end())
          files_.push_back(name);
  }

  // Makes one edit, none of the clock when `clock` is false; gives what it did.
  std::string Edit(bool clock) {
    int total = 0;
    for (const auto& weight : EditWeights)
      total += weight.second;
    for (;;) {
      int pick = static_cast<int>(draw_.Below(static_cast<std::size_t>(total)));
      EditKind kind = EditWeights.back().first;
      for (const auto& weight : EditWeights) {
        if (pick < weight.second) {
          kind = weight.first;
          break;
        }
        pick -= weight.second;
      }
      if (kind == EditKind::ClockMoved && !clock)
        continue;
      return Make(kind);
    }
  }

  // One to three edits, the clock's among them when `clock` is true; gives what they did.
  std::string Edits(bool clock) {
    std::string told;
    for (std::size_t count = 1 + draw_.Below(3); count-- > 0;)
      told += (told.empty() ? "" : "; ") + Edit(clock);
    return told;
  }

  // An edit that a watch sees among its inputs whatever the site holds: template.xml, which
  // every build tries to read, or page.xml, read whenever template.xml is there.
  std::string Seen() {
    bool templates = fs::is_regular_file(folder_ / "template.xml");
    std::string name = templates && draw_.Chance(50) ? "page.xml" : "template.xml";
    if (!fs::is_regular_file(folder_ / name))
      return Make(EditKind::WrittenAnew, name);
    return Make(draw_.Chance(50) ? EditKind::Touched : EditKind::RemovedAndMadeAgain, name);
  }

  // The value of SOURCE_DATE_EPOCH for the builds.
  long long Epoch() const { return epoch_; }

 private:
  bool Exists(const std::string& name) const { return fs::is_regular_file(folder_ / name); }

  bool IsMarkup(const std::string& name) const {
    return std::find(site_.Markup.begin(), site_.Markup.end(), name) != site_.Markup.end();
  }

  // One of `names` that exists, or empty when none does.
  std::string Existing(const std::vector<std::string>& names) {
    std::vector<std::string> there;
    for (const std::string& name : names)
      if (Exists(name))
        there.push_back(name);
    return there.empty() ? std::string() : draw_.Among(there);
  }

  // Bytes other than `bytes` for the file `name`.
  std::string Other(const std::string& name, const std::string& bytes) {
    if (IsMarkup(name)) {
      std::string changed = bytes;
      if (ChangeAttribute(changed))
        return changed;
      return bytes + "\n";
    }
    const std::vector<std::string> texts = {"other\n", "", "a longer text than before\n", "x"};
    std::string text = draw_.Among(texts);
    return text == bytes ? text + "!" : text;
  }

  // What a file that is not there is made with.
  std::string Fresh(const std::string& name) {
    auto made = site_.Made.find(name);
    if (made != site_.Made.end() && draw_.Chance(70))
      return made->second;
    if (IsMarkup(name))
      return made != site_.Made.end() ? made->second
                                      : "<more><item text=\"late\" /><stamp /></more>\n";
    return "made later: " + name + "\n";
  }

  // Puts another value in place of one attribute's in `markup`; false when it has none.
  bool ChangeAttribute(std::string& markup) {
    std::vector<std::size_t> starts;
    for (std::size_t at = markup.find("=\""); at != std::string::npos;
         at = markup.find("=\"", at + 2))
      starts.push_back(at + 2);
    if (starts.empty())
      return false;
    std::size_t start = starts[draw_.Below(starts.size())];
    std::size_t end = start;
    while (end < markup.size() && markup[end] != '"') {
      if (markup[end] == '\\' && end + 1 < markup.size())
        ++end;
      ++end;
    }
    std::string value = draw_.Among(site_.Values);
    markup.replace(start, end - start, value);
    return true;
  }

  void ChangeByte(std::string& bytes, std::size_t& at, char& to) {
    at = draw_.Below(bytes.size());
    to = EditBytes[draw_.Below(EditBytes.size())];
    if (to == bytes[at])
      to = to == 'x' ? 'a' : 'x';
    bytes[at] = to;
  }

  std::string Make(EditKind kind, std::string name = std::string()) {
    // Most edits are of the inputs; a page's file may be one too.
    if (name.empty())
      name = draw_.Chance(45)   ? draw_.Among(site_.Includes)
             : draw_.Chance(65) ? draw_.Among(site_.Markup)
                                : draw_.Among(files_);
    fs::path path = folder_ / name;
    std::error_code ignored;
    switch (kind) {
      case EditKind::WrittenAnew: {
        if (!Exists(name)) {
          WriteBytes(path, Fresh(name));
          return "made '" + name + "'";
        }
        std::string bytes = ReadBytes(path);
        if (draw_.Chance(50)) {
          WriteBytes(path, bytes);
          return "wrote '" + name + "' anew with the bytes it held";
        }
        WriteBytes(path, Other(name, bytes));
        return "wrote '" + name + "' anew with other bytes";
      }
      case EditKind::ByteChanged:
      case EditKind::ChangedWithLookPutBack: {
        std::string bytes = Exists(name) ? ReadBytes(path) : std::string();
        if (bytes.empty())
          return Make(EditKind::WrittenAnew, name);
        fs::file_time_type time = fs::last_write_time(path);
        std::size_t at = 0;
        char to = 0;
        ChangeByte(bytes, at, to);
        WriteBytes(path, bytes);
        std::string told = "changed byte " + std::to_string(at) + " of '" + name + "' to '" +
                           Visible(std::string(1, to), false) + "'";
        if (kind == EditKind::ByteChanged)
          return told;
        fs::last_write_time(path, time);
        return told + ", its size and time of last writing as they were";
      }
      case EditKind::AttributeChanged: {
        if (!IsMarkup(name))
          name = draw_.Among(site_.Markup);
        path = folder_ / name;
        std::string bytes = Exists(name) ? ReadBytes(path) : std::string();
        if (!ChangeAttribute(bytes))
          return Make(EditKind::WrittenAnew, name);
        WriteBytes(path, bytes);
        return "changed an attribute's value in '" + name + "'";
      }
      case EditKind::Touched:
        if (!Exists(name)) {
          WriteBytes(path, "");
          return "touched '" + name + "', which made it empty";
        }
        fs::last_write_time(path, fs::file_time_type::clock::now());
        return "touched '" + name + "'";
      case EditKind::RemovedAndMadeAgain: {
        if (!Exists(name))
          return Make(EditKind::WrittenAnew, name);
        std::string bytes = ReadBytes(path);
        fs::remove(path);
        WriteBytes(path, bytes);
        return "removed '" + name + "' and made it again with the same bytes";
      }
      case EditKind::Removed:
        if (!fs::remove(path, ignored))
          return "removed '" + name + "', which was not there";
        return "removed '" + name + "'";
      case EditKind::PageEditedByHand:
      case EditKind::PageRemovedByHand: {
        std::string page = Existing(site_.Pages);
        if (page.empty())
          return "found no page's file to edit by hand";
        fs::path file = folder_ / page;
        if (kind == EditKind::PageRemovedByHand) {
          fs::remove(file);
          return "removed the page file '" + page + "' by hand";
        }
        std::string bytes = ReadBytes(file);
        if (bytes.empty() || draw_.Chance(50)) {
          WriteBytes(file, bytes + "edited by hand\n");
          return "added a line to the page file '" + page + "' by hand";
        }
        std::size_t at = 0;
        char to = 0;
        ChangeByte(bytes, at, to);
        WriteBytes(file, bytes);
        return "changed byte " + std::to_string(at) + " of the page file '" + page + "' by hand";
      }
      case EditKind::ClockMoved: {
        // An hour keeps the date's text on most days; a day or a week changes it.
        const long long moves[] = {3600, 86400, -86400, 7 * 86400};
        long long move = moves[draw_.Below(4)];
        epoch_ += move;
        return "moved the clock by " + std::to_string(move) + " seconds";
      }
      case EditKind::Nothing:
        return "changed nothing";
    }
    return "changed nothing";
  }

  SeededDraw draw_;
  const RandomSite& site_;
  fs::path folder_;
  std::vector<std::string> files_;
  long long epoch_ = FirstEpoch;
};

void SetClock(long long epoch) {
  setenv("SOURCE_DATE_EPOCH", std::to_string(epoch).c_str(), 1);
}

std::string Replay(const Settings& settings, int step) {
  std::string line = settings.Self.string() + " " + settings.Program.string() + " --seed " +
                     std::to_string(settings.Seed) + " --steps " + std::to_string(step);
  if (settings.Watch)
    line += " --watch";
  for (const std::string& name : settings.Record)
    line += " --record '" + name + "'";
  if (settings.ExpectTaken)
    line += " --expect-taken";
  if (!settings.Arguments.empty()) {
    line += " --";
    for (const std::string& argument : settings.Arguments)
      line += " '" + argument + "'";
  }
  return line;
}

fs::path FreshWorkFolder(std::uint64_t seed) {
  std::random_device random;
  for (;;) {
    fs::path folder = fs::temp_directory_path() / ("pagebuilder-rebuild-" + std::to_string(seed) +
                                                   "-" + std::to_string(random() % 1000000000));
    if (fs::create_directory(folder))
      return folder;
  }
}

// Tells how many entries a build took, and checks what can be checked of it: a build without
// a record takes none.
bool CheckCount(const Run& remembered, const Run& fresh, int step, long long& taken) {
  bool well = true;
  if (!remembered.CountWell || !fresh.CountWell) {
    std::cout << "a build told the count of entries taken otherwise than once, as '" << TakenHead
              << "N of M" << TakenTail << "'\n";
    well = false;
  }
  if (fresh.Count.Told && fresh.Count.Entries != 0) {
    std::cout << "the build of the copy, which has no record, took " << fresh.Count.Entries
              << " entries from one\n";
    well = false;
  }
  if (remembered.Count.Told) {
    std::cout << "step " << step << ": " << remembered.Count.Entries << " of "
              << remembered.Count.Of << " entries taken from the record\n";
    if (step > 0)
      taken += remembered.Count.Entries;
  }
  return well;
}

struct Outcome {
  bool Passed = true;
  long long Taken = 0;
  // The step that failed.
  int Step = 0;
};

Outcome RunBuilds(const Settings& settings, const fs::path& work, const RandomSite& random) {
  const fs::path site = work / "site";
  const fs::path fresh = work / "fresh";
  Editor editor(settings.Seed, random, site);
  Outcome outcome;
  for (int step = 0; step <= settings.Steps; ++step) {
    outcome.Step = step;
    if (step > 0)
      std::cout << "step " << step << ": " << editor.Edits(true) << "\n";
    CopyFolder(settings, site, fresh);
    SetClock(editor.Epoch());
    Run remembered = RunProgram(settings, settings.Arguments, site, work);
    Run copy = RunProgram(settings, settings.Arguments, fresh, work);
    bool same = CheckCount(remembered, copy, step, outcome.Taken);
    if (remembered.Status != copy.Status) {
      std::cout << "exit status " << remembered.Status << " where the build remembers, "
                << copy.Status << " from a fresh build\n";
      same = false;
    }
    if (remembered.Console != copy.Console) {
      ShowDifference("the console", copy.Console, remembered.Console);
      same = false;
    }
    if (remembered.Errors != copy.Errors) {
      ShowDifference("standard error", copy.Errors, remembered.Errors);
      same = false;
    }
    same = SameContents(settings, fresh, site) && same;
    if (!same) {
      outcome.Passed = false;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace

namespace {

// Each build of a watch that runs to its end (one that finds an input missing too) ends with a
// line of its own that says it watches.
const std::string WatchingHead = "Watching ";

// Where the next line from `at` on that says the watch watches begins; npos when none does.
std::size_t WatchingLine(const std::string& console, std::size_t at) {
  for (std::size_t here = console.find(WatchingHead, at); here != std::string::npos;
       here = console.find(WatchingHead, here + 1))
    if (here == 0 || console[here - 1] == '\n')
      return here;
  return std::string::npos;
}

// Where the console holds its `count`-th build's end, just past the line that ends it; npos
// when it holds fewer.
std::size_t EndOfBuild(const std::string& console, int count) {
  std::size_t at = 0;
  for (int found = 0; found < count; ++found) {
    std::size_t here = WatchingLine(console, at);
    std::size_t end = here == std::string::npos ? here : console.find('\n', here);
    if (end == std::string::npos)
      return std::string::npos;
    at = end + 1;
  }
  return at;
}

// The watch's lines of the build that ends at `end`, from `start`, without the line that names
// what changed and the line that says it watches, with the count taken out into `taken`.
std::string WatchedBuild(const std::string& console, std::size_t start, std::size_t end,
                         bool rebuilding, Run& taken, bool& named) {
  std::string lines = console.substr(start, end - start);
  named = !rebuilding;
  if (rebuilding && lines.compare(0, 17, "Rebuilding after ") == 0) {
    named = true;
    lines.erase(0, lines.find('\n') + 1);
  }
  lines.erase(WatchingLine(lines, 0));
  taken.CountWell = TakeCount(lines, taken.Count);
  return lines;
}

Outcome RunWatch(const Settings& settings, const fs::path& work, const RandomSite& random) {
  const fs::path site = work / "site";
  const fs::path fresh = work / "fresh";
  Editor editor(settings.Seed, random, site);
  Outcome outcome;
  outcome.Passed = false;
  // A watch explains its problems on standard error, which its console holds too.
  std::vector<std::string> once = {"--keep-unchanged", "--explain"};
  once.insert(once.end(), settings.Arguments.begin(), settings.Arguments.end());
  std::vector<std::string> watching = {"--watch"};
  watching.insert(watching.end(), settings.Arguments.begin(), settings.Arguments.end());
  SetClock(editor.Epoch());
  CopyFolder(settings, site, fresh);
  WatchedProgram watch;
  if (!watch.Start(settings.Program.string(), watching, site, true)) {
    std::cout << "the watch could not be started\n";
    return outcome;
  }
  std::size_t start = 0;
  for (int step = 0; step <= settings.Steps; ++step) {
    outcome.Step = step;
    if (step > 0) {
      std::this_thread::sleep_for(Tick);
      // Held still, the watch sees the step's edits all at once, as one change.
      if (!watch.Signal(SIGSTOP)) {
        std::cout << "the watch could not be held still\n";
        return outcome;
      }
      std::cout << "step " << step << ": " << editor.Edits(false) << "; " << editor.Seen() << "\n";
      CopyFolder(settings, site, fresh);
      watch.Signal(SIGCONT);
    }
    std::size_t end = std::string::npos;
    watch.WaitUntil(
        [&](const std::string& console) {
          end = EndOfBuild(console, step + 1);
          return end != std::string::npos;
        },
        Generous);
    const std::string console = watch.Console();
    end = EndOfBuild(console, step + 1);
    if (end == std::string::npos) {
      std::cout << "the watch did not end a build within " << Generous.count()
                << " ms; its console holds:\n"
                << Visible(console) << "\n";
      return outcome;
    }
    Run watched;
    bool named = false;
    std::string lines = WatchedBuild(console, start, end, step > 0, watched, named);
    start = end;
    Run copy = RunProgram(settings, once, fresh, work, true);
    bool same = CheckCount(watched, copy, step, outcome.Taken);
    if (!named) {
      std::cout << "the build does not begin with a line that names what changed\n";
      same = false;
    }
    if (Occurrences(console, "Rebuilding after ") != step) {
      std::cout << "the watch built " << Occurrences(console, "Rebuilding after ")
                << " times again after " << step << " steps\n";
      same = false;
    }
    if (copy.Status != 0 || !copy.Errors.empty()) {
      std::cout << "the build of the copy ended with status " << copy.Status
                << " and told on standard error: " << Visible(copy.Errors) << "\n";
      same = false;
    }
    if (lines != copy.Console) {
      ShowDifference("the console", copy.Console, lines);
      same = false;
    }
    if (!SameContents(settings, fresh, site) || !same)
      return outcome;
  }
  if (!watch.Signal(SIGINT)) {
    std::cout << "the watch could not be interrupted\n";
    return outcome;
  }
  int status = watch.WaitForExit(Generous);
  if (status != 0) {
    std::cout << "the watch ended with status " << status << " once interrupted\n";
    return outcome;
  }
  outcome.Passed = true;
  return outcome;
}

const char* const Usage =
    "usage: rebuild_contract <pagebuilder> --seed N [--steps N] [--watch] [--record NAME]...\n"
    "                        [--expect-taken] [--keep] [--remove-on-failure]\n"
    "                        [-- <argument>...]\n";

// Reads the command line into `settings`; false when it cannot be followed.
bool ReadArguments(int argc, char** argv, Settings& settings) {
  if (argc < 2)
    return false;
  settings.Self = fs::absolute(argv[0]);
  settings.Program = fs::absolute(argv[1]);
  bool seeded = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    bool valued = word == "--seed" || word == "--steps" || word == "--record";
    if (valued && i + 1 == argc)
      return false;
    if (word == "--seed") {
      settings.Seed = std::strtoull(argv[++i], nullptr, 10);
      seeded = true;
    } else if (word == "--steps") {
      settings.Steps = std::atoi(argv[++i]);
    } else if (word == "--record") {
      settings.Record.insert(argv[++i]);
    } else if (word == "--watch") {
      settings.Watch = true;
    } else if (word == "--expect-taken") {
      settings.ExpectTaken = true;
    } else if (word == "--keep") {
      settings.Keep = true;
    } else if (word == "--remove-on-failure") {
      settings.RemoveOnFailure = true;
    } else if (word == "--") {
      settings.Arguments.assign(argv + i + 1, argv + argc);
      break;
    } else {
      return false;
    }
  }
  return seeded && settings.Steps >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ReadArguments(argc, argv, settings)) {
    std::cerr << Usage;
    return 2;
  }
  // The test runner may ignore these; the programs run here must start with their defaults.
  signal(SIGINT, SIG_DFL);
  setenv(TakenVariable, "1", 1);
  const fs::path work = FreshWorkFolder(settings.Seed);
  RandomSite random = MakeRandomSite(settings.Seed, work / "site");
  std::cout << "seed " << settings.Seed << ", " << settings.Steps << " steps"
            << (settings.Watch ? ", watched" : "") << "\n";
  Outcome outcome =
      settings.Watch ? RunWatch(settings, work, random) : RunBuilds(settings, work, random);
  if (outcome.Passed && settings.ExpectTaken && outcome.Taken == 0) {
    std::cout << "no rebuild took any entry from the record\n";
    outcome.Passed = false;
    outcome.Step = settings.Steps;
  }
  if (!outcome.Passed) {
    std::cout << "failed: seed " << settings.Seed << ", step " << outcome.Step << "; ";
    if (settings.RemoveOnFailure) {
      std::error_code ignored;
      fs::remove_all(work, ignored);
      std::cout << "the folders are removed";
    } else {
      std::cout << "the folders are left in " << work.string();
    }
    std::cout << "\nreplay with: " << Replay(settings, outcome.Step) << "\n";
    return 1;
  }
  std::cout << "passed: " << outcome.Taken << " entries taken from the record in all\n";
  if (settings.Keep) {
    std::cout << "the folders are left in " << work.string() << "\n";
  } else {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  }
  return 0;
}
