#pragma once

// The tables that the README and the manual page share (the entries, the directives and the
// console messages), read from each as plain text so that a test can compare them.

#include <string>
#include <vector>

// One row of such a table: what is written (a message, an entry or a directive) and what it
// means, both with the markup taken out and white space run together.
struct DocRow {
  std::string Key;
  std::string Meaning;
};

struct DocTable {
  std::vector<DocRow> Rows;
  // Why the table could not be read, when it could not.
  std::string Error;
};

// The first table under the heading `title` (of any level) of the Markdown `text`. A row's
// first cell is one or more code spans separated by commas, each a key of its own with the
// meaning of the second cell.
DocTable ReadmeTable(const std::string& text, const std::string& title);

// The tagged paragraphs (.TP, with .TQ for further tags) under the heading `title` (.SH or
// .SS) of the man(7) page `text`. Each tag is a key, with the paragraph as its meaning.
DocTable ManTaggedList(const std::string& text, const std::string& title);

// The plain text of the section (.SH or .SS) headed `title` of the man(7) page `text`: its
// text lines and font macros, joined by blanks; empty when there is no such section.
std::string ManSectionText(const std::string& text, const std::string& title);

// The man(7) text of a line, or of a font macro's arguments, as plain text: font changes
// dropped and the few escapes the manual page uses spelled out.
std::string ManPlainText(const std::string& roff);

// What tells the two tables apart, key by key, one sentence each; none when they agree.
std::vector<std::string> Differences(const DocTable& readme, const DocTable& manual);
