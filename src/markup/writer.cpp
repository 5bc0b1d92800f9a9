// Writing a tree back as markup that the reader reads.
#include "markup/writer.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>

#include "markup/xnode.h"
#include "strings/chars.h"

namespace {

// The pieces in which a value too long for a Str is escaped on its way to the stream: large
// enough that each write carries many characters, small beside such a value.
constexpr std::size_t EscapePieceSize = 64 * 1024;

void LineEnd(std::ostream& out) {
  out << '\n' << std::flush;
}

}  // namespace

void Tab(std::ostream& out, int count) {
  // In blocks, as deep trees are indented by hundreds of tabs a line.
  static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  const int block = static_cast<int>(sizeof tabs - 1);
  for (; count >= block; count -= block)
    out.write(tabs, block);
  if (count > 0)
    out.write(tabs, count);
}

void ProperOutput(std::ostream& out, const char* value) {
  // Escaping at most doubles a text, so up to this length the quoted form surely fits a Str;
  // past it the escapes are counted. A value whose quoted form a Str cannot hold (the reader
  // gives values of up to MaxTextLength characters) goes to the stream in pieces instead.
  const std::size_t surelyFits = (MaxTextLength - 2) / 2;
  std::size_t length = std::strlen(value);
  if (length > surelyFits && EscapedLength(value, length) > MaxTextLength - 2u) {
    out << '"';
    WriteEscaped(out, value, length, EscapePieceSize);
    out << '"';
    return;
  }
  Str quoted;
  quoted = value;
  quoted.InsertBackSlashes();
  quoted.AddThisBefore("\"");
  quoted += "\"";
  out << quoted.Raw();
}

void WriteEscaped(std::ostream& out, const char* value, std::size_t length,
                  std::size_t pieceSize) {
  if (pieceSize < 2)
    pieceSize = 2;  // a smaller piece would hold no escape, and the value would never end
  std::unique_ptr<char[]> piece(new char[pieceSize]);
  const char* end = value + length;
  while (value != end)
    out.write(piece.get(),
              static_cast<std::streamsize>(EscapeInto(piece.get(), pieceSize, value, end)));
}

XElement* XNode::AddElement(const char* name, int value) {
  Str text;
  text = value;
  return AddElement(name, text.Raw());
}

XElement* XNode::AddElement(const char* name, double value) {
  Str text;
  text = value;
  return AddElement(name, text.Raw());
}

void XNode::MakeRoot() {
  Name = "xml";
  Elements.DelAll();
  AddElement("version", "1.0");
  AddElement("standalone", "yes");
}

void XNode::TextOutput(std::ostream& out, int depth) {
  Tab(out, depth);
  out << "<" << Name;
  for (int i = 0; i != Elements.MemberCount; ++i) {
    out << " " << Elements[i].Name << "=";
    ProperOutput(out, Elements[i].Value);
  }
  bool hasSubNodes = SubNodes.MemberCount > 0;
  if (!hasSubNodes && Text == "") {
    out << " />";
    LineEnd(out);
    return;
  }
  out << ">";
  if (Text != "")
    out << " " << Text << " ";
  if (hasSubNodes) {
    LineEnd(out);
    for (int i = 0; i != SubNodes.MemberCount; ++i)
      SubNodes[i].TextOutput(out, depth + 1);
    Tab(out, depth);
  }
  out << "</" << Name << ">";
  LineEnd(out);
}

int XNode::SaveToFile(const char* path) {
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (!file)
    return 0;
  TextOutput(file, 0);
  file.close();
  return 1;
}
