// Runs pagebuilder on one end-to-end case and checks its console output and files exactly.
//
// A case is a folder:
//   input/      the site as it is before the run (copied into a fresh temporary folder)
//   generate    optional: inputs too large to keep, made when the case runs (generated_site.h)
//   platforms   optional: "posix" for a case about a fact of POSIX systems only
//   environment optional: the variables the run is given, one NAME=VALUE a line
//   labels      optional: CTest labels, one a line; "large" runs the case on its own
//   arguments   optional: the command-line arguments, one a line (none without the file)
//   status      optional: the exit status expected, 0 without the file
//   stdout      the exact console output
//   stderr      optional: the exact standard error, which must be empty without the file;
//               stderr.windows stands in for it on Windows, where the system's words differ
//   expected/   every file the run creates or changes, byte for byte
// Any other file left in the site, or an input file changed without being listed in
// expected/, fails the case. A case that cannot run here exits with 77, which CTest counts
// as skipped. On Windows the expectations are derived from the same files:
// the console and page files are text streams there, so each line feed becomes CR LF.
//
// Usage: run_e2e_case <pagebuilder> <case folder> [<input folder, instead of input/>]

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "generated_site.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// What a text stream of this platform stores for `text` written to it.
std::string AsTextStream(const std::string& text) {
#ifdef _WIN32
  std::string stored;
  for (char c : text) {
    if (c == '\n')
      stored += '\r';
    stored += c;
  }
  return stored;
#else
  return text;
#endif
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
    digest = Digest(digest, block.data(), got);
    size += got;
  }
  return {size, digest};
}

const int Skipped = 77;

// The exit status that std::system's result stands for.
int ExitStatus(int result) {
#ifdef _WIN32
  return result;
#else
  // A shell reports a status in the second byte, and a signal as 128 and its number there.
  return (result & 0x7f) == 0 ? (result >> 8) & 0xff : 128 + (result & 0x7f);
#endif
}

// The arguments of a case, one a line, each quoted for the shell; empty when a line holds
// what the shells of both systems would read differently.
bool QuotedArguments(const fs::path& file, std::string& quoted) {
  quoted.clear();
  if (!fs::exists(file))
    return true;
  std::istringstream lines(ReadBytes(file));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_of("\"$`\\%!") != std::string::npos)
      return false;
    quoted += " \"" + line + "\"";
  }
  return true;
}

int ExpectedStatus(const fs::path& file) {
  return fs::exists(file) ? std::atoi(ReadBytes(file).c_str()) : 0;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: run_e2e_case <pagebuilder> <case folder> [<input folder>]\n";
    return 2;
  }
  fs::path binary = fs::absolute(argv[1]);
  fs::path caseDir = fs::absolute(argv[2]);
  fs::path input = argc == 4 ? fs::absolute(argv[3]) : caseDir / "input";
  fs::path expected = caseDir / "expected";

#ifdef _WIN32
  if (fs::exists(caseDir / "platforms") && ReadBytes(caseDir / "platforms").find("posix") == 0) {
    std::cout << "skipped: the case is about a fact of POSIX systems\n";
    return Skipped;
  }
#endif

  std::string arguments;
  if (!QuotedArguments(caseDir / "arguments", arguments)) {
    std::cout << "arguments: a line holds a quote, $, `, \\, % or !, which the shells read\n";
    return 2;
  }

  fs::path work = FreshFolder(caseDir.filename().string());
  fs::path site = work / "site";
  fs::create_directory(site);
  if (fs::exists(input))
    fs::copy(input, site, fs::copy_options::recursive);
  std::map<fs::path, std::string> before;
  for (const fs::path& file : FilesUnder(site))
    before[file] = ReadBytes(site / file);

  GeneratedSite generated;
  std::map<fs::path, std::uintmax_t> largeSizes;
  if (fs::exists(caseDir / "generate")) {
    std::istringstream lines(ReadBytes(caseDir / "generate"));
    std::string line;
    std::string error;
    while (std::getline(lines, line)) {
      if (!Generate(line, site, generated, error)) {
        std::cout << "generate: " << error << "\n";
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
    makeReadable();
    removeLarge();
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return Skipped;
  }
  fs::path console = work / "console";
  fs::path errors = work / "errors";

  fs::current_path(site);
  std::string command = Quoted(binary.make_preferred()) + arguments + " > " +
                        Quoted(console.make_preferred()) + " 2> " + Quoted(errors.make_preferred());
#ifdef _WIN32
  // cmd.exe drops the outermost quotes of a command line that holds more than two.
  command = "\"" + command + "\"";
#endif
  std::cout.flush();
  int status = ExitStatus(std::system(command.c_str()));
  makeReadable();

  bool passed = true;
  int expectedStatus = ExpectedStatus(caseDir / "status");
  if (status != expectedStatus) {
    std::cout << "exit status " << status << ", expected " << expectedStatus << "\n";
    passed = false;
  }
  passed &= SameBytes("console output", "stdout", AsTextStream(ReadBytes(caseDir / "stdout")),
                      ReadBytes(console));
  fs::path expectedErrors = caseDir / "stderr";
#ifdef _WIN32
  if (fs::exists(caseDir / "stderr.windows"))
    expectedErrors = caseDir / "stderr.windows";
#endif
  std::string errorsExpected = fs::exists(expectedErrors) ? ReadBytes(expectedErrors) : "";
  passed &= SameBytes("standard error", "stderr", AsTextStream(errorsExpected), ReadBytes(errors));

  std::map<fs::path, std::string> expectedFiles = generated.ExpectedFiles;
  for (const fs::path& file : FilesUnder(expected))
    expectedFiles[file] = ReadBytes(expected / file);
  for (const auto& [file, bytes] : expectedFiles) {
    if (!fs::exists(site / file)) {
      std::cout << "file " << file.generic_string() << " was not written\n";
      passed = false;
      continue;
    }
    passed &= SameBytes("file", file, AsTextStream(bytes), ReadBytes(site / file));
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
  for (const auto& [file, size] : largeSizes) {
    std::error_code failed;
    if (fs::file_size(site / file, failed) != size || failed) {
      std::cout << "input file " << file.generic_string() << " was changed\n";
      passed = false;
    }
  }
  for (const fs::path& file : FilesUnder(site)) {
    if (expectedFiles.count(file) > 0 || generated.ExpectedDigests.count(file) > 0 ||
        largeSizes.count(file) > 0)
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
  removeLarge();
  if (passed) {
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
  }
  std::cout << "the site is left in " << site.string() << "\n";
  return 1;
}
