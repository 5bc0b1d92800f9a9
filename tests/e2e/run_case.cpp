// Runs pagebuilder on one end-to-end case and checks its console output and files exactly.
//
// A case is a folder:
//   input/      the site as it is before the run (copied into a fresh temporary folder)
//   input-from  optional, instead of input/: the name of another case beside this one, whose
//               input/ this case runs on (the same site built another way)
//   generate    optional: inputs too large to keep, made when the case runs (generated_site.h)
//   platforms   optional: "posix" for a case about a fact of POSIX systems only, "windows"
//               for one about a fact of Windows only
//   environment optional: the variables the run is given, one NAME=VALUE a line
//   labels      optional: CTest labels, one a line; "large" runs the case on its own
//   arguments   optional: the command-line arguments, one a line (none without the file)
//   variants    optional: further runs of the case, one a line, each with the arguments on its
//               line (separated by blanks) after the case's own, all with the same
//               expectations: a behaviour that an option must leave as it is
//   memory      optional: the most address space the run may map, in MiB, for a case about
//               memory (POSIX; skipped under AddressSanitizer or ThreadSanitizer, which map
//               far more at start)
//   file-size   optional: the most bytes a file that the run writes may hold, the console and
//               standard error included, for a case about a write that fails (POSIX:
//               RLIMIT_FSIZE, with SIGXFSZ ignored, so that the write fails as on a full disk
//               rather than ending the program)
//   pipe        optional: the console goes through a pipe rather than straight into a file,
//               as when the program's output is piped on (POSIX)
//   during      optional: a pause of the run at a named pipe or at the opening of a file, and
//               the changes made to the site while it waits there (pause.h; POSIX)
//   status      optional: the exit status expected, 0 without the file
//   stdout      the exact console output
//   untouched   optional: files of the site, one a line, whose time of last writing the run
//               must leave as it was
//   stderr      optional: the exact standard error, which must be empty without the file;
//               stderr.windows stands in for it on Windows, where the system's words differ
//               (and where wine's own lines there are taken out, wine_chatter.h)
//   without     optional: arguments of the case, one a line, that tell on standard error
//               alone (--explain): the case runs once more without them, and must give the
//               same console output, files and status, and nothing on standard error
//   expected/   every file the run creates or changes, byte for byte; in the list of pages,
//               .pagebuilder-pages, each line's file identity and status change time stand as
//               "*\t*\t*", for the look at the file the line names as it is after the run
//   removed     optional: files of the site, one a line, that the run must remove
// A run that keeps pages (--keep-unchanged, --watch) leaves the record of what its entries rest
// on, .pagebuilder-record in the folder it builds in, whose bytes (file ids and times among
// them) are the program's own: it is neither compared nor counted as a file left, and may
// change one that input/ holds.
// Any other file left in the site, an input file changed without being listed in expected/,
// or one removed without being listed in removed, fails the case; so does a symbolic link
// that the case made (generated_site.h) and the run removed. A case that cannot run here exits with 77, which CTest counts
// as skipped. On Windows the expectations are derived from the same files:
// the console and page files are text streams there, so each line feed becomes CR LF.
//
// Usage: run_e2e_case <pagebuilder> <case folder> [<input folder, instead of input/>]
//                     [-- <argument given to every run, before the case's own>...]

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#endif

#include "generated_site.h"
#include "pause.h"
#include "sanitizers.h"
#include "system/file_status.h"
#include "text_stream.h"
#include "wine_chatter.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    line += c;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

// A line as it can be read on a terminal: control bytes and the line end spelled out.
std::string Visible(const std::string& line) {
  std::string shown;
  for (unsigned char c : line) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c < 32 && c != '\t') {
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

// A line diff of expected against actual: "-" lines are missing, "+" lines unexpected.
void PrintDiff(const std::string& expected, const std::string& actual) {
  std::vector<std::string> a = SplitLines(expected);
  std::vector<std::string> b = SplitLines(actual);
  if (a.size() * b.size() > 4000000) {
    std::cout << "  (too long to diff: " << expected.size() << " bytes expected, "
              << actual.size() << " bytes found)\n";
    return;
  }
  // Longest common subsequence of lines, from the end.
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                  : std::max(common[i + 1][j], common[i][j + 1]);
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      std::cout << "   " << Visible(a[i]) << "\n";
      ++i;
      ++j;
    } else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j])) {
      std::cout << "  +" << Visible(b[j++]) << "\n";
    } else {
      std::cout << "  -" << Visible(a[i++]) << "\n";
    }
  }
}

bool SameBytes(const char* what, const fs::path& shown, const std::string& expected,
               const std::string& actual) {
  if (expected == actual)
    return true;
  std::cout << what << " " << shown.generic_string()
            << " differs (- expected, + found):\n";
  PrintDiff(expected, actual);
  return false;
}

// The plain files below `root`, by path relative to it; links, pipes and the like are left
// out, as reading a pipe would wait for a writer.
std::vector<fs::path> FilesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  if (!fs::exists(root))
    return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && !entry.is_symlink())
      files.push_back(fs::relative(entry.path(), root));
  return files;
}

// The size and digest of a file, read a block at a time.
std::pair<std::uintmax_t, std::uint64_t> SizeAndDigest(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  std::uintmax_t size = 0;
  std::uint64_t digest = EmptyDigest;
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    std::size_t got = static_cast<std::size_t>(file.gcount());
    digest = Fnv1aDigest(digest, block.data(), got);
    size += got;
  }
  return {size, digest};
}

// The name of a line of the list of pages, its escapes read.
std::string ListedName(const std::string& field) {
  std::string name;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c == '\\' && i + 1 < field.size()) {
      char escaped = field[++i];
      c = escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    name += c;
  }
  return name;
}

// The list of pages `text` as an expected file writes it: each line's file identity and status
// change time as "*\t*\t*" where they are those of the file it names under `site`, as a look
// at it now tells; as they stand where they are not, so that a difference shows them.
std::string WithLooksMarked(const std::string& text, const fs::path& site) {
  std::vector<std::string> lines = SplitLines(text);
  std::string marked;
  for (std::size_t i = 0; i != lines.size(); ++i) {
    std::string line = lines[i];
    std::string end;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      end.insert(end.begin(), line.back());
      line.pop_back();
    }
    std::vector<std::size_t> tabs;
    for (std::size_t at = line.find('\t'); at != std::string::npos && tabs.size() < 5;
         at = line.find('\t', at + 1))
      tabs.push_back(at);
    if (i == 0 || tabs.size() != 5 || lines[0].rfind("pagebuilder-pages 2", 0) != 0) {
      marked += lines[i];
      continue;
    }
    FileStatus look;
    std::string name = ListedName(line.substr(tabs[4] + 1));
    std::string looked = line.substr(tabs[1] + 1, tabs[4] - tabs[1] - 1);
    if (LookAtFile((site / name).string().c_str(), look) &&
        looked == std::to_string(look.Device) + "\t" + std::to_string(look.Inode) + "\t" +
                      std::to_string(look.ChangedNs))
      line = line.substr(0, tabs[1] + 1) + "*\t*\t*" + line.substr(tabs[4]);
    marked += line + end;
  }
  return marked;
}

const int Skipped = 77;

// The lines of a file, without their line ends; none when there is no file.
std::vector<std::string> LinesOf(const fs::path& file) {
  std::vector<std::string> found;
  if (!fs::exists(file))
    return found;
  std::istringstream lines(ReadBytes(file));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    found.push_back(line);
  }
  return found;
}

// The arguments of a case, one a line, but those in `leftOut`, each quoted for the shell;
// false when a line holds what the shells of both systems would read differently.
bool QuotedArguments(const fs::path& file, std::string& quoted,
                     const std::vector<std::string>& leftOut) {
  quoted.clear();
  for (const std::string& line : LinesOf(file)) {
    if (line.find_first_of("\"$`\\%!") != std::string::npos)
      return false;
    if (std::find(leftOut.begin(), leftOut.end(), line) == leftOut.end())
      quoted += " \"" + line + "\"";
  }
  return true;
}

fs::path FreshFolder(const std::string& caseName) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    fs::path folder = fs::temp_directory_path() /
                      ("pagebuilder-e2e-" + caseName + "-" + std::to_string(random() % 1000000000));
    if (fs::create_directory(folder))
      return folder;
  }
}

std::string Quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

// The exit status of a program that std::system ran, or -1 when it did not exit by itself.
int ExitStatus(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Runs `command`, the program and its arguments, its console into `console` and its standard
// error into `errors`, the console through a pipe when `throughPipe`, and gives what
// std::system gives.
int RunProgram(const std::string& command, const fs::path& console, const fs::path& errors,
               bool throughPipe) {
  std::string program = command + " 2> " + Quoted(errors);
#ifdef _WIN32
  (void)throughPipe;  // the cases that ask for a pipe run on POSIX systems alone
#else
  if (throughPipe) {
    std::FILE* pipe = popen(program.c_str(), "r");
    if (pipe == nullptr)
      return -1;
    std::ofstream out(console, std::ios::binary);
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0)
      out.write(block, static_cast<std::streamsize>(got));
    return pclose(pipe);
  }
#endif
  std::string line = program + " > " + Quoted(console);
#ifdef _WIN32
  // cmd.exe drops the outermost quotes of a command line that holds more than two.
  line = "\"" + line + "\"";
  // Under wine, on a loaded machine, the command interpreter now and then cannot be started:
  // std::system then gives -1 with errno set, and nothing ran. Now and then, too, it starts
  // but cannot start the program, tells so on standard error ("Can't recognize ... as an
  // internal or external command") and gives 9009. The program itself never ends either way
  // (its statuses run from 0 to 3), so the line is run again, a few times at most.
  constexpr int NotStarted = 9009;
  for (int tries = 1;; ++tries) {
    errno = 0;
    int status = std::system(line.c_str());
    bool ran = status == -1 ? errno == 0 : status != NotStarted;
    if (ran || tries == 3)
      return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
#else
  return std::system(line.c_str());
#endif
}

// Bounds on what a run may take: none when 0.
struct RunLimits {
  // Address space, in MiB.
  std::uintmax_t Mebibytes = 0;
  // The size of each file written, in bytes.
  std::uintmax_t FileBytes = 0;
};

#ifndef _WIN32
// Sets `resource` to `value` for as long as it lives, where the system lets it.
struct LimitHeld {
  LimitHeld(int resource, std::uintmax_t value) : Resource(resource) {
    if (value == 0 || getrlimit(Resource, &Before) != 0)
      return;
    rlimit limited = Before;
    limited.rlim_cur = static_cast<rlim_t>(value);
    Held = setrlimit(Resource, &limited) == 0;
  }
  ~LimitHeld() {
    if (Held)
      setrlimit(Resource, &Before);
  }
  int Resource;
  rlimit Before{};
  bool Held = false;
};
#endif

// The same, within `limits`. An ignored signal stays ignored in the programs a shell starts, so
// that a write past the file size fails rather than ending the program.
int RunWithLimits(const std::string& program, const fs::path& console, const fs::path& errors,
                  bool throughPipe, const RunLimits& limits) {
#ifdef _WIN32
  (void)limits;  // the cases that set a limit are skipped there
  return RunProgram(program, console, errors, throughPipe);
#else
  LimitHeld memory(RLIMIT_AS, limits.Mebibytes << 20);
  void (*sizeSignal)(int) = limits.FileBytes > 0 ? std::signal(SIGXFSZ, SIG_IGN) : SIG_DFL;
  int status;
  {
    LimitHeld size(RLIMIT_FSIZE, limits.FileBytes);
    status = RunProgram(program, console, errors, throughPipe);
  }
  if (limits.FileBytes > 0)
    std::signal(SIGXFSZ, sizeSignal);
  return status;
#endif
}

}  // namespace

// Runs the case once, with `first` (quoted arguments) before the case's own arguments, but
// those in `leftOut`, and `extra` after them; with arguments left out, standard error must be
// empty. Gives 0 when it passed, 1 when it failed, 2 when it cannot be run, Skipped when it
// cannot run here.
int RunOnce(const fs::path& binary, const fs::path& caseDir, const fs::path& input,
            const std::string& first, const std::string& extra,
            const std::vector<std::string>& leftOut = {}) {
  fs::path expected = caseDir / "expected";

  std::string platforms = fs::exists(caseDir / "platforms") ? ReadBytes(caseDir / "platforms") : "";
#ifdef _WIN32
  if (platforms.find("posix") == 0) {
    std::cout << "skipped: the case is about a fact of POSIX systems\n";
    return Skipped;
  }
#else
  if (platforms.find("windows") == 0) {
    std::cout << "skipped: the case is about a fact of Windows\n";
    return Skipped;
  }
#endif
  RunLimits limits;
  if (fs::exists(caseDir / "memory")) {
    std::istringstream(ReadBytes(caseDir / "memory")) >> limits.Mebibytes;
#if defined(_WIN32) || defined(UNDER_A_SANITIZER_OF_MEMORY)
    std::cout << "skipped: no limit on memory can hold the program here\n";
    return Skipped;
#endif
  }
  if (fs::exists(caseDir / "file-size")) {
    std::istringstream(ReadBytes(caseDir / "file-size")) >> limits.FileBytes;
#ifdef _WIN32
    std::cout << "skipped: no limit on the size of a file can hold the program here\n";
    return Skipped;
#endif
  }

  std::string arguments;
  if (!QuotedArguments(caseDir / "arguments", arguments, leftOut)) {
    std::cout << "arguments: a line holds a quote, $, `, \\, % or !, which the shells read\n";
    return 2;
  }
  arguments = first + arguments + extra;
  // Only --keep-unchanged begins with "--k", and --watch with "--w", whatever part is given.
  const bool remembers = arguments.find("\"--k") != std::string::npos ||
                         arguments.find("\"--w") != std::string::npos;
  auto isRecord = [remembers](const fs::path& file) {
    return remembers && file.filename() == ".pagebuilder-record";
  };

  fs::path work = FreshFolder(caseDir.filename().string());
  fs::path site = work / "site";
  fs::create_directory(site);
  if (fs::exists(input))
    fs::copy(input, site, fs::copy_options::recursive);
  std::map<fs::path, std::string> before;
  for (const fs::path& file : FilesUnder(site))
    before[file] = ReadBytes(site / file);

  GeneratedSite generated;
  // Bound folders are unbound before anything is removed, which would remove their files
  // through them.
  auto unbind = [&generated] {
    for (const fs::path& folder : generated.Mounts) {
      std::string command = "umount " + Quoted(folder);
      if (std::system(command.c_str()) != 0)
        std::cout << "could not unbind " << folder.string() << "\n";
    }
    generated.Mounts.clear();
  };
  std::map<fs::path, std::uintmax_t> largeSizes;
  if (fs::exists(caseDir / "generate")) {
    std::istringstream lines(ReadBytes(caseDir / "generate"));
    std::string line;
    std::string error;
    while (std::getline(lines, line)) {
      if (!Generate(line, site, generated, error)) {
        std::cout << "generate: " << error << "\n";
        unbind();
        std::error_code ignored;
        fs::remove_all(work, ignored);
        return 2;
      }
    }
    for (const fs::path& file : FilesUnder(site)) {
      bool large = std::find(generated.Large.begin(), generated.Large.end(), site / file) !=
                   generated.Large.end();
      if (large)
        largeSizes[file] = fs::file_size(site / file);
      else if (before.count(file) == 0)
        before[file] = ReadBytes(site / file);
    }
  }
  // Gigabytes of inputs go, whatever the outcome.
  auto removeLarge = [&generated, &site] {
    std::error_code ignored;
    for (const fs::path& file : generated.Large)
      fs::remove(file, ignored);
    for (const auto& expectedLarge : generated.ExpectedDigests)
      fs::remove(site / expectedLarge.first, ignored);
  };
  auto makeReadable = [&generated] {
    for (const fs::path& file : generated.Unreadable)
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  };
  if (!generated.SkipReason.empty()) {
    std::cout << "skipped: " << generated.SkipReason << "\n";
    unbind();
    makeReadable();
    removeLarge();
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return Skipped;
  }
  // The times of the files that the run must not touch, as they are before it.
  std::map<fs::path, fs::file_time_type> untouched;
  if (fs::exists(caseDir / "untouched")) {
    std::istringstream lines(ReadBytes(caseDir / "untouched"));
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (!line.empty())
        untouched[line] = fs::last_write_time(site / line);
    }
  }
  // The pause is held before the run starts, so that the run cannot pass it unseen.
  Pause pause;
  bool paused = fs::exists(caseDir / "during");
  if (paused) {
    std::string error;
    bool unsupported = false;
    if (!ReadPause(caseDir / "during", pause, error) ||
        !HoldPause(pause, site, error, unsupported)) {
      std::cout << (unsupported ? "skipped: " : "") << error << "\n";
      unbind();
      makeReadable();
      removeLarge();
      std::error_code ignored;
      fs::remove_all(work, ignored);
      return unsupported ? Skipped : 2;
    }
  }
  fs::path console = work / "console";
  fs::path errors = work / "errors";

  fs::current_path(site);
  std::cout.flush();
  auto run = [&] {
    return RunWithLimits(Quoted(fs::path(binary).make_preferred()) + arguments,
                         console.make_preferred(), errors.make_preferred(),
                         fs::exists(caseDir / "pipe"), limits);
  };
  int status = -1;
  bool pausedWell = true;
  if (paused) {
    std::atomic<bool> ended{false};
    std::thread running([&] {
      status = run();
      ended = true;
    });
    std::string error;
    pausedWell = RunPause(pause, site, ended, error);
    running.join();
    if (!pausedWell)
      std::cout << error << "\n";
  } else {
    status = run();
  }
  makeReadable();

  int expectedStatus = 0;
  if (fs::exists(caseDir / "status"))
    std::istringstream(ReadBytes(caseDir / "status")) >> expectedStatus;
  bool passed = pausedWell;
  if (ExitStatus(status) != expectedStatus) {
    std::cout << "exit status " << ExitStatus(status) << " (" << status << " from std::system), expected "
              << expectedStatus << "\n";
    passed = false;
  }
  passed &= SameBytes("console output", "stdout", AsTextStream(ReadBytes(caseDir / "stdout")),
                      ReadBytes(console));
  fs::path expectedErrors = caseDir / "stderr";
#ifdef _WIN32
  if (fs::exists(caseDir / "stderr.windows"))
    expectedErrors = caseDir / "stderr.windows";
#endif
  std::string errorsExpected =
      fs::exists(expectedErrors) && leftOut.empty() ? ReadBytes(expectedErrors) : "";
  std::string errorsFound = ReadBytes(errors);
#ifdef _WIN32
  // Under wine, the program's standard error holds wine's own lines too.
  errorsFound = WithoutWineChatter(errorsFound);
#endif
  passed &= SameBytes("standard error", "stderr", AsTextStream(errorsExpected), errorsFound);

  std::map<fs::path, std::string> expectedFiles = generated.ExpectedFiles;
  for (const fs::path& file : FilesUnder(expected))
    expectedFiles[file] = ReadBytes(expected / file);
  // What went through a pipe was read from it while the run went on; the pipe holds nothing
  // now, and opening it would wait for a writer.
  if (paused && pause.Kind == "pipe") {
    auto digest = generated.ExpectedDigests.find(pause.Path);
    auto bytes = expectedFiles.find(pause.Path);
    std::pair<std::uintmax_t, std::uint64_t> wanted;
    bool known = true;
    if (digest != generated.ExpectedDigests.end()) {
      wanted = digest->second;
    } else if (bytes != expectedFiles.end()) {
      std::string stored = AsTextStream(bytes->second);
      wanted = {stored.size(), Fnv1aDigest(EmptyDigest, stored.data(), stored.size())};
    } else {
      std::cout << "during: nothing says what " << pause.Path.generic_string()
                << " must be written\n";
      known = false;
      passed = false;
    }
    std::pair<std::uintmax_t, std::uint64_t> found{pause.WrittenSize, pause.WrittenDigest};
    if (known && pausedWell && found != wanted) {
      std::cout << "the page written into " << pause.Path.generic_string() << " differs: "
                << found.first << " bytes read, " << wanted.first
                << " expected, or other bytes\n";
      passed = false;
    }
    generated.ExpectedDigests.erase(pause.Path);
    expectedFiles.erase(pause.Path);
  }
  for (const auto& [file, bytes] : expectedFiles) {
    if (!fs::exists(site / file)) {
      std::cout << "file " << file.generic_string() << " was not written\n";
      passed = false;
      continue;
    }
    std::string found = ReadBytes(site / file);
    if (file == ".pagebuilder-pages")
      found = WithLooksMarked(found, site);
    passed &= SameBytes("file", file, AsTextStream(bytes), found);
  }
  for (const auto& [file, expectedDigest] : generated.ExpectedDigests) {
    if (!fs::exists(site / file)) {
      std::cout << "file " << file.generic_string() << " was not written\n";
      passed = false;
      continue;
    }
    std::pair<std::uintmax_t, std::uint64_t> found = SizeAndDigest(site / file);
    if (found != expectedDigest) {
      std::cout << "file " << file.generic_string() << " differs: " << found.first
                << " bytes found, " << expectedDigest.first << " expected, or other bytes\n";
      passed = false;
    }
  }
  for (const auto& [file, time] : untouched) {
    std::error_code failed;
    if (fs::last_write_time(site / file, failed) != time || failed) {
      std::cout << "file " << file.generic_string() << " was touched: its time changed\n";
      passed = false;
    }
  }
  for (const auto& [file, size] : largeSizes) {
    std::error_code failed;
    if (fs::file_size(site / file, failed) != size || failed) {
      std::cout << "input file " << file.generic_string() << " was changed\n";
      passed = false;
    }
  }
  std::set<fs::path> removed;
  if (fs::exists(caseDir / "removed")) {
    std::istringstream lines(ReadBytes(caseDir / "removed"));
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (!line.empty())
        removed.insert(fs::path(line));
    }
  }
  for (const fs::path& file : removed) {
    std::error_code failed;
    if (fs::exists(fs::symlink_status(site / file, failed))) {
      std::cout << "file " << file.generic_string() << " was not removed\n";
      passed = false;
    }
  }
  for (const auto& input : before) {
    const fs::path& file = input.first;
    std::error_code failed;
    if (removed.count(file) == 0 && expectedFiles.count(file) == 0 &&
        !fs::exists(fs::symlink_status(site / file, failed))) {
      std::cout << "input file " << file.generic_string() << " was removed\n";
      passed = false;
    }
  }
  for (const fs::path& link : generated.Links) {
    std::error_code failed;
    if (!fs::is_symlink(fs::symlink_status(site / link, failed))) {
      std::cout << "symbolic link " << link.generic_string() << " is no longer there\n";
      passed = false;
    }
  }
  for (const fs::path& file : FilesUnder(site)) {
    if (expectedFiles.count(file) > 0 || generated.ExpectedDigests.count(file) > 0 ||
        largeSizes.count(file) > 0 || isRecord(file))
      continue;
    auto original = before.find(file);
    if (original == before.end()) {
      std::cout << "file " << file.generic_string() << " was written but not expected\n";
      passed = false;
    } else if (original->second != ReadBytes(site / file)) {
      std::cout << "input file " << file.generic_string() << " was changed\n";
      passed = false;
    }
  }

  fs::current_path(caseDir);
  unbind();
  removeLarge();
  if (passed) {
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
  }
  std::cout << "the site is left in " << site.string() << "\n";
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: run_e2e_case <pagebuilder> <case folder> [<input folder>] "
                 "[-- <argument>...]\n";
    return 2;
  }
  fs::path binary = fs::absolute(argv[1]);
  fs::path caseDir = fs::absolute(argv[2]);
  int next = 3;
  fs::path input = caseDir / "input";
  if (next < argc && std::string(argv[next]) != "--") {
    input = fs::absolute(argv[next++]);
  } else if (fs::exists(caseDir / "input-from")) {
    std::string other;
    std::istringstream(ReadBytes(caseDir / "input-from")) >> other;
    input = caseDir.parent_path() / other / "input";
    if (other.empty() || !fs::is_directory(input)) {
      std::cout << "input-from: no case beside this one named '" << other << "'\n";
      return 2;
    }
  }
  // Arguments for every run of the case, before its own, so that they cannot take the place of
  // a value its own arguments lack.
  std::string always;
  if (next < argc && std::string(argv[next]) == "--")
    for (++next; next < argc; ++next)
      always += std::string(" \"") + argv[next] + "\"";
  // The case as it stands, then as each variant asks, all to the same expectations.
  std::vector<std::string> runs = {""};
  if (fs::exists(caseDir / "variants")) {
    std::istringstream lines(ReadBytes(caseDir / "variants"));
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line.find_first_of("\"$`\\%!") != std::string::npos) {
        std::cout << "variants: a line holds a quote, $, `, \\, % or !, which the shells read\n";
        return 2;
      }
      std::istringstream words(line);
      std::string word;
      std::string variant;
      while (words >> word)
        variant += " \"" + word + "\"";
      runs.push_back(variant);
    }
  }
  for (const std::string& extra : runs) {
    if (runs.size() > 1 || !always.empty()) {
      std::string more = always + extra;
      std::cout << "run with the arguments:" << (more.empty() ? " (none more)" : more) << "\n";
    }
    int result = RunOnce(binary, caseDir, input, always, extra);
    if (result != 0)
      return result;
  }
  // What tells on standard error alone must leave the rest as it is without it.
  std::vector<std::string> leftOut = LinesOf(caseDir / "without");
  if (!leftOut.empty()) {
    std::cout << "run without the arguments:";
    for (const std::string& argument : leftOut)
      std::cout << " \"" << argument << "\"";
    std::cout << "\n";
    return RunOnce(binary, caseDir, input, always, "", leftOut);
  }
  return 0;
}
