#include "identity/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "system/name_look.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ForgetFolders();
    fs::create_directories(folder / "sub");
  }

  // Whether the two names, under the test's folder, are told to be of one file.
  bool Same(const std::string& a, const std::string& b) {
    return SameFile(IdentifyFile((folder / a).string().c_str()),
                    IdentifyFile((folder / b).string().c_str()));
  }
};

// A file is one under every name that reaches it, whether or not it exists yet: a page's file
// is often made by the page.
TEST_F(FileIdentityTest, TellsEachNameOfAFile) {
  Write("a.html", "a");
  Write("b.html", "b");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"a.html", "a.html", true},
      {"a.html", "./a.html", true},
      {"a.html", "sub/../a.html", true},
      {"a.html", "b.html", false},
      {"a.html", "sub/a.html", false},
      // Not made yet: known by where it will land.
      {"new.html", "new.html", true},
      {"new.html", "./new.html", true},
      {"new.html", "sub/../new.html", true},
      {"new.html", "other.html", false},
      {"new.html", "sub/new.html", false},
      {"new.html", "a.html", false},
      // A folder that does not exist holds no file, made or to be made.
      {"nowhere/x.html", "nowhere/x.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(Same(c.a, c.b), c.same);
  }
}

TEST_F(FileIdentityTest, TellsAHardLinkForItsFile) {
  Write("a.html", "a");
  std::error_code failed;
  fs::create_hard_link(folder / "a.html", folder / "sub" / "link.html", failed);
  if (failed)
    GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  EXPECT_TRUE(Same("a.html", "sub/link.html"));
}

// A symbolic link is its target, also when the target is not made yet: a page written through
// the link makes the target.
TEST_F(FileIdentityTest, FollowsSymbolicLinksToFilesNotMadeYet) {
  std::error_code failed;
  fs::create_symlink("../later.html", folder / "sub" / "to-later.html", failed);
  if (failed)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
  fs::create_symlink("sub/to-later.html", folder / "to-link.html", failed);
  fs::create_symlink("loop.html", folder / "loop.html", failed);
  EXPECT_TRUE(Same("later.html", "sub/to-later.html"));
  EXPECT_TRUE(Same("later.html", "to-link.html"));
  EXPECT_FALSE(Same("later.html", "loop.html"));
  Write("later.html", "made");
  EXPECT_TRUE(Same("later.html", "to-link.html"));
}

// A page's name is looked at as any other until a few are found missing in its folder; from
// then on the folder's names, listed then, tell which are there, so that a name missing then
// is known by its place with no look, and one there (a file, a link) is looked at as before.
TEST_F(FileIdentityTest, TellsAPagesFileFromItsFoldersNames) {
  Write("a.html", "a");
  std::error_code failed;
  fs::create_symlink("later.html", folder / "to-later.html", failed);
  if (failed)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
  auto page = [this](const char* name) {
    return IdentifyPageFile((folder / name).string().c_str());
  };
  for (const char* name : {"new.html", "new1.html", "new2.html", "new3.html", "new4.html"}) {
    FileIdentity missing = page(name);
    EXPECT_FALSE(missing.Exists);
    EXPECT_TRUE(missing.Placed);
  }
  FileIdentity a = page("a.html");
  EXPECT_TRUE(a.Exists);
  EXPECT_TRUE(SameFile(a, IdentifyFile((folder / "a.html").string().c_str())));
  EXPECT_TRUE(SameFile(page("to-later.html"), page("later.html")));
  EXPECT_FALSE(SameFile(page("new.html"), page("other.html")));
  EXPECT_TRUE(SameFile(page("new.html"), IdentifyFile((folder / "new.html").string().c_str())));
  // Made after the folder was listed, as a page of the build makes it: told as missing, with no
  // look, and known by its place all the same.
  Write("made.html", "m");
  EXPECT_FALSE(page("made.html").Exists);
  EXPECT_TRUE(SameFile(page("made.html"), IdentifyFile((folder / "made.html").string().c_str())));
}

// Where the folder folds case (as Windows's do), names that differ only in case are one.
TEST_F(FileIdentityTest, FoldsCaseWhereTheFolderDoes) {
  FolderLook look;
  ASSERT_TRUE(LookAtFolder(folder.string().c_str(), look));
  bool folds = look.FoldsCase || NamesFoldCaseByDefault;
  EXPECT_EQ(Same("About.html", "about.html"), folds);
  EXPECT_FALSE(Same("About.html", "abouts.html"));
}

}  // namespace
