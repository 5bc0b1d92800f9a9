/*
 * Checks how a finished build is told to the browser, as server-sent events holding JSON. The
 * pieces come first: the page a console line belongs to, JSON strings, event framing, request
 * paths, and a located problem with its source line. The last test joins them through NewsOf,
 * which turns a BuildEnd, an event id and the site's folder into one JSON text, the page paths and
 * the markup files. Its expected text takes the located parts from LocatedJson itself, so their
 * exact spelling is pinned only by the test before.
 */
#include "serve/build_news.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

// A page begun inside another leaves both names on one line, and the last one counts: the second
// case gives b c.html, not a.html. With no page begun, or a name whose quote is not closed, the
// answer is empty.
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
  // A negative id leaves the id line out, so the browser keeps the last id it was given.
  EXPECT_EQ(EventText("change", -1, "{}"), "event: change\ndata: {}\n\n");
}

// The path is made plain before it is encoded: in ./blog/../a b.html the blog and the two dots
// cancel, which leaves a b.html. The folder itself names no page, so a lone dot gives nothing.
TEST(BuildNews, SpellsThePagesAsRequestsDo) {
  EXPECT_EQ(PagePath("index.html"), "/index.html");
  EXPECT_EQ(PagePath("./blog/../a b.html"), "/a%20b.html");
  // A page outside the folder is none of the site's.
  EXPECT_EQ(PagePath("../out.html"), "");
  EXPECT_EQ(PagePath("/tmp/out.html"), "");
  EXPECT_EQ(PagePath("."), "");
}

// A located line's parts, and the line of its file parted around the character at its
// column, so that the browser marks that one character whatever the line's letters, and shows
// the user's markup as text: every string escaped as JSON, nothing else done to it.
TEST(BuildNews, TellsALocatedLineWithItsSourceLinePartedAtTheColumn) {
  // Both column and from count bytes from 1 in the whole line; from is where text begins in it,
  // more than 1 when only a piece of a long line was read.
  struct Case {
    const char* name;
    long long column;
    std::string text;
    long long from;
    bool goesOn;
    std::string source;
  };
  // The character's offset in text is column less from: 302 less 300 is 2, so xy stands before and
  // z is marked. In the two-byte case offset 2 takes both bytes, as half a letter would not be
  // valid UTF-8. A column past the end marks an empty string, and one before the piece gives null.
  const Case cases[] = {
      {"no line read", 5, "", 0, false, "null"},
      {"at the first byte", 1, "<lnk a=\"<script>\" />", 1, false,
       "{\"before\":\"\",\"at\":\"<\",\"after\":\"lnk a=\\\"<script>\\\" />\","
       "\"cutBefore\":false,\"cutAfter\":false}"},
      {"after a tab", 2, "\t<x />", 1, false,
       "{\"before\":\"\\u0009\",\"at\":\"<\",\"after\":\"x />\",\"cutBefore\":false,"
       "\"cutAfter\":false}"},
      {"a character of two bytes", 3, "a \xC3\xA9 b", 1, false,
       "{\"before\":\"a \",\"at\":\"\xC3\xA9\",\"after\":\" b\",\"cutBefore\":false,"
       "\"cutAfter\":false}"},
      {"past the line's end", 4, "<a>", 1, false,
       "{\"before\":\"<a>\",\"at\":\"\",\"after\":\"\",\"cutBefore\":false,"
       "\"cutAfter\":false}"},
      {"a piece of a long line", 302, "xyz<b>", 300, true,
       "{\"before\":\"xy\",\"at\":\"z\",\"after\":\"<b>\",\"cutBefore\":true,"
       "\"cutAfter\":true}"},
      {"a column before the piece", 3, "abc", 10, false, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocatedLine located;
    located.File = "dir/p\"age.xml";
    located.Line = 7;
    located.Column = c.column;
    located.Kind = "warning";
    located.Message = "entry 'page' has no attribute 'titel'";
    located.Hint = "did you mean 'title'?\nor <if>";
    located.Source.Text = c.text;
    located.Source.Column = c.from;
    located.Source.GoesOn = c.goesOn;
    EXPECT_EQ(LocatedJson(located),
              "{\"file\":\"dir/p\\\"age.xml\",\"line\":7,\"column\":" +
                  std::to_string(c.column) +
                  ",\"kind\":\"warning\",\"message\":\"entry 'page' has no attribute "
                  "'titel'\",\"hint\":\"did you mean 'title'?\\u000aor <if>\",\"source\":" +
                  c.source + "}");
  }
}

class BuildNewsTest : public TempFolderTest {};

TEST_F(BuildNewsTest, TellsABuildInOneEvent) {
  BuildEnd end;
  end.Number = 3;
  end.Changed = {"index.html", "blog/a b.html", "../outside.html"};
  end.Gone = {"old.html"};
  // The first and last spell the same path once made plain, and PagePaths below holds it once.
  end.Pages = {"index.html", "blog/a b.html", "./index.html"};
  end.Problems = {"Building page 'x.html'...Unknown template: t", "No page.xml file found!"};
  end.MarkupFiles = {"parts/more.xml"};
  LocatedLine located;
  located.File = "page.xml";
  located.Line = 2;
  located.Column = 3;
  located.Kind = "error";
  located.Message = "Unknown template: t";
  end.Located = {located, located};
  end.Located[1].File = "template.xml";
  end.Located[1].Line = 0;
  end.Located[1].Column = 0;
  end.Located[1].Message = "No template.xml file found!";
  // The id passed in, not end.Number, is what both Id and the JSON's build carry: 1003 here,
  // though the number is 3.
  BuildNews news = NewsOf(end, 1003, folder);
  EXPECT_EQ(news.Id, 1003);
  EXPECT_EQ(news.Json,
            "{\"build\":1003,\"changed\":[\"/index.html\",\"/blog/a%20b.html\"],\"gone\":[\"/old."
            "html\"],\"problems\":[{\"page\":\"x.html\",\"line\":\"Building page "
            "'x.html'...Unknown template: t\"},{\"page\":\"\",\"line\":\"No page.xml file "
            "found!\"}],\"located\":[" +
                LocatedJson(end.Located[0]) + "," + LocatedJson(end.Located[1]) + "]}");
  // A build that told nothing says so in every list.
  EXPECT_EQ(NewsOf(BuildEnd(), 4, folder).Json,
            "{\"build\":4,\"changed\":[],\"gone\":[],\"problems\":[],\"located\":[]}");
  EXPECT_EQ(news.PagePaths, (std::vector<std::string>{"/index.html", "/blog/a%20b.html"}));
  // template.xml and page.xml are kept from being sent even when the build could not read them.
  std::filesystem::path root = std::filesystem::canonical(folder);
  // The set is keyed by full paths under the canonical folder, so a lookup must be made the same
  // way. The test writes none of these three files: being named is enough.
  EXPECT_EQ(news.MarkupFiles.count(root / "parts" / "more.xml"), 1u);
  EXPECT_EQ(news.MarkupFiles.count(root / "template.xml"), 1u);
  EXPECT_EQ(news.MarkupFiles.count(root / "page.xml"), 1u);
}

}  // namespace
