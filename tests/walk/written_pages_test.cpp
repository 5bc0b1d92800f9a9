// The pages a build notes as written, with what their files hold, however they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "identity/digest.h"
#include "temp_folder.h"
#include "walk/build.h"

namespace {

namespace fs = std::filesystem;

class WrittenPagesTest : public TempFolderTest {
 protected:
  // Builds the site in the folder with `settings`, its console kept from the test's.
  BuildRecord Build(BuildSettings settings) {
    BuildRecord record;
    record.Digests = true;
    settings.Record = &record;
    fs::path home = fs::current_path();
    fs::current_path(folder);
    std::ostringstream console;
    std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
    RunBuild(settings);
    std::cout.rdbuf(standardOutput);
    fs::current_path(home);
    return record;
  }
};

TEST_F(WrittenPagesTest, NotesEachPageWrittenOrKeptWithWhatItsFileHolds) {
  Write("template.xml",
        "<t><page><raw value=\"[\" /><paste value=\"output\" /><raw value=\"]\\n\" /><dosubs />"
        "</page></t>");
  Write("big.txt", std::string(3 * 65536 + 7, 'b'));
  Write("page.xml",
        "<p><page output=\"a.html\" /><page output=\"b.html\"><include value=\"big.txt\" />"
        "</page><page output=\"missing/c.html\" /><page output=\"d.html\">"
        "<page output=\"d.html\" /></page></p>");
  struct Case {
    const char* name;
    bool keep;
    int jobs;
  };
  const Case cases[] = {
      {"each as it is built", false, 1},
      {"on threads", false, 3},
      {"kept, each as it is built", true, 1},
      {"kept, on threads", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildSettings settings;
    settings.KeepUnchanged = c.keep;
    settings.Jobs = c.jobs;
    // Twice, so that the second finds every page in place: kept pages are noted as written.
    for (int run = 0; run != 2; ++run) {
      BuildRecord record = Build(settings);
      std::map<std::string, BuildRecord::WrittenPage> written;
      for (const BuildRecord::WrittenPage& page : record.Written)
        written[page.Name] = page;
      // The page that failed and the one refused are not among them.
      ASSERT_EQ(written.size(), 3u);
      for (const char* name : {"a.html", "b.html", "d.html"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(written.count(name), 1u);
        std::string bytes = ReadAll(folder / name);
        Digest digest;
        DigestBytes(digest, bytes.data(), bytes.size());
        EXPECT_EQ(written[name].Size, bytes.size());
        EXPECT_EQ(written[name].Digest, digest.Value);
      }
    }
  }
}

}  // namespace
