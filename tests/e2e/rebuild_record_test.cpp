// End-to-end tests of the record that builds keeping pages leave for the next: pagebuilder run
// with --keep-unchanged in a folder, its inputs or page files changed as a person or a tool
// would change them, and run again. Each build is held to a build of a copy of the folder made
// without the record, which must print, leave and end exactly the same, and the count of the
// entries it took from the record (PAGEBUILDER_TELL_TAKEN=1) tells whether the record served.
// POSIX systems: the program runs through the shell.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "record/rebuild_record.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const char* const RecordName = ".pagebuilder-record";
const char* const TakenHead = "pagebuilder: ";
const char* const TakenTail = " entries taken from the record\n";
// 12/25/2003, at midnight UTC.
constexpr long long Christmas = 1072310400;

std::string Program() {
  const char* chosen = std::getenv("PAGEBUILDER");
  return chosen != nullptr && *chosen != '\0' ? chosen : PAGEBUILDER_PROGRAM;
}

// What a build printed and how it ended, with the count of entries taken out of its standard
// error (-1 when it told none).
struct Outcome {
  int Status = -1;
  std::string Out;
  std::string Errors;
  long long Taken = -1;
  long long Met = -1;
};

const char* const TemplateFile =
    "<templates>\n"
    "  <page><raw value=\"<h1>\" /><paste value=\"title\" /><raw value=\"</h1>\\n\" />"
    "<dosubs /></page>\n"
    "  <item><raw value=\"<li>\" /><paste value=\"text\" /><raw value=\"</li>\\n\" /></item>\n"
    "  <stamp><raw value=\"on \" /><date /><raw value=\"\\n\" /></stamp>\n"
    "  <note><paste value=\"text\" /><raw value=\";\\n\" /></note>\n"
    "</templates>\n";

// Five entries: a page that includes a file, a page with the date, a page that includes
// another, a page with an unknown template inside it, and one with a note that pastes an
// attribute it lacks.
const char* const PageFile =
    "<pages>\n"
    "  <page output=\"a.html\" title=\"A\"><include value=\"head.html\" /><item text=\"a\" />"
    "</page>\n"
    "  <page output=\"b.html\" title=\"B\"><stamp /></page>\n"
    "  <page output=\"c.html\" title=\"C\"><include value=\"part.html\" /></page>\n"
    "  <page output=\"d.html\" title=\"D\">\n"
    "    <item text=\"d\" />\n"
    "    <unknown />\n"
    "  </page>\n"
    "  <page output=\"e.html\" title=\"E\"><note /></page>\n"
    "</pages>\n";
constexpr long long Entries = 5;

class RebuildRecordTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    site = folder / "site";
    fresh = folder / "fresh";
    fs::create_directories(site);
    Put("template.xml", TemplateFile);
    Put("page.xml", PageFile);
    Put("head.html", "<header>one</header>\n");
    Put("part.html", "a part\n");
  }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(site / name, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string Got(const std::string& name) { return ReadAll(site / name); }

  // Runs the program in `where` with `arguments`, the clock at `epoch`.
  Outcome RunIn(const fs::path& where, const std::vector<std::string>& arguments, long long epoch) {
    std::string command = "cd '" + where.string() + "' && PAGEBUILDER_TELL_TAKEN=1 " +
                          "SOURCE_DATE_EPOCH=" + std::to_string(epoch) + " '" + Program() + "'";
    for (const std::string& argument : arguments)
      command += " '" + argument + "'";
    const fs::path out = folder / "out";
    const fs::path errors = folder / "errors";
    command += " > '" + out.string() + "' 2> '" + errors.string() + "'";
    int status = std::system(command.c_str());
    Outcome run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadAll(out);
    std::istringstream lines(ReadAll(errors));
    std::string line;
    while (std::getline(lines, line)) {
      std::string whole = line + "\n";
      std::size_t tail = whole.find(TakenTail);
      if (whole.compare(0, std::string(TakenHead).size(), TakenHead) == 0 &&
          tail != std::string::npos) {
        std::istringstream words(whole.substr(std::string(TakenHead).size()));
        std::string of;
        words >> run.Taken >> of >> run.Met;
        continue;
      }
      run.Errors += whole;
    }
    return run;
  }

  // Every file below `root` but the record, with its bytes.
  std::map<std::string, std::string> FilesOf(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      std::string name = fs::relative(entry.path(), root).generic_string();
      if (name == RecordName)
        continue;
      files[name] = entry.is_regular_file() ? ReadAll(entry.path()) : "(no plain file)";
    }
    return files;
  }

  // Builds the site, and a copy of it made just before without the record, which must print,
  // leave and end the same; gives the site's run.
  Outcome Build(const std::vector<std::string>& arguments = {}, long long epoch = Christmas) {
    fs::remove_all(fresh);
    fs::create_directories(fresh);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site)) {
      fs::path relative = fs::relative(entry.path(), site);
      if (relative == RecordName)
        continue;
      if (entry.is_directory())
        fs::create_directories(fresh / relative);
      else
        fs::copy(entry.path(), fresh / relative, fs::copy_options::copy_symlinks);
    }
    Outcome remembered = RunIn(site, arguments, epoch);
    Outcome copy = RunIn(fresh, arguments, epoch);
    EXPECT_EQ(remembered.Status, copy.Status);
    EXPECT_EQ(remembered.Out, copy.Out);
    EXPECT_EQ(remembered.Errors, copy.Errors);
    EXPECT_EQ(FilesOf(site), FilesOf(fresh));
    // Builds that keep pages tell the count, and a build without a record takes nothing.
    bool keeps = std::find(arguments.begin(), arguments.end(), "--keep-unchanged") != arguments.end();
    EXPECT_EQ(copy.Taken, keeps ? 0 : -1);
    EXPECT_EQ(remembered.Met, keeps ? Entries : -1);
    return remembered;
  }

  // The program's version, as the record names it.
  std::string Version() {
    Outcome run = RunIn(folder, {"--version"}, Christmas);
    return run.Out.substr(0, run.Out.find('\n'));
  }

  fs::path site;
  fs::path fresh;
};

// With nothing changed, every entry is taken, and the build prints and ends as one that
// remembers nothing, quiet, explained, strict or on one thread as well.
TEST_F(RebuildRecordTest, TakesEveryEntryWhenNothingChanged) {
  const std::vector<std::vector<std::string>> runs = {
      {"--keep-unchanged"},
      {"--keep-unchanged", "-q"},
      {"--keep-unchanged", "--explain"},
      {"--keep-unchanged", "--strict"},
      {"--keep-unchanged", "-j", "1", "--depfile", "site.d"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.back());
    fs::remove(site / RecordName);
    EXPECT_EQ(Build(arguments).Taken, 0);
    EXPECT_EQ(Build(arguments).Taken, Entries);
  }
}

// A build without the options remembers nothing, and reads no record.
TEST_F(RebuildRecordTest, APlainBuildLeavesNoRecordAndReadsNone) {
  Build({});
  EXPECT_FALSE(fs::exists(site / RecordName));
  Build({"--keep-unchanged"});
  ASSERT_TRUE(fs::exists(site / RecordName));
  Outcome plain = Build({});
  EXPECT_EQ(plain.Taken, -1);
}

// A record that cannot be read is no fault: the build is a full one, prints as one that
// remembers nothing, and writes a record that the next build takes every entry from.
TEST_F(RebuildRecordTest, ARecordThatCannotBeReadServesAFullBuild) {
  const std::string version = Version();
  struct Case {
    const char* what;
    void (*spoil)(const fs::path& record, const std::string& version);
  };
  const Case cases[] = {
      {"cut short",
       [](const fs::path& record, const std::string&) {
         fs::resize_file(record, fs::file_size(record) / 2);
       }},
      {"empty", [](const fs::path& record, const std::string&) { fs::resize_file(record, 0); }},
      {"garbage",
       [](const fs::path& record, const std::string&) {
         std::ofstream(record, std::ios::binary | std::ios::trunc) << "pagebuilder-record\nno";
       }},
      {"a byte changed",
       [](const fs::path& record, const std::string&) {
         std::string bytes = ReadAll(record);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
         std::ofstream(record, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"of another version",
       [](const fs::path& record, const std::string& version) {
         RebuildRecord read;
         ASSERT_TRUE(ReadRecordBytes(ReadAll(record), version, read));
         std::ofstream(record, std::ios::binary | std::ios::trunc)
             << RecordBytes(read, version + ".1");
       }},
  };
  for (const Case& spoiled : cases) {
    SCOPED_TRACE(spoiled.what);
    fs::remove(site / RecordName);
    Build({"--keep-unchanged"});
    spoiled.spoil(site / RecordName, version);
    EXPECT_EQ(Build({"--keep-unchanged"}).Taken, 0);
    EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries);
  }
}

// A folder where the record would be cannot be read nor replaced: every build is a full one,
// told as ever, and the folder stays.
TEST_F(RebuildRecordTest, AFolderInTheRecordsPlaceStays) {
  fs::create_directory(site / RecordName);
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, 0);
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, 0);
  EXPECT_TRUE(fs::is_directory(site / RecordName));
}

// The record is written whole through a new file beside it: none is left, and a symbolic link
// at its name gives way to the file, the file it led to left as it was.
TEST_F(RebuildRecordTest, TheRecordIsWrittenWhole) {
  Put("elsewhere", "not a record\n");
  fs::create_symlink("elsewhere", site / RecordName);
  EXPECT_EQ(RunIn(site, {"--keep-unchanged"}, Christmas).Status, 0);
  EXPECT_EQ(Got("elsewhere"), "not a record\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(site / RecordName)));
  for (const fs::directory_entry& entry : fs::directory_iterator(site))
    EXPECT_EQ(entry.path().filename().string().rfind(".pagebuilder-", 0) == 0 &&
                  entry.path().extension() == ".tmp",
              false)
        << entry.path();
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries);
}

// A file whose look changed but whose bytes did not (a touch) is no change; one changed with
// its size and time of last writing put back is, told by its status change time.
TEST_F(RebuildRecordTest, ATouchIsNoChangeButATimePutBackIs) {
  Build({"--keep-unchanged"});
  struct stat before = {};
  ASSERT_EQ(stat((site / "head.html").c_str(), &before), 0);
  struct timespec later[2] = {{before.st_atime + 60, 0}, {before.st_mtime + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (site / "head.html").c_str(), later, 0), 0);
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries);
  Put("head.html", "<header>two</header>\n");
  struct timespec back[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, (site / "head.html").c_str(), back, 0), 0);
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries - 1);
  EXPECT_NE(Got("a.html").find("two"), std::string::npos);
}

// A look taken within a tick of the file's last change cannot tell a later change in that
// tick, which leaves the look as it was: such a file is digested again rather than trusted.
// The record is made to hold the look of a file changed since, as a look taken just before
// the change, in its tick, would have been, with the digest of the bytes before.
TEST_F(RebuildRecordTest, AFileLookedAtInItsTickIsDigestedAgain) {
  const std::string version = Version();
  Build({"--keep-unchanged"});
  Put("part.html", "a PART\n");
  struct stat now = {};
  ASSERT_EQ(stat((site / "part.html").c_str(), &now), 0);
  RebuildRecord record;
  ASSERT_TRUE(ReadRecordBytes(ReadAll(site / RecordName), version, record));
  bool found = false;
  for (RecordedFile& file : record.Files) {
    if (file.Name != "part.html")
      continue;
    found = true;
    file.Racy = true;
    file.Look.Size = static_cast<std::uint64_t>(now.st_size);
    file.Look.ModifiedNs = now.st_mtim.tv_sec * 1000000000LL + now.st_mtim.tv_nsec;
    file.Look.ChangedNs = now.st_ctim.tv_sec * 1000000000LL + now.st_ctim.tv_nsec;
    file.Look.Inode = now.st_ino;
  }
  ASSERT_TRUE(found);
  std::ofstream(site / RecordName, std::ios::binary | std::ios::trunc) << RecordBytes(record, version);
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries - 1);
  EXPECT_NE(Got("c.html").find("a PART"), std::string::npos);
}

// The date is compared as text: an hour later, on the same day, every entry is taken; a day
// later, the page that writes the date is built again.
TEST_F(RebuildRecordTest, TheDateIsComparedAsText) {
  Build({"--keep-unchanged"}, Christmas);
  EXPECT_EQ(Build({"--keep-unchanged"}, Christmas + 3600).Taken, Entries);
  EXPECT_EQ(Build({"--keep-unchanged"}, Christmas + 86400).Taken, Entries - 1);
  EXPECT_NE(Got("b.html").find("12/26/2003"), std::string::npos);
}

// A page file edited, removed or replaced by a folder by hand is built again.
TEST_F(RebuildRecordTest, APageFileChangedByHandIsBuiltAgain) {
  Build({"--keep-unchanged"});
  const std::string page = Got("a.html");
  Put("a.html", "edited by hand\n");
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries - 1);
  EXPECT_EQ(Got("a.html"), page);
  fs::remove(site / "c.html");
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries - 1);
  EXPECT_TRUE(fs::exists(site / "c.html"));
  fs::remove(site / "e.html");
  fs::create_directory(site / "e.html");
  EXPECT_EQ(Build({"--keep-unchanged"}).Taken, Entries - 1);
}

// An entry taken from the record tells where its problems lie where it stands now: lines
// added above it move its lines, though it is not built again.
TEST_F(RebuildRecordTest, LinesAreToldWhereTheEntryStandsNow) {
  Outcome first = Build({"--keep-unchanged", "--explain"});
  EXPECT_NE(first.Errors.find("page.xml:7:5: error: Unknown template: unknown"), std::string::npos)
      << first.Errors;
  std::string pages = PageFile;
  pages.insert(pages.find('\n') + 1, "\n\n");
  Put("page.xml", pages);
  Outcome moved = Build({"--keep-unchanged", "--explain"});
  EXPECT_EQ(moved.Taken, Entries);
  EXPECT_NE(moved.Errors.find("page.xml:9:5: error: Unknown template: unknown"),
            std::string::npos)
      << moved.Errors;
  // Laid out otherwise inside, the entry is the same entry, and its lines follow its nodes.
  const std::string unknown = "    <unknown />";
  pages.replace(pages.find(unknown), unknown.size(), "        <unknown />");
  Put("page.xml", pages);
  Outcome relaid = Build({"--keep-unchanged", "--explain"});
  EXPECT_EQ(relaid.Taken, Entries);
  EXPECT_NE(relaid.Errors.find("page.xml:9:9: error: Unknown template: unknown"),
            std::string::npos)
      << relaid.Errors;
  // The lines of an entry that tell places in template.xml rest on the whole of it: a line
  // added to it moves them, and the entry is built again.
  std::string templates = TemplateFile;
  templates.insert(templates.find("  <note>"), "  <unused />\n");
  Put("template.xml", templates);
  Outcome shifted = Build({"--keep-unchanged", "--explain"});
  EXPECT_LT(shifted.Taken, Entries);
  EXPECT_NE(shifted.Errors.find("template.xml:6:"), std::string::npos) << shifted.Errors;
}

}  // namespace
