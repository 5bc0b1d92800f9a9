// The whole build on arbitrary sites: the input is split at each byte 0x01 into template.xml,
// page.xml and a few further files, written into a scratch folder, and built in-process.
// Whatever the input, the run ends with status 0, writes no file that the input does not
// name, and every page the console calls done exists. Each site is built twice, each page
// written as it is built and pages written on other threads, and the two builds must print
// the same and leave the same files.
//
// The build may write wherever an output attribute points, so inputs whose page, more or
// include names reach outside the scratch folder are passed over, and a page may not
// overwrite one of the site's own files (so every tree the build reads is one checked here).
#include <cstddef>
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
#include <vector>

#include "output/page_output.h"
#include "walk/build.h"

namespace fs = std::filesystem;

namespace {

const char* const SiteFiles[] = {"template.xml", "page.xml", "a.xml", "b.xml", "c.txt",
                                 "sub/d.xml"};

void Check(bool condition, const std::string& what) {
  if (!condition) {
    std::cerr << "build fuzzer: " << what << "\n";
    std::abort();
  }
}

bool IsSiteFile(const std::string& name) {
  for (const char* file : SiteFiles)
    if (name == file)
      return true;
  return false;
}

// A relative name of plain segments that stays inside the folder.
bool StaysInside(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/')
    return false;
  std::string segment;
  for (size_t i = 0; i <= name.size(); ++i) {
    char c = i < name.size() ? name[i] : '/';
    if (c == '/') {
      if (segment.empty() || segment == "." || segment == "..")
        return false;
      segment.clear();
      continue;
    }
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-';
    if (!plain)
      return false;
    segment += c;
  }
  return true;
}

// Checks every entry a page file could hold; collects the page outputs it names.
bool NamesAreSafe(XNode& node, std::set<std::string>& outputs) {
  if (node.Name == "page") {
    if (Str* output = node >> "output") {
      if (!StaysInside(output->Chars) || IsSiteFile(output->Chars))
        return false;
      outputs.insert(output->Chars);
    }
  } else if (node.Name == "more") {
    if (Str* value = node >> "value")
      if (!IsSiteFile(value->Chars))
        return false;
  } else if (node.Name == "include") {
    if (Str* value = node >> "value")
      if (!StaysInside(value->Chars))
        return false;
  }
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    if (!NamesAreSafe(node.SubNodes[i], outputs))
      return false;
  return true;
}

// One scratch folder a process, removed when it ends.
struct Scratch {
  fs::path Path;
  Scratch() {
    std::random_device seed;
    Path = fs::temp_directory_path() / ("pagebuilder-build-fuzz-" + std::to_string(seed()));
    fs::create_directories(Path);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

fs::path ScratchFolder() {
  static Scratch scratch;
  return scratch.Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && parts.size() < sizeof SiteFiles / sizeof SiteFiles[0])
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }

  // Any site file may be read as a page file (by more), so every one is checked.
  std::set<std::string> outputs;
  for (const std::string& part : parts) {
    XNode tree;
    tree.LoadFromText(part.c_str(), 0);
    if (!NamesAreSafe(tree, outputs))
      return 0;
  }

  fs::path folder = ScratchFolder();
  fs::path home = fs::current_path();
  // The site built afresh with `jobs` threads writing pages: what it printed, and every file.
  auto build = [&](int jobs, BuildOutcome& outcome, std::map<std::string, std::string>& files) {
    for (const auto& entry : fs::directory_iterator(folder))
      fs::remove_all(entry.path());
    fs::create_directory(folder / "sub");
    for (size_t i = 0; i < parts.size(); ++i)
      std::ofstream(folder / SiteFiles[i], std::ios::binary) << parts[i];
    fs::current_path(folder);
    std::ostringstream console;
    std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
    BuildSettings settings;
    settings.Jobs = jobs;
    outcome = RunBuild(settings);
    std::cout.rdbuf(standardOutput);
    fs::current_path(home);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_directory())
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[fs::relative(entry.path(), folder).generic_string()] = bytes.str();
    }
    return console.str();
  };
  BuildOutcome threaded;
  std::map<std::string, std::string> threadedFiles;
  std::string threadedConsole = build(2, threaded, threadedFiles);
  BuildOutcome outcome;
  std::map<std::string, std::string> files;
  std::string printed = build(1, outcome, files);
  Check(threadedConsole == printed, "the console differs with pages written on threads");
  Check(threadedFiles == files, "the files differ with pages written on threads");
  Check(threaded.ProblemsTold == outcome.ProblemsTold, "the problems told differ on threads");

  Check(!outcome.OutOfMemory, "ran out of memory");
  Check(!PageBeingBuilt(), "a page file left open");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_directory())
      continue;
    std::string name = fs::relative(entry.path(), folder).generic_string();
    Check(IsSiteFile(name) || outputs.count(name) > 0, "wrote a file nobody named: " + name);
  }
  std::istringstream lines(printed);
  std::string line;
  const std::string start = "Building page '";
  const std::string end = "'... done";
  while (std::getline(lines, line)) {
    // A line that ends in "'... done" finishes the page announced last on it; names that
    // pass the checks above hold no quote, so the announcement is found from the end.
    if (line.size() < end.size() || line.compare(line.size() - end.size(), end.size(), end) != 0)
      continue;
    size_t announced = line.rfind(start);
    if (announced == std::string::npos)
      continue;
    size_t from = announced + start.size();
    std::string page = line.substr(from, line.size() - end.size() - from);
    Check(outputs.count(page) > 0, "a page done that no entry names: " + page);
    std::error_code error;
    Check(fs::is_regular_file(folder / page, error), "page reported done is missing: " + page);
  }
  return 0;
}
