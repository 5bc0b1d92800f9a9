#include "cli/make_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What GNU make reads back from these was checked against make itself; the end-to-end test
// of the depfile runs make on a site.
TEST(MakeRule, WritesEachNameSoThatMakeReadsItBack) {
  struct Case {
    const char* name;
    const char* target;
    const char* prerequisite;
  };
  const Case cases[] = {
      {"index.html", "index.html", "index.html"},
      {"parts/head.html", "parts/head.html", "parts/head.html"},
      {"a b.html", "a\\ b.html", "a\\ b.html"},
      {" lead", "\\ lead", "\\ lead"},
      {"a$b", "a$$b", "a$$b"},
      {"$$", "$$$$", "$$$$"},
      {"a#b", "a\\#b", "a\\#b"},
      {"a:b", "a\\:b", "a\\:b"},
      // A "%" makes a target a pattern; in a prerequisite it is plain, and "\%" would stay.
      {"a%b", "a\\%b", "a%b"},
      // A "|" begins the order-only prerequisites; in a target it is plain, and "\|" would stay.
      {"a|b", "a|b", "a\\|b"},
      {"a*b?c[d]", "a\\*b\\?c\\[d]", "a\\*b\\?c\\[d]"},
      // Backslashes are halved only before a character that make unescapes.
      {"dir\\file", "dir\\file", "dir\\file"},
      {"a\\ b", "a\\\\\\ b", "a\\\\\\ b"},
      {"a\\\\#b", "a\\\\\\\\\\#b", "a\\\\\\\\\\#b"},
      {"a\\%b", "a\\\\\\%b", "a\\%b"},
      {"a\\|b", "a\\|b", "a\\\\\\|b"},
      {"a\\$b", "a\\$$b", "a\\$$b"},
      // First among the targets or the prerequisites, these would begin a definition.
      {"define", "./define", "./define"},
      {"undefine", "./undefine", "./undefine"},
      {"define.html", "define.html", "define.html"},
      {"export", "export", "export"},
      {"a(b)c", "a(b)c", "a(b)c"},
      {"a~b", "a~b", "a~b"},
      // A name that begins with "." is plain unless make takes it for a target of its own.
      {".htaccess", ".htaccess", ".htaccess"},
      {"./a.html", "./a.html", "./a.html"},
      {"d\xc3\xa9j\xc3\xa0 vu.html", "d\xc3\xa9j\xc3\xa0\\ vu.html",
       "d\xc3\xa9j\xc3\xa0\\ vu.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(MakeRuleCanHold(c.name));
    EXPECT_EQ(MakeTarget(c.name), c.target);
    EXPECT_EQ(MakePrerequisite(c.name), c.prerequisite);
  }
}

TEST(MakeRule, TellsTheNamesThatARuleCannotHold) {
  struct Case {
    const char* name;
    bool held;
  };
  const Case cases[] = {
      {"a\nb", false},
      {"a\rb", false},
      {"a\r\n", false},
      {"a\tb", false},
      // A ";" begins a recipe; an "=" makes the line an assignment, escaped or not.
      {"a;b", false},
      {"a=b", false},
      {"~", false},
      {"~/a.html", false},
      {"~user", false},
      {"trailing ", false},
      {"folder\\", false},
      {"lib(member)", false},
      {"photo (1)", false},
      // Once a wildcard has found the file, make takes the "%" for a pattern's.
      {"50%*.html", false},
      {"50%?.html", false},
      {"[50%].html", false},
      {"50%.html", true},
      {"*.html", true},
      {"", false},
      {"a~", true},
      {"a()", true},
      {"(a)", true},
      {"a(b", true},
      {"a(b)c", true},
      {" a", true},
      {"a\\b", true},
      {"a\x01\x0b\x0c.b", true},
      // make drops a leading "./", and the slashes after it, from every name: these are empty.
      {"./", false},
      {".//", false},
      {"././", false},
      {"./a", true},
      {".", true},
      {"..", true},
      // make takes these for targets of its own, whose rules change how it reads the whole
      // Makefile, or whose recipes it runs when the file is missing; a leading "./" does not
      // help, as make drops it before it looks.
      {".IGNORE", false},
      {".SILENT", false},
      {".POSIX", false},
      {".ONESHELL", false},
      {".SECONDARY", false},
      {".PHONY", false},
      {".SUFFIXES", false},
      {".DELETE_ON_ERROR", false},
      {".NOTINTERMEDIATE", false},
      {"./.IGNORE", false},
      {".//./.PHONY", false},
      {".c", false},
      {".sh", false},
      {".C", false},
      {".c.o", false},
      {".texinfo.info", false},
      {".y.ln", false},
      {"./.c.o", false},
      // Others that begin with "." are plain names to make.
      {".htaccess", true},
      {".Ignore", true},
      {".IGNORE.html", true},
      {"..IGNORE", true},
      {"sub/.IGNORE", true},
      {"sub/.c.o", true},
      {"IGNORE", true},
      {".c.html", true},
      {".html.o", true},
      {".cc.", true},
      {".c.o.h", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeRuleCanHold(c.name), c.held);
  }
}

TEST(MakeRule, ComposesOneRuleAndAnEmptyRuleForEachPrerequisite) {
  struct Case {
    const char* what;
    std::vector<std::string> targets;
    std::vector<std::string> prerequisites;
    const char* text;
    const char* unheld;
  };
  const Case cases[] = {
      {"pages and their inputs",
       {"index.html", "about.html"},
       {"template.xml", "page.xml", "head.html"},
       "index.html about.html: \\\n template.xml \\\n page.xml \\\n head.html\n"
       "\n"
       "template.xml:\n"
       "page.xml:\n"
       "head.html:\n",
       ""},
      {"a stamp as the one target",
       {"stamp"},
       {"template.xml", "page.xml"},
       "stamp: \\\n template.xml \\\n page.xml\n\ntemplate.xml:\npage.xml:\n",
       ""},
      {"names escaped as targets and as prerequisites",
       {"50%.html", "a b.html"},
       {"a|b $#.html"},
       "50\\%.html a\\ b.html: \\\n a\\|b\\ $$\\#.html\n\na|b\\ $$\\#.html:\n",
       ""},
      {"a prerequisite that is a target is left out, as make would drop it",
       {"a.html", "b.html"},
       {"template.xml", "a.html", "page.xml", "b.html"},
       "a.html b.html: \\\n template.xml \\\n page.xml\n\ntemplate.xml:\npage.xml:\n",
       ""},
      {"a page among the inputs of a stamp stays",
       {"stamp"},
       {"a.html"},
       "stamp: \\\n a.html\n\na.html:\n",
       ""},
      {"names given twice, and empty ones, are left out",
       {"a.html", "", "a.html"},
       {"x", "", "x"},
       "a.html: \\\n x\n\nx:\n",
       ""},
      {"no target: the empty rules alone", {}, {"template.xml"}, "template.xml:\n", ""},
      {"no prerequisite", {"a.html"}, {}, "a.html:\n", ""},
      {"nothing", {}, {}, "", ""},
      {"a target that a rule cannot hold",
       {"a.html", "b\nc.html"},
       {"template.xml"},
       "",
       "b\nc.html"},
      {"the first prerequisite that a rule cannot hold",
       {"a.html"},
       {"template.xml", "x;y", "p=q"},
       "",
       "x;y"},
      {"a target is looked at before the prerequisites", {"~a.html"}, {"x;y"}, "", "~a.html"},
      {"names that make reads as one are listed once, as first met",
       {"a.html", "./a.html", "b.html"},
       {"./b.html", "./head.html", ".//head.html", "head.html", "sub/../head.html"},
       "a.html b.html: \\\n ./head.html \\\n sub/../head.html\n\n./head.html:\n"
       "sub/../head.html:\n",
       ""},
      {"a prerequisite that make takes for a target of its own",
       {"a.html"},
       {"template.xml", ".htaccess", "./.IGNORE", "page.xml"},
       "",
       "./.IGNORE"},
      {"a target that make takes for one of its own", {"a.html", ".c.o"}, {"x"}, "", ".c.o"},
      {"the one target that make takes for one of its own", {".PHONY"}, {"x"}, "", ".PHONY"},
      {"a name that begins with a dot, which make takes as it stands",
       {".htaccess"},
       {".nav.html"},
       ".htaccess: \\\n .nav.html\n\n.nav.html:\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeRule rule = ComposeMakeRule(c.targets, c.prerequisites);
    EXPECT_EQ(rule.Text, c.text);
    EXPECT_EQ(rule.Unheld, c.unheld);
  }
}

}  // namespace
