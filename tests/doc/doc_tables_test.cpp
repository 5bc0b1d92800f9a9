/*
 * Tests the Markdown and man(7) readers on small inline texts, then uses the same readers to hold
 * the real README.md, the two manual pages and the --help text to one another. The reader tests
 * are table-driven: ReadmeTable or ManTaggedList parses a case's text, and ExpectTable checks the
 * error and the rows together. The later tests load the documents with ReadSourceFile, read a
 * README table and its manual counterpart into a DocTable each, and report each sentence from
 * Differences as a failure of its own. The tests share no state, so their order does not matter.
 */
#include "doc/doc_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Pairs have the equality that DocRow does not declare, so EXPECT_EQ can compare whole tables.
// Order and duplicates are kept, which makes both part of what a case checks.
Rows AsPairs(const DocTable& table) {
  Rows rows;
  for (const DocRow& row : table.Rows)
    rows.emplace_back(row.Key, row.Meaning);
  return rows;
}

struct TableCase {
  const char* name;
  const char* text;
  const char* title;
  // Compared even when `error` is set, so the `{}` of a failing case also demands that no rows
  // come back with the error.
  Rows rows;
  // A part of the error, or "" when the table reads.
  const char* error;
};

void ExpectTable(const DocTable& table, const TableCase& c) {
  if (*c.error == '\0') {
    EXPECT_EQ(table.Error, "");
  } else {
    // An empty Error fails here as well, since a non-empty part is never found in it.
    EXPECT_NE(table.Error.find(c.error), std::string::npos) << table.Error;
  }
  EXPECT_EQ(AsPairs(table), c.rows);
}

// In the first case one row yields two keys with one meaning, lacks its closing bar and has
// doubled blanks inside a code span; the reader has to accept the first two and collapse the
// third. The failing cases show that one bad row makes the whole table an error instead of being
// skipped.
TEST(DocTables, ReadsTheReadmesTables) {
  const TableCase cases[] = {
      {"each code span is a key with the cell's meaning",
       "## Messages\n\nIntro.\n\n| message | meaning |\n|---|---|\n"
       "| `A 'x'`, `B` | the `more` is\n| `C:  two  blanks` | plain |\n\nAfter.\n",
       "Messages",
       {{"A 'x'", "the more is"}, {"B", "the more is"}, {"C: two blanks", "plain"}},
       ""},
      {"the first table under the heading, at any level",
       "# Other\n| `no` | no |\n### page.xml\n| entry | does |\n|---|---|\n| `<a b=\"c\" />` | "
       "d |\n\n| `later` | table |\n",
       "page.xml",
       {{"<a b=\"c\" />", "d"}},
       ""},
      {"a bar inside a code span stays in the cell",
       "## T\n| k | m |\n|---|---|\n| `a|b` | c |\n",
       "T",
       {{"a|b", "c"}},
       ""},
      {"CR LF line ends", "## T\r\n| k | m |\r\n|---|---|\r\n| `a` | b |\r\n", "T", {{"a", "b"}},
       ""},
      {"no such heading", "## T\n| k | m |\n|---|---|\n| `a` | b |\n", "U", {}, "no heading"},
      {"a heading names the whole title", "## Two words\n| k | m |\n|---|---|\n| `a` | b |\n",
       "Two", {}, "no heading"},
      {"no table before the next heading", "## T\ntext\n## U\n| k | m |\n|---|---|\n", "T", {},
       "no table"},
      {"prose beside the code spans", "## T\n| k | m |\n|---|---|\n| `a` (or `b`) | c |\n", "T",
       {}, "not two cells"},
      {"a key cell without code", "## T\n| k | m |\n|---|---|\n| a | c |\n", "T", {},
       "not two cells"},
      {"three cells", "## T\n| k | m | n |\n|---|---|---|\n| `a` | c | d |\n", "T", {},
       "not two cells"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTable(ReadmeTable(c.text, c.title), c);
  }
}

TEST(DocTables, ReadsTheManualPagesTaggedLists) {
  const TableCase cases[] = {
      {"tags, further tags and their paragraphs",
       ".TH X 1\n.SH DIAGNOSTICS\nIntro text.\n.TP\n\\fBA \\(aq\\fIx\\fB\\(aq\\fR\n.TQ\n.B \"B  b\"\n"
       "the \\fBmore\\fR is\nread\n.TP\n.BR C ,\nplain\n.PP\nAfter the list.\n.SH NEXT\n.TP\nD\nd\n",
       "DIAGNOSTICS",
       {{"A 'x'", "the more is read"}, {"B b", "the more is read"}, {"C,", "plain"}},
       ""},
      {"a subsection, its title quoted or not",
       ".SS \"Entries in page.xml\"\n.TP\n\\fB<a b=\"c\" />\\fR\nd\n.SS Other\n.TP\ne\nf\n",
       "Entries in page.xml",
       {{"<a b=\"c\" />", "d"}},
       ""},
      {"comments are passed over", ".SH T\n.\\\" .TP\n.TP\na\n.\\\" not this\nb\n", "T",
       {{"a", "b"}},
       ""},
      {"another request ends the paragraph", ".SH T\n.TP\na\nb\n.RS\nc\n.RE\n", "T",
       {{"a", "b"}},
       ""},
      {"the list runs to the end of the page", ".SH T\n.TP\na\nb\n.TP\nc\nd", "T",
       {{"a", "b"}, {"c", "d"}},
       ""},
      {"no such heading", ".SH T\n.TP\na\nb\n", "U", {}, "no heading"},
      {"a tag without a paragraph", ".SH T\n.TP\na\n.TP\nb\nc\n", "T", {}, "no paragraph: a"},
      {"a further tag without a first one", ".SH T\n.TQ\na\nb\n", "T", {}, ".TQ without"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTable(ManTaggedList(c.text, c.title), c);
  }
}

TEST(DocTables, ReadsAManualPageSectionAsText) {
  // Arguments of a macro that alternates fonts join without a blank, while lines join with one:
  // ".RB [ \-C" gives "[-C" and ".IR DIR ]" gives "DIR]", hence "[-C DIR]". The .br and the
  // comment line add nothing.
  const std::string page =
      ".TH X 1\n.SH SYNOPSIS\n.B prog\n.RB [ \\-C\n.IR DIR ]\n.br\n.\\\" a comment\nmore  text\n"
      ".SH NEXT\nnot this\n";
  EXPECT_EQ(ManSectionText(page, "SYNOPSIS"), "prog [-C DIR] more text");
  EXPECT_EQ(ManSectionText(page, "NEXT"), "not this");
  EXPECT_EQ(ManSectionText(page, "OTHER"), "");
}

// Escapes outside the known few, and a lone backslash at the end, must come through unchanged. A
// comment is cut from its \" onwards, and the blank before it stays.
TEST(DocTables, SpellsOutTheManualPagesEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\fBbold\\fR and \\fIitalic\\fP", "bold and italic"},
      {"\\f(CWcode\\f[R] \\f[CB]x", "code x"},
      {"\\(aqx\\(aq \\(dqy\\(dq", "'x' \"y\""},
      {"a\\en \\e\\e \\-w \\&.x a\\ b", "a\\n \\\\ -w .x a b"},
      {"text \\\" a comment", "text "},
      {"\\(bu \\*R", "\\(bu \\*R"},
      {"ends in \\", "ends in \\"},
  };
  for (const auto& [roff, text] : cases) {
    SCOPED_TRACE(roff);
    EXPECT_EQ(ManPlainText(roff), text);
  }
}

// Rows are matched by key, so their order is free. A key listed twice gets a sentence even though
// both copies agree with the manual page.
TEST(DocTables, TellsWhereTheTablesDiffer) {
  struct Case {
    const char* name;
    Rows readme;
    Rows manual;
    std::vector<std::string> differences;
  };
  const Case cases[] = {
      {"the same rows, in any order", {{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}, {}},
      {"a key only in the README",
       {{"a", "1"}, {"b", "2"}},
       {{"a", "1"}},
       {"'b' is in the README but not in the manual page"}},
      {"a key only in the manual page",
       {{"a", "1"}},
       {{"a", "1"}, {"c", "3"}},
       {"'c' is in the manual page but not in the README"}},
      {"meanings that differ",
       {{"a", "1"}},
       {{"a", "one"}},
       {"'a' means \"1\" in the README but \"one\" in the manual page"}},
      {"a key listed twice",
       {{"a", "1"}, {"a", "1"}},
       {{"a", "1"}},
       {"'a' is listed twice in the README"}},
      {"nothing in either", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocTable readme;
    DocTable manual;
    for (const auto& [key, meaning] : c.readme)
      readme.Rows.push_back(DocRow{key, meaning});
    for (const auto& [key, meaning] : c.manual)
      manual.Rows.push_back(DocRow{key, meaning});
    // The whole list is compared, so a surplus sentence fails the case just as a missing one does.
    EXPECT_EQ(Differences(readme, manual), c.differences);
  }
}

// Returns an empty string when the file cannot be opened, which is why callers assert on emptiness
// before they parse. Binary mode hands over the bytes as stored, including any CR.
std::string ReadSourceFile(const std::string& name) {
  std::ifstream file(std::string(PAGEBUILDER_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The tables that README.md and doc/pagebuilder.1 both hold must say the same, row by row.
TEST(DocTables, ReadmeAndManualPageAgree) {
  const std::string readme = ReadSourceFile("README.md");
  const std::string manual = ReadSourceFile("doc/pagebuilder.1");
  // Stops here on an unreadable file; otherwise each table below would report a missing heading
  // and hide the real cause.
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  // README heading first, manual page heading second. When a heading is renamed in either
  // document, its pair here has to follow, or the reader reports that there is no such heading.
  const std::pair<const char*, const char*> tables[] = {
      {"page.xml", "Entries in page.xml"},
      {"template.xml", "Directives in template.xml"},
      {"Console messages", "DIAGNOSTICS"},
      {"Options", "OPTIONS"},
      {"Exit status", "EXIT STATUS"},
      {"Common mistakes", "Common mistakes"},
  };
  for (const auto& [readmeTitle, manualTitle] : tables) {
    SCOPED_TRACE(readmeTitle);
    DocTable inReadme = ReadmeTable(readme, readmeTitle);
    DocTable inManual = ManTaggedList(manual, manualTitle);
    EXPECT_EQ(inReadme.Error, "");
    EXPECT_EQ(inManual.Error, "");
    // Two empty tables count as equal, so without this check a pair with no rows would pass. The
    // manual side needs no such check: once the README has rows, an empty manual list shows up as
    // differences.
    EXPECT_FALSE(inReadme.Rows.empty());
    for (const std::string& difference : Differences(inReadme, inManual))
      ADD_FAILURE() << difference;
  }
}

// groff reads a manual page as ASCII: any other byte is told as an invalid character, and shown
// as nothing or as garbage. Checked here too, where groff is not installed.
TEST(DocTables, ManualPageIsAscii) {
  const std::string manual = ReadSourceFile("doc/pagebuilder.1");
  ASSERT_FALSE(manual.empty());
  long long line = 1;
  // The byte has to be unsigned: where plain char is signed, values from 0x80 up would turn
  // negative and slip past the first comparison. A two-byte UTF-8 character such as 0xC3 0xA9 is
  // reported twice, as 195 and 169, and the loop goes on to find further ones.
  for (unsigned char c : manual) {
    if (c == '\n')
      ++line;
    else if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\r'))
      ADD_FAILURE() << "doc/pagebuilder.1:" << line << ": byte " << static_cast<int>(c);
  }
}

// The options that --help lists are the README's, each of them in the manual page's synopsis.
TEST(DocTables, HelpListsTheDocumentedOptions) {
  const std::string readme = ReadSourceFile("README.md");
  const std::string manual = ReadSourceFile("doc/pagebuilder.1");
  std::set<std::string> documented;
  for (const DocRow& row : ReadmeTable(readme, "Options").Rows)
    documented.insert(row.Key);
  std::set<std::string> helped;
  for (const OptionHelp& option : OptionList()) {
    std::string forms = option.Forms;
    // Splits the forms at ", ". For "-h, --help" the first pass inserts "-h" and sets start to 4;
    // the second finds no separator, takes end as 10 and inserts "--help"; start becomes 12, past
    // the size, and the loop ends.
    for (std::size_t start = 0, end; start <= forms.size(); start = end + 2) {
      end = forms.find(", ", start);
      if (end == std::string::npos)
        end = forms.size();
      helped.insert(forms.substr(start, end - start));
    }
    EXPECT_NE(UsageText().find(option.Meaning), std::string::npos) << option.Forms;
  }
  // The table's Error is not looked at here; a table that could not be read shows up as this empty
  // set.
  EXPECT_FALSE(documented.empty());
  EXPECT_EQ(helped, documented);
  // The synopsis names each option by its first form.
  const std::string synopsis = ManSectionText(manual, "SYNOPSIS");
  for (const OptionHelp& option : OptionList()) {
    std::string forms = option.Forms;
    // Cuts at the first blank, "=" or comma, so "-C DIR" is looked up as "-C". With none of them
    // present, find_first_of returns npos and the whole form is kept.
    std::string first = forms.substr(0, forms.find_first_of(" =,"));
    EXPECT_NE(synopsis.find(first), std::string::npos) << first << " in: " << synopsis;
  }
}

// pagebuilder-serve's own manual page says what the README's section on it says, and its
// --help lists the options documented there, each in the synopsis.
TEST(DocTables, TheServersReadmeSectionManualPageAndHelpAgree) {
  const std::string readme = ReadSourceFile("README.md");
  const std::string manual = ReadSourceFile("doc/pagebuilder-serve.1");
  ASSERT_FALSE(manual.empty());
  // One README documents both programs, so these headings carry the program's name. ReadmeTable
  // matches whole titles, which keeps "Options" and "Options of pagebuilder-serve" apart.
  const std::pair<const char*, const char*> tables[] = {
      {"Options of pagebuilder-serve", "OPTIONS"},
      {"Messages of pagebuilder-serve", "DIAGNOSTICS"},
      {"Exit status of pagebuilder-serve", "EXIT STATUS"},
  };
  for (const auto& [readmeTitle, manualTitle] : tables) {
    SCOPED_TRACE(readmeTitle);
    DocTable inReadme = ReadmeTable(readme, readmeTitle);
    DocTable inManual = ManTaggedList(manual, manualTitle);
    EXPECT_EQ(inReadme.Error, "");
    EXPECT_EQ(inManual.Error, "");
    EXPECT_FALSE(inReadme.Rows.empty());
    for (const std::string& difference : Differences(inReadme, inManual))
      ADD_FAILURE() << difference;
  }
  std::set<std::string> documented;
  for (const DocRow& row : ReadmeTable(readme, "Options of pagebuilder-serve").Rows)
    documented.insert(row.Key);
  std::set<std::string> helped;
  const std::string usage = UsageText(Program::Server);
  const std::string synopsis = ManSectionText(manual, "SYNOPSIS");
  // The forms are split as in the test above, but every call names Program::Server, so that the
  // server's list is compared with the server's usage text.
  for (const OptionHelp& option : OptionList(Program::Server)) {
    std::string forms = option.Forms;
    for (std::size_t start = 0, end; start <= forms.size(); start = end + 2) {
      end = forms.find(", ", start);
      if (end == std::string::npos)
        end = forms.size();
      helped.insert(forms.substr(start, end - start));
    }
    EXPECT_NE(usage.find(option.Meaning), std::string::npos) << option.Forms;
    std::string first = forms.substr(0, forms.find_first_of(" =,"));
    EXPECT_NE(synopsis.find(first), std::string::npos) << first << " in: " << synopsis;
  }
  // Needs no check for an empty set, because the loop over the tables already expects rows in this
  // same options table.
  EXPECT_EQ(helped, documented);
  // The manual page is ASCII, as pagebuilder's is.
  for (unsigned char c : manual)
    ASSERT_LT(c, 0x80u);
}

}  // namespace
