/*
 * Builds a small site on disk and checks which file, if any, a raw request path leads to. A
 * request goes through ReadRequestPath and then FindSiteFile, which also takes the root and the
 * set of markup files to withhold. SetUp makes the folders first, then the files, then the links,
 * and the table of requests relies on that tree. The other tests check Inside on full paths and
 * WouldReach on request paths.
 */
#include "serve/site_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace {

class SiteFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    root = folder / "site";
    std::filesystem::create_directories(root / "blog");
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / ".git");
    std::filesystem::create_directories(folder / "site-private");
    // Taken once the folder exists, as canonical fails on a missing path. Found files are compared
    // with root / name, and a link is followed to its target, so a root that itself ran through a
    // link would not match.
    root = std::filesystem::canonical(root);
    for (const char* name : {"site/index.html", "site/about.html", "site/blog/index.html",
                             "site/blog/post.html", "site/style.css", "site/page.xml",
                             "site/more.xml", "site/.git/config", "site-private/secret.txt",
                             "outside.txt"})
      Write(name, name);
    // Two links lead out of the root, one to another page within it, and one to a hidden folder
    // under a plain name. Only the link to the page may be served.
    std::filesystem::create_symlink(folder / "outside.txt", root / "link-out.txt");
    std::filesystem::create_symlink(folder / "site-private", root / "private");
    std::filesystem::create_symlink(root / "about.html", root / "link-in.html");
    std::filesystem::create_symlink(root / ".git", root / "git");
    markup = {root / "page.xml", root / "more.xml"};
  }

  SiteFile Find(const char* raw) { return FindSiteFile(root, ReadRequestPath(raw), markup); }

  std::filesystem::path root;
  std::set<std::filesystem::path> markup;
};

TEST_F(SiteFilesTest, FindsFilesIndexesAndPrettyLinks) {
  struct Case {
    const char* raw;
    SiteFile::Kind found;
    const char* file;
    const char* url;
  };
  using Kind = SiteFile::Kind;
  // A page is found without its .html, while a folder asked for without its slash answers Folder
  // and the URL with the slash. For /link-in.html the URL stays as asked, though the path is that
  // of about.html.
  const Case cases[] = {
      {"/", Kind::File, "index.html", "/index.html"},
      {"/style.css", Kind::File, "style.css", "/style.css"},
      {"/blog/", Kind::File, "blog/index.html", "/blog/index.html"},
      {"/blog", Kind::Folder, "", "/blog/"},
      {"/about", Kind::File, "about.html", "/about.html"},
      {"/blog/post", Kind::File, "blog/post.html", "/blog/post.html"},
      {"/link-in.html", Kind::File, "about.html", "/link-in.html"},
      // No listing of a folder without index.html.
      {"/empty/", Kind::Missing, "", ""},
      {"/about.html/", Kind::Missing, "", ""},
      {"/missing.html", Kind::Missing, "", ""},
      // The build's markup files, and anything reaching outside or a hidden name.
      {"/page.xml", Kind::Missing, "", ""},
      {"/more.xml", Kind::Missing, "", ""},
      {"/link-out.txt", Kind::Missing, "", ""},
      {"/private/secret.txt", Kind::Missing, "", ""},
      {"/private/", Kind::Missing, "", ""},
      {"/git/config", Kind::Missing, "", ""},
      {"/.git/config", Kind::Missing, "", ""},
      {"/../outside.txt", Kind::Missing, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    SiteFile file = Find(c.raw);
    EXPECT_EQ(static_cast<int>(file.Found), static_cast<int>(c.found));
    EXPECT_EQ(file.UrlPath, c.url);
    // Path is compared for found files only; the other rows name no file.
    if (c.found == Kind::File) {
      EXPECT_EQ(file.Path, root / c.file);
    }
  }
}

// Compared by whole components: a folder beside the root whose name begins with the root's
// is not inside it.
TEST_F(SiteFilesTest, TellsInsideByWholeComponents) {
  EXPECT_TRUE(Inside(root, root));
  EXPECT_TRUE(Inside(root, root / "blog" / "post.html"));
  EXPECT_FALSE(Inside(root, folder / "site-private" / "secret.txt"));
  EXPECT_FALSE(Inside(root, folder));
}

TEST_F(SiteFilesTest, TellsWhatAMissingPathWouldHaveReached) {
  // Without a trailing slash the name is tried as it stands and with .html; with one, only the
  // folder's index counts.
  EXPECT_EQ(WouldReach(ReadRequestPath("/new")), (std::vector<std::string>{"/new", "/new.html"}));
  EXPECT_EQ(WouldReach(ReadRequestPath("/news/")),
            (std::vector<std::string>{"/news/index.html"}));
  EXPECT_EQ(WouldReach(ReadRequestPath("/")), (std::vector<std::string>{"/index.html"}));
  // A path that climbs above the root has no candidates at all.
  EXPECT_TRUE(WouldReach(ReadRequestPath("/../x")).empty());
}

}  // namespace
