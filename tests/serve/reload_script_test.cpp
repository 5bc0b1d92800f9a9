/*
 * Checks the script tag put into served pages, which carries the build number and the files the
 * tab shows, and that the two scripts name the paths and event kinds they need.
 */
#include "serve/reload_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Tag =
    "<script src=\"/.pagebuilder/reload.js\" data-build=\"7\" data-files=\"/a.html\"></script>";

TEST(ReloadScript, GoesBeforeTheLastBodyEndOrAtTheEnd) {
  struct Case {
    const char* page;
    std::string sent;
  };
  // The end tag is found in either case and with a space before its bracket. A page without one,
  // even one cut off at </bod, gets the tag after its last byte.
  const Case cases[] = {
      {"<html><body>hi</body></html>", "<html><body>hi" + Tag + "</body></html>"},
      {"<BODY>x</BODY >\n", "<BODY>x" + Tag + "</BODY >\n"},
      // The last one: a "</body>" in a script or comment before it is left alone.
      {"<p>\"</body>\"</p></body>", "<p>\"</body>\"</p>" + Tag + "</body>"},
      {"<p>a fragment</p>", "<p>a fragment</p>" + Tag},
      {"", Tag},
      {"</bod", "</bod" + Tag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(WithReloadScript(c.page, 7, {"/a.html"}), c.sent);
  }
}

TEST(ReloadScript, NamesEachFileTheTabShows) {
  EXPECT_EQ(WithReloadScript("", 12, {"/x", "/x.html"}),
            "<script src=\"/.pagebuilder/reload.js\" data-build=\"12\" "
            "data-files=\"/x /x.html\"></script>");
}

TEST(ReloadScript, TheScriptsListenWhereTheServerTells) {
  const std::string reload = ReloadScript();
  const std::string worker = WorkerScript();
  EXPECT_NE(reload.find(WorkerScriptPath), std::string::npos);
  EXPECT_NE(reload.find(std::string(EventsPath) + "?since="), std::string::npos);
  EXPECT_NE(worker.find(std::string(EventsPath) + "?since="), std::string::npos);
  // The scripts are searched as text, not run. The quotes are part of what is sought, so a kind
  // must stand there as a string of its own.
  for (const char* kind : {"\"build\"", "\"state\"", "\"reset\"", "\"change\""}) {
    EXPECT_NE(reload.find(kind), std::string::npos) << kind;
    EXPECT_NE(worker.find(kind), std::string::npos) << kind;
  }
}

}  // namespace
