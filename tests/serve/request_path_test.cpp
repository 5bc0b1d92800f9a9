/*
 * Checks the way from a raw request path to decoded segments, the spellings refused on the way,
 * and the way back from a file's name to a path.
 */
#include "serve/request_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RequestPath, ReadsTheSegmentsOfAPathDecodedOnce) {
  struct Case {
    const char* raw;
    std::vector<std::string> segments;
    bool folder;
  };
  // Folder tells whether the path ended in a slash, which the segments alone do not show: /blog/
  // and /blog both give one segment.
  const Case cases[] = {
      {"/", {}, true},
      {"/index.html", {"index.html"}, false},
      {"/blog/", {"blog"}, true},
      {"/blog", {"blog"}, false},
      {"/a%20b/c%2Bd.html", {"a b", "c+d.html"}, false},
      // Decoded once: %2525 is "%25", not "%".
      {"/%2525.html", {"%25.html"}, false},
      {"/caf%C3%A9.html", {"caf\xC3\xA9.html"}, false},
      {"/a..b/c.", {"a..b", "c."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    RequestPath path = ReadRequestPath(c.raw);
    EXPECT_FALSE(path.Refused);
    EXPECT_EQ(path.Segments, c.segments);
    EXPECT_EQ(path.Folder, c.folder);
  }
}

TEST(RequestPath, RefusesEverySpellingThatCouldLeaveTheFolderOrReachAHiddenName) {
  // The slash makes this one byte longer than the bound; the last check below takes one letter
  // fewer and is read.
  const std::string overlong = "/" + std::string(MaxRequestPath, 'a');
  // Dots, slashes and zero bytes are refused in their encoded forms too, so the checks must hold
  // for the decoded text: /%2e%2e/b is as bad as /../b.
  const char* const refused[] = {
      "", "index.html", "http://host/index.html", "//etc/passwd", "/a//b",
      "/..", "/../etc/passwd", "/a/../../b", "/%2e%2e/b", "/%2E./b", "/.%2e/b", "/%2e/b",
      "/./a", "/a/.", "/a%2f..%2fb", "/a%2F..", "/..%5cwin.ini", "/a\\..\\b", "/a%00.html",
      "/a%00", "/.git/config", "/.pagebuilder-pages", "/sub/.hidden", "/%2egit/config",
      "/C:/Windows", "/a:b", "/bad%", "/bad%2", "/bad%zz", overlong.c_str(),
  };
  for (const char* raw : refused) {
    SCOPED_TRACE(raw);
    EXPECT_TRUE(ReadRequestPath(raw).Refused);
  }
  // At the bound itself, a path is read.
  EXPECT_FALSE(ReadRequestPath("/" + std::string(MaxRequestPath - 1, 'a')).Refused);
}

TEST(RequestPath, SpellsAFilesNameAsARequestWould) {
  // Letters beyond ASCII are encoded byte by byte, and the percent sign itself becomes %25, or
  // reading the path back would decode it into something else.
  EXPECT_EQ(UrlPathOf("index.html"), "/index.html");
  EXPECT_EQ(UrlPathOf("blog/a b.html"), "/blog/a%20b.html");
  EXPECT_EQ(UrlPathOf("caf\xC3\xA9&\"<%.html"), "/caf%C3%A9%26%22%3C%25.html");
  // What it spells reads back as the name.
  RequestPath back = ReadRequestPath(UrlPathOf("blog/caf\xC3\xA9 #1.html"));
  EXPECT_EQ(back.Segments, (std::vector<std::string>{"blog", "caf\xC3\xA9 #1.html"}));
}

}  // namespace
