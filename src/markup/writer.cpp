// Writing a tree back as markup that the reader reads.
#include "markup/writer.h"

#include <fstream>
#include <ostream>

#include "markup/xnode.h"

namespace {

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
  Str quoted;
  quoted = value;
  quoted.InsertBackSlashes();
  quoted.AddThisBefore("\"");
  quoted += "\"";
  out << quoted.Raw();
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
