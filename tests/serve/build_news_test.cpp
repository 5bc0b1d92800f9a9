#include "serve/build_news.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

TEST(BuildNews, TellsThePageALineBelongsTo) {
  struct Case {
    const char* line;
    const char* page;
  };
  const Case cases[] = {
      {"Building page 'a.html'...Unknown template: x", "a.html"},
      {"Building page 'a.html'...Building page 'b c.html'...Couldn't include file 'f'",
       "b c.html"},
      {"No template.xml file found!", ""},
      {"Markup in 'page.xml' ends early at line 3", ""},
      {"Building page 'broken", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ProblemPage(c.line), c.page);
  }
}

TEST(BuildNews, WritesJsonStringsAndEvents) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01\xC3\xA9"), "\"a\\\"b\\\\c\\u000a\\u0001\xC3\xA9\"");
  EXPECT_EQ(EventText("build", 5, "{}"), "event: build\nid: 5\ndata: {}\n\n");
  EXPECT_EQ(EventText("change", -1, "{}"), "event: change\ndata: {}\n\n");
}

TEST(BuildNews, SpellsThePagesAsRequestsDo) {
  EXPECT_EQ(PagePath("index.html"), "/index.html");
  EXPECT_EQ(PagePath("./blog/../a b.html"), "/a%20b.html");
  // A page outside the folder is none of the site's.
  EXPECT_EQ(PagePath("../out.html"), "");
  EXPECT_EQ(PagePath("/tmp/out.html"), "");
  EXPECT_EQ(PagePath("."), "");
}

class BuildNewsTest : public TempFolderTest {};

TEST_F(BuildNewsTest, TellsABuildInOneEvent) {
  BuildEnd end;
  end.Number = 3;
  end.Changed = {"index.html", "blog/a b.html", "../outside.html"};
  end.Gone = {"old.html"};
  end.Pages = {"index.html", "blog/a b.html", "./index.html"};
  end.Problems = {"Building page 'x.html'...Unknown template: t", "No page.xml file found!"};
  end.MarkupFiles = {"parts/more.xml"};
  BuildNews news = NewsOf(end, 1003, folder);
  EXPECT_EQ(news.Id, 1003);
  EXPECT_EQ(news.Json,
            "{\"build\":1003,\"changed\":[\"/index.html\",\"/blog/a%20b.html\"],\"gone\":[\"/old."
            "html\"],\"problems\":[{\"page\":\"x.html\",\"line\":\"Building page "
            "'x.html'...Unknown template: t\"},{\"page\":\"\",\"line\":\"No page.xml file "
            "found!\"}]}");
  EXPECT_EQ(news.PagePaths, (std::vector<std::string>{"/index.html", "/blog/a%20b.html"}));
  // template.xml and page.xml are kept from being sent even when the build could not read them.
  std::filesystem::path root = std::filesystem::canonical(folder);
  EXPECT_EQ(news.MarkupFiles.count(root / "parts" / "more.xml"), 1u);
  EXPECT_EQ(news.MarkupFiles.count(root / "template.xml"), 1u);
  EXPECT_EQ(news.MarkupFiles.count(root / "page.xml"), 1u);
}

}  // namespace
