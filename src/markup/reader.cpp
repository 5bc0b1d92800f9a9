#include "markup/xnode.h"

#include <string>
#include <vector>

#include "markup/file_bytes.h"
#include "strings/chars.h"

namespace {

// A node whose start tag has been read and whose content is being read.
struct OpenNode {
  XNode* Node;
  // The words met so far, joined, so that the node's text is built in one pass.
  std::string Words;
  // Whether the node held text before this read, so the first word needs a blank.
  bool HadText;
};

// What ended a start tag.
enum class TagEnd { Content, Empty, Stopped };

// Reads one node and its subtree without recursion: the open nodes are kept on a stack of
// at most MaxNestingDepth, and levels below that are only counted while they are read past.
class MarkupReader {
 public:
  MarkupReader(const char* text, int start, ReadReport& report)
      : Text(text), Start(start), Report(report) {}

  int Read(XNode& root);

 private:
  const char* Text;
  int Start;
  ReadReport& Report;
  std::vector<OpenNode> Open;
  // Levels of a too-deep subtree that are open while it is read past.
  int Dropped = 0;

  TagEnd ReadStartTag(XNode* node, int& pos);
  void Push(XNode* node);
  void CloseInnermost();
  void AddWord(int from, int to);
  int StopEarly(int pos);
  void Fault(ReadProblem problem, int pos);
};

int MarkupReader::Read(XNode& root) {
  int pos = Start;
  if (Text[pos] != '<' || IsWhiteSpace(Text[pos + 1]))
    return pos;
  TagEnd end = ReadStartTag(&root, pos);
  if (end == TagEnd::Stopped)
    return StopEarly(pos);
  if (end == TagEnd::Empty)
    return pos;
  Push(&root);
  for (;;) {
    char c = Text[pos];
    if (c == '\0')
      return StopEarly(pos);
    if (IsWhiteSpace(c)) {
      ++pos;
      continue;
    }
    if (c != '<') {
      int wordEnd = pos;
      while (Text[wordEnd] != '\0' && Text[wordEnd] != '<' && !IsWhiteSpace(Text[wordEnd]))
        ++wordEnd;
      AddWord(pos, wordEnd);
      pos = wordEnd;
      continue;
    }
    char next = Text[pos + 1];
    if (next == '/') {
      // The first "</" closes the innermost node, whatever name it carries.
      int close = pos + 2;
      while (Text[close] != '>' && Text[close] != '\0')
        ++close;
      if (Text[close] == '\0')
        return StopEarly(close);
      pos = close + 1;
      CloseInnermost();
      if (Open.empty())
        return pos;
      continue;
    }
    if (IsWhiteSpace(next)) {
      // No node can begin here, so the "<" is read as a word of its own.
      AddWord(pos, pos + 1);
      ++pos;
      continue;
    }
    XNode* child = nullptr;
    if (Dropped == 0 && static_cast<int>(Open.size()) < MaxNestingDepth)
      child = Open.back().Node->AddSubNode();
    else if (Dropped == 0)
      Fault(ReadProblem::TooDeep, pos);
    end = ReadStartTag(child, pos);
    if (end == TagEnd::Stopped)
      return StopEarly(pos);
    if (end == TagEnd::Content)
      Push(child);
  }
}

// Reads from the "<" at `pos` to just past the ">" or "/>" that ends the start tag. The
// name and attributes go into `node`, or nowhere when it is null (a subtree read past).
TagEnd MarkupReader::ReadStartTag(XNode* node, int& pos) {
  int nameEnd = pos + 1;
  while (Text[nameEnd] != '\0' && Text[nameEnd] != '>' && !IsWhiteSpace(Text[nameEnd]))
    ++nameEnd;
  if (node)
    node->Name.FromFragment(Text, pos + 1, nameEnd - pos - 1);
  pos = nameEnd;
  while (Text[pos] != '>') {
    char c = Text[pos];
    if (c == '\0')
      return TagEnd::Stopped;
    if (IsWhiteSpace(c)) {
      ++pos;
      continue;
    }
    if (c == '/' && Text[pos + 1] == '>') {
      pos += 2;
      return TagEnd::Empty;
    }
    // An attribute name runs to the "=", whatever it passes on the way.
    int nameStart = pos;
    while (Text[pos] != '=' && Text[pos] != '\0')
      ++pos;
    if (Text[pos] == '\0')
      return TagEnd::Stopped;
    XElement* element = node ? node->AddElement() : nullptr;
    if (element)
      element->Name.FromFragment(Text, nameStart, pos - nameStart);
    ++pos;
    if (Text[pos] == '"') {
      // A quote after a backslash never closes the value, even after a doubled backslash.
      int valueStart = pos + 1;
      int close = valueStart;
      while (Text[close] != '\0' && !(Text[close] == '"' && Text[close - 1] != '\\'))
        ++close;
      if (element) {
        element->Value.FromFragment(Text, valueStart, close - valueStart);
        element->Value.RemoveBackSlashes();
      }
      pos = close;
      if (Text[pos] == '\0')
        return TagEnd::Stopped;
      ++pos;
    } else {
      int valueStart = pos;
      while (Text[pos] != '\0' && Text[pos] != '>' && !IsWhiteSpace(Text[pos]))
        ++pos;
      if (element)
        element->Value.FromFragment(Text, valueStart, pos - valueStart);
    }
  }
  ++pos;
  return TagEnd::Content;
}

void MarkupReader::Push(XNode* node) {
  if (node == nullptr) {
    ++Dropped;
    return;
  }
  Open.push_back(OpenNode{node, std::string(), node->Text != ""});
}

void MarkupReader::CloseInnermost() {
  if (Dropped > 0) {
    --Dropped;
    return;
  }
  OpenNode& open = Open.back();
  if (!open.Words.empty())
    open.Node->Text += open.Words.c_str();
  Open.pop_back();
}

void MarkupReader::AddWord(int from, int to) {
  if (Dropped > 0)
    return;
  OpenNode& open = Open.back();
  if (open.HadText || !open.Words.empty())
    open.Words += ' ';
  open.Words.append(Text + from, to - from);
}

// The text ended inside a node: keep every node read so far, with its words.
int MarkupReader::StopEarly(int pos) {
  Fault(ReadProblem::EndsEarly, pos);
  Dropped = 0;
  while (!Open.empty())
    CloseInnermost();
  return pos;
}

// Only one problem is told: where the text ended early, if it did, else the first.
void MarkupReader::Fault(ReadProblem problem, int pos) {
  if (Report.Problem != ReadProblem::None && problem != ReadProblem::EndsEarly)
    return;
  Report.Problem = problem;
  Report.Offset = pos;
  int line = 1;
  for (int i = Start; i < pos; ++i)
    if (Text[i] == '\n')
      ++line;
  Report.Line = line;
}

}  // namespace

int XNode::LoadFromText(const char* text, int start) {
  ReadReport ignored;
  return LoadFromText(text, start, ignored);
}

int XNode::LoadFromText(const char* text, int start, ReadReport& report) {
  report = ReadReport();
  MarkupReader reader(text, start, report);
  return reader.Read(*this);
}

bool XNode::LoadFromFile(const char* path) {
  ReadReport ignored;
  return LoadFromFile(path, ignored);
}

bool XNode::LoadFromFile(const char* path, ReadReport& report) {
  report = ReadReport();
  FileBytes file;
  if (!ReadFileBytes(path, file))
    return false;
  LoadFromText(file.Bytes.get(), 0, report);
  if (report.Problem == ReadProblem::EndsEarly && report.Offset < file.Size)
    report.Problem = ReadProblem::NulByte;
  return true;
}
