#include "doc/doc_tables.h"

#include <cstddef>
#include <map>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // A checkout with CR LF line ends reads the same.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `text` with each run of white space made one blank, and none at either end.
std::string Squeezed(const std::string& text) {
  std::string result;
  bool blank = false;
  for (char c : text) {
    if (IsBlank(c)) {
      blank = !result.empty();
      continue;
    }
    if (blank)
      result += ' ';
    blank = false;
    result += c;
  }
  return result;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// --- Markdown ---

// The title of a heading line ("## Title"), or "" for any other line.
std::string HeadingTitle(const std::string& line) {
  std::size_t hashes = line.find_first_not_of('#');
  if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ')
    return "";
  return Squeezed(line.substr(hashes));
}

// The cells of a table row, split at each | outside a code span.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool inCode = false;
  for (char c : row) {
    if (c == '`')
      inCode = !inCode;
    if (c == '|' && !inCode) {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(cell);
  // The row begins and ends with |, which leaves an empty piece at each end.
  if (!cells.empty() && Squeezed(cells.front()).empty())
    cells.erase(cells.begin());
  if (!cells.empty() && Squeezed(cells.back()).empty())
    cells.pop_back();
  return cells;
}

bool IsSeparatorRow(const std::string& row) {
  return row.find_first_not_of("|-: ") == std::string::npos;
}

// The code spans of a key cell, or false when the cell holds anything else.
bool CodeSpans(const std::string& cell, std::vector<std::string>& spans) {
  std::size_t pos = 0;
  for (;;) {
    while (pos < cell.size() && IsBlank(cell[pos]))
      ++pos;
    if (pos == cell.size() || cell[pos] != '`')
      return false;
    std::size_t close = cell.find('`', pos + 1);
    if (close == std::string::npos)
      return false;
    spans.push_back(Squeezed(cell.substr(pos + 1, close - pos - 1)));
    pos = close + 1;
    while (pos < cell.size() && IsBlank(cell[pos]))
      ++pos;
    if (pos == cell.size())
      return true;
    if (cell[pos] != ',')
      return false;
    ++pos;
  }
}

std::string MarkdownPlainText(const std::string& cell) {
  std::string text;
  for (char c : cell)
    if (c != '`')
      text += c;
  return Squeezed(text);
}

// --- man(7) ---

// The arguments of a request line: words split at blanks, where a double-quoted argument
// may hold blanks and "" stands for a double quote.
std::vector<std::string> Arguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t pos = line.find_first_of(" \t");
  while (pos != std::string::npos && pos < line.size()) {
    while (pos < line.size() && IsBlank(line[pos]))
      ++pos;
    if (pos == line.size())
      break;
    std::string argument;
    if (line[pos] == '"') {
      for (++pos; pos < line.size(); ++pos) {
        if (line[pos] == '"') {
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            argument += '"';
            ++pos;
          } else {
            ++pos;
            break;
          }
        } else {
          argument += line[pos];
        }
      }
    } else {
      while (pos < line.size() && !IsBlank(line[pos]))
        argument += line[pos++];
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string RequestName(const std::string& line) {
  std::size_t end = line.find_first_of(" \t");
  return line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

// The text a line stands for, when it is text or a font macro; false for any other request.
bool LineText(const std::string& line, std::string& text) {
  if (line.empty() || (line[0] != '.' && line[0] != '\'')) {
    text = ManPlainText(line);
    return true;
  }
  std::string name = RequestName(line);
  std::vector<std::string> arguments = Arguments(line);
  std::string joined;
  if (name == "B" || name == "I") {
    for (const std::string& argument : arguments)
      joined += (joined.empty() ? "" : " ") + argument;
  } else if (name == "BR" || name == "RB" || name == "IR" || name == "RI" || name == "BI" ||
             name == "IB") {
    // The alternating fonts: the arguments run on without blanks between them.
    for (const std::string& argument : arguments)
      joined += argument;
  } else {
    return false;
  }
  text = ManPlainText(joined);
  return true;
}

// The request a line makes ("TP", "SH"), or "" for a line of text.
std::string RequestOf(const std::string& line) {
  bool request = !line.empty() && (line[0] == '.' || line[0] == '\'');
  return request ? RequestName(line) : "";
}

// The title of a heading line (.SH or .SS), as plain text.
std::string HeadingText(const std::string& line) {
  std::string heading;
  for (const std::string& argument : Arguments(line))
    heading += (heading.empty() ? "" : " ") + argument;
  return ManPlainText(heading);
}

bool IsComment(const std::string& line) {
  return StartsWith(line, ".\\\"") || StartsWith(line, "'\\\"");
}

}  // namespace

DocTable ReadmeTable(const std::string& text, const std::string& title) {
  DocTable table;
  std::vector<std::string> lines = Lines(text);
  std::size_t i = 0;
  while (i < lines.size() && HeadingTitle(lines[i]) != title)
    ++i;
  if (i == lines.size()) {
    table.Error = "no heading '" + title + "'";
    return table;
  }
  for (++i; i < lines.size() && !StartsWith(lines[i], "|"); ++i) {
    if (!HeadingTitle(lines[i]).empty())
      break;
  }
  if (i == lines.size() || !StartsWith(lines[i], "|")) {
    table.Error = "no table under the heading '" + title + "'";
    return table;
  }
  // The first row names the columns.
  for (++i; i < lines.size() && StartsWith(lines[i], "|"); ++i) {
    if (IsSeparatorRow(lines[i]))
      continue;
    std::vector<std::string> cells = Cells(lines[i]);
    std::vector<std::string> keys;
    if (cells.size() != 2 || !CodeSpans(cells[0], keys)) {
      table.Error = "a row that is not two cells, code spans and what they mean: " + lines[i];
      return table;
    }
    for (const std::string& key : keys)
      table.Rows.push_back(DocRow{key, MarkdownPlainText(cells[1])});
  }
  return table;
}

DocTable ManTaggedList(const std::string& text, const std::string& title) {
  DocTable table;
  bool inSection = false;
  bool found = false;
  // Where the next line goes: a tag, the paragraph under the tags, or nowhere.
  enum class Into { Nothing, Tag, Paragraph } into = Into::Nothing;
  std::vector<std::string> keys;
  std::string paragraph;
  auto finishItem = [&]() -> bool {
    if (!keys.empty() && Squeezed(paragraph).empty()) {
      table.Error = "a tag with no paragraph: " + keys.back();
      return false;
    }
    for (const std::string& key : keys)
      table.Rows.push_back(DocRow{key, Squeezed(paragraph)});
    keys.clear();
    paragraph.clear();
    into = Into::Nothing;
    return true;
  };
  for (const std::string& line : Lines(text)) {
    if (IsComment(line))
      continue;
    std::string name = RequestOf(line);
    if (name == "SH" || name == "SS") {
      if (inSection && !finishItem())
        return table;
      inSection = HeadingText(line) == title;
      found = found || inSection;
      continue;
    }
    if (!inSection)
      continue;
    if (name == "TP" || name == "TQ") {
      if (name == "TP" && !finishItem())
        return table;
      if (name == "TQ" && keys.empty()) {
        table.Error = ".TQ without a .TP before it";
        return table;
      }
      into = Into::Tag;
      continue;
    }
    std::string lineText;
    if (!LineText(line, lineText)) {
      // Any other request (.PP, .IP, .RS and the like) ends the tagged paragraph.
      if (!finishItem())
        return table;
      continue;
    }
    if (into == Into::Tag) {
      keys.push_back(Squeezed(lineText));
      into = Into::Paragraph;
    } else if (into == Into::Paragraph) {
      paragraph += " " + lineText;
    }
  }
  if (inSection && !finishItem())
    return table;
  if (!found)
    table.Error = "no heading '" + title + "'";
  return table;
}

std::string ManSectionText(const std::string& text, const std::string& title) {
  std::string section;
  bool inSection = false;
  for (const std::string& line : Lines(text)) {
    if (IsComment(line))
      continue;
    std::string name = RequestOf(line);
    if (name == "SH" || name == "SS") {
      inSection = HeadingText(line) == title;
      continue;
    }
    std::string lineText;
    if (inSection && LineText(line, lineText))
      section += (section.empty() ? "" : " ") + lineText;
  }
  return Squeezed(section);
}

std::string ManPlainText(const std::string& roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    char escape = roff[++i];
    if (escape == 'f') {
      // \fB, \f(CW or \f[CW]: a change of font, which plain text has not.
      if (i + 1 < roff.size() && roff[i + 1] == '(') {
        i += 3;
      } else if (i + 1 < roff.size() && roff[i + 1] == '[') {
        std::size_t close = roff.find(']', i);
        i = close == std::string::npos ? roff.size() : close;
      } else {
        i += 1;
      }
    } else if (escape == '(' && i + 2 < roff.size()) {
      std::string glyph = roff.substr(i + 1, 2);
      i += 2;
      if (glyph == "aq")
        text += '\'';
      else if (glyph == "dq")
        text += '"';
      else
        text += "\\(" + glyph;
    } else if (escape == 'e' || escape == '\\') {
      text += '\\';
    } else if (escape == '-') {
      text += '-';
    } else if (escape == '&') {
    } else if (escape == ' ') {
      text += ' ';
    } else if (escape == '"') {
      // A comment runs to the end of the line.
      break;
    } else {
      // Left as it is, so that a comparison shows it.
      text += '\\';
      text += escape;
    }
  }
  return text;
}

std::vector<std::string> Differences(const DocTable& readme, const DocTable& manual) {
  std::vector<std::string> differences;
  auto byKey = [&differences](const DocTable& table, const char* where) {
    std::map<std::string, std::string> meanings;
    for (const DocRow& row : table.Rows)
      if (!meanings.emplace(row.Key, row.Meaning).second)
        differences.push_back("'" + row.Key + "' is listed twice in the " + where);
    return meanings;
  };
  std::map<std::string, std::string> inReadme = byKey(readme, "README");
  std::map<std::string, std::string> inManual = byKey(manual, "manual page");
  for (const DocRow& row : readme.Rows) {
    auto other = inManual.find(row.Key);
    if (other == inManual.end())
      differences.push_back("'" + row.Key + "' is in the README but not in the manual page");
    else if (other->second != row.Meaning)
      differences.push_back("'" + row.Key + "' means \"" + row.Meaning + "\" in the README but \"" +
                            other->second + "\" in the manual page");
  }
  for (const DocRow& row : manual.Rows)
    if (inReadme.count(row.Key) == 0)
      differences.push_back("'" + row.Key + "' is in the manual page but not in the README");
  return differences;
}
