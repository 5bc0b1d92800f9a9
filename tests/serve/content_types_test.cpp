/*
 * Checks the content type chosen from a file's name, and that IsPageType picks out just the HTML
 * types among the cases. Names with no known extension get application/octet-stream.
 */
#include "serve/content_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ContentTypes, TellsEachTypeASiteHoldsByItsLastExtension) {
  struct Case {
    const char* name;
    const char* type;
  };
  // Case does not matter, and only the last extension of the last name counts: a/b.tar.png is a
  // PNG, page.html.bak is not a page, and the dot in dir.html/file belongs to the folder. A name
  // that is only .html has no extension.
  const Case cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"OLD.HTM", "text/html; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"mod.mjs", "text/javascript; charset=utf-8"},
      {"data.json", "application/json; charset=utf-8"},
      {"logo.svg", "image/svg+xml; charset=utf-8"},
      {"a/b.tar.png", "image/png"},
      {"p.JPG", "image/jpeg"},
      {"p.jpeg", "image/jpeg"},
      {"g.gif", "image/gif"},
      {"w.webp", "image/webp"},
      {"a.avif", "image/avif"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"f.woff", "font/woff"},
      {"f.woff2", "font/woff2"},
      {"notes.txt", "text/plain; charset=utf-8"},
      {"feed.xml", "application/xml; charset=utf-8"},
      {"doc.pdf", "application/pdf"},
      {"v.mp4", "video/mp4"},
      {"v.webm", "video/webm"},
      {"m.wasm", "application/wasm"},
      // Anything else is bytes that no browser runs or shows as a page.
      {"run.sh", "application/octet-stream"},
      {"Makefile", "application/octet-stream"},
      {"page.html.bak", "application/octet-stream"},
      {"dir.html/file", "application/octet-stream"},
      {".html", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(ContentTypeOf(c.name), c.type);
    // rfind from position 0 asks whether the type starts with text/html, so the charset after it
    // plays no part.
    EXPECT_EQ(IsPageType(ContentTypeOf(c.name)), std::string(c.type).rfind("text/html", 0) == 0);
  }
}

}  // namespace
