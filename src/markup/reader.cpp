#include "markup/xnode.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "markup/file_bytes.h"
#include "markup/markup_places.h"
#include "strings/chars.h"

namespace {

// Positions in the text: a loaded file may be larger than an int can count.
using Pos = std::size_t;

// What a character ends, looked up in a table: the reader asks it of nearly every character.
enum CharClass : unsigned char {
  Blank = 1,     // white space
  EndsName = 2,  // a tag name or an unquoted value: white space, ">" or the terminator
  EndsWord = 4,  // a word of content: white space, "<" or the terminator
  // An attribute name as meant: "=", or what a name should not hold (white space, ">" or
  // the terminator).
  EndsAttributeName = 8,
};

struct CharClasses {
  unsigned char Of[256] = {};
  constexpr CharClasses() {
    for (char c : {' ', '\t', '\n', '\r'})
      Of[static_cast<unsigned char>(c)] = Blank | EndsName | EndsWord | EndsAttributeName;
    Of[static_cast<unsigned char>('>')] = EndsName | EndsAttributeName;
    Of[static_cast<unsigned char>('<')] = EndsWord;
    Of[static_cast<unsigned char>('=')] = EndsAttributeName;
    Of[0] = EndsName | EndsWord | EndsAttributeName;
  }
};

constexpr CharClasses Classes;

inline bool Is(char c, CharClass kind) {
  return (Classes.Of[static_cast<unsigned char>(c)] & kind) != 0;
}

// A told name is cut short enough for a line, and never inside a UTF-8 character.
std::string CutName(const char* name, std::size_t length) {
  if (length <= MaxToldNameLength)
    return std::string(name, length);
  // The cut moves back over the bytes that continue a character, three at most, as many as a
  // UTF-8 character has.
  std::size_t cut = MaxToldNameLength;
  for (int back = 0; back != 3 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back)
    --cut;
  return std::string(name, cut) + "...";
}

// A node whose start tag has been read and whose content is being read.
struct OpenNode {
  XNode* Node;
  // Its index among the places, when they are kept.
  std::uint32_t Place;
  // The words met so far, joined, so that the node's text is built in one pass.
  std::string Words;
  // Whether the node held text before this read, so the first word needs a blank.
  bool HadText;
  // How many more characters its text can take.
  std::size_t Room;
};

// What ended a start tag.
enum class TagEnd { Content, Empty, Stopped };

// An attribute of the start tag being read, as where its name and value stand in the text: the
// node is made once its tag is read, every buffer at its size.
struct TagAttribute {
  Pos NameFrom;
  Pos NameTo;
  Pos ValueFrom;
  Pos ValueTo;
  bool Quoted;
  // Whether a quoted value holds a backslash, and so escapes to decode.
  bool Escaped;
};

// Reads one node and its subtree without recursion: the open nodes are kept on a stack of
// at most MaxNestingDepth, and levels below that are only counted while they are read past.
class MarkupReader {
 public:
  // `size` is where the bytes end, past the first NUL when a file holds one; 0 for a text,
  // which ends at its terminator.
  MarkupReader(const char* text, Pos start, ReadReport& report, MarkupPlaces* places,
               Pos size = 0)
      : Text(text), Start(start), End(start + std::char_traits<char>::length(text + start)),
        Size(std::max(size, End)), Report(report), Places(places) {}

  Pos Read(XNode& root);
  // Once read, tells in the places where the faults that the report tells most likely lie.
  void PlaceFaults();

 private:
  void FindFaultPlaces();

 private:
  const char* Text;
  Pos Start;
  // Where the text ends: its first NUL, terminator or not, as nothing is read past one.
  Pos End;
  // Where the bytes end: past End when a file holds a NUL byte, which is not white space.
  Pos Size;
  ReadReport& Report;
  std::vector<OpenNode> Open;
  // Levels of a too-deep subtree that are open while it is read past.
  int Dropped = 0;
  // Where the nodes begin, kept only when asked; and what tells where a fault lies, noted as
  // offsets while reading and told by line only when there is a fault to place.
  MarkupPlaces* Places;
  // Whether each closing tag's name is compared with the node it closes: only in a second
  // reading of a text found faulty, so that a reading costs no comparison a closing tag.
  bool CheckClosingTags = false;
  Pos StrayAt = 0;
  Pos StrayNameEnd = 0;
  XNode* StrayClosed = nullptr;
  std::uint32_t StrayClosedPlace = 0;
  Pos RootClosedAt = 0;
  XNode* Unclosed = nullptr;
  std::uint32_t UnclosedPlace = 0;
  // The start tag last read: where its name stands, and its attributes when it is kept.
  Pos TagNameFrom = 0;
  Pos TagNameTo = 0;
  // The first AttributeCount are the tag's; the vector only grows, so that a tag costs no
  // allocation.
  std::vector<TagAttribute> Attributes;
  std::size_t AttributeCount = 0;
  // A value's escapes are decoded here first, so that its own buffer is made at its size.
  std::unique_ptr<char[]> Decoded;
  std::size_t DecodedRoom = 0;

  TagEnd ReadStartTag(bool keep, Pos& pos);
  void NoteAttribute(const TagAttribute& attribute) {
    if (AttributeCount == Attributes.size())
      Attributes.resize(Attributes.size() * 2 + 16);
    Attributes[AttributeCount++] = attribute;
  }
  XNode* MakeNode();
  void FillRoot(XNode& root);
  XElement* MakeElement(const TagAttribute& attribute);
  int KeptCount(Pos from, Pos to);
  Pos Find(char c, Pos from) const { return Find(c, from, End); }
  Pos Find(char c, Pos from, Pos to) const;
  void SetText(Str& target, Pos from, Pos to);
  void Push(XNode* node, std::uint32_t place);
  std::uint32_t NotePlace(Pos pos) { return Places != nullptr ? KeepPlace(pos) : 0; }
  std::uint32_t KeepPlace(Pos pos);
  void EndPlace(std::uint32_t place);
  void NoteClosingTag(Pos tag, Pos close);
  void StopInStartTag(XNode* node, std::uint32_t place);
  TextPlace PlaceOf(Pos pos, const char* name, Pos length) const;
  void CloseInnermost();
  void AddWord(Pos from, Pos to);
  Pos StopEarly(Pos pos);
  Pos EndOfRoot(Pos pos);
  void NoNode();
  bool NoteSlip(ReadSlip slip, Pos pos);
  void NoteNameSlip(Pos tag, Pos nameEnd);
  void Fault(ReadProblem problem, Pos pos);
  void Cut(Pos pos);
  long long LineOf(Pos pos) const;
  long long ColumnOf(Pos pos) const;
};

Pos MarkupReader::Read(XNode& root) {
  Pos pos = Start;
  if (Text[pos] != '<' || IsWhiteSpace(Text[pos + 1])) {
    NoNode();
    return pos;
  }
  std::uint32_t rootPlace = NotePlace(pos);
  TagEnd end = ReadStartTag(true, pos);
  FillRoot(root);
  if (end == TagEnd::Stopped) {
    StopInStartTag(&root, rootPlace);
    return StopEarly(pos);
  }
  if (end == TagEnd::Empty) {
    EndPlace(rootPlace);
    return EndOfRoot(pos);
  }
  Push(&root, rootPlace);
  for (;;) {
    while (Is(Text[pos], Blank))
      ++pos;
    char c = Text[pos];
    if (c == '\0')
      return StopEarly(pos);
    if (c != '<') {
      NoteSlip(ReadSlip::TextBetweenTags, pos);
      Pos wordEnd = pos + 1;
      while (!Is(Text[wordEnd], EndsWord))
        ++wordEnd;
      AddWord(pos, wordEnd);
      pos = wordEnd;
      continue;
    }
    char next = Text[pos + 1];
    if (next == '/') {
      // The first "</" closes the innermost node, whatever name it carries.
      Pos close = Find('>', pos + 2);
      if (close == End)
        return StopEarly(close);
      if (CheckClosingTags)
        NoteClosingTag(pos, close);
      Pos tag = pos;
      pos = close + 1;
      CloseInnermost();
      if (Open.empty()) {
        RootClosedAt = tag;
        return EndOfRoot(pos);
      }
      continue;
    }
    if (IsWhiteSpace(next)) {
      // No node can begin here, so the "<" is read as a word of its own.
      NoteSlip(ReadSlip::TextBetweenTags, pos);
      AddWord(pos, pos + 1);
      ++pos;
      continue;
    }
    bool keep = Dropped == 0 && static_cast<int>(Open.size()) < MaxNestingDepth;
    if (!keep && Dropped == 0)
      Fault(ReadProblem::TooDeep, pos);
    std::uint32_t place = keep ? NotePlace(pos) : 0;
    end = ReadStartTag(keep, pos);
    XNode* child =
        keep ? Open.back().Node->SubNodes.AddMade([this] { return MakeNode(); }) : nullptr;
    if (end == TagEnd::Stopped) {
      StopInStartTag(child, place);
      return StopEarly(pos);
    }
    if (end == TagEnd::Content)
      Push(child, place);
    else if (child != nullptr)
      EndPlace(place);
  }
}

// Reads from the "<" at `pos` to just past the ">" or "/>" that ends the start tag, or to
// where the text stops inside it. Where the name stands is noted, and, when the tag is kept
// rather than read past (a subtree too deep), its attributes as read so far.
TagEnd MarkupReader::ReadStartTag(bool keep, Pos& pos) {
  AttributeCount = 0;
  char first = Text[pos + 1];
  Pos nameEnd = pos + 1;
  while (!Is(Text[nameEnd], EndsName))
    ++nameEnd;
  // A name's two slips stand in its first and its last character: one test for both keeps a
  // name as meant on the short path.
  if (first == '?' || first == '!' || Text[nameEnd - 1] == '/')
    NoteNameSlip(pos, nameEnd);
  TagNameFrom = pos + 1;
  TagNameTo = nameEnd;
  pos = nameEnd;
  for (;;) {
    while (Is(Text[pos], Blank))
      ++pos;
    char c = Text[pos];
    if (c == '>')
      break;
    if (c == '\0')
      return TagEnd::Stopped;
    if (c == '/' && Text[pos + 1] == '>') {
      pos += 2;
      return TagEnd::Empty;
    }
    // An attribute name runs to the "=", whatever it passes on the way. The scan stops first
    // at white space or ">", which a name is seldom meant to hold; only then does it search
    // on for the "=" and note the slip, so a name as meant costs one scan, as before.
    Pos nameStart = pos;
    while (!Is(Text[pos], EndsAttributeName))
      ++pos;
    if (Text[pos] != '=') {
      pos = Find('=', pos);
      if (pos == End)
        return TagEnd::Stopped;
      NoteSlip(ReadSlip::BlankInAttributeName, nameStart);
    }
    Pos nameEnd = pos;
    ++pos;
    if (Text[pos] == '"') {
      // A quote after a backslash never closes the value, even after a doubled backslash.
      Pos valueStart = pos + 1;
      Pos close = Find('"', valueStart);
      bool escaped = false;
      while (close != End && Text[close - 1] == '\\') {
        escaped = true;
        close = Find('"', close + 1);
      }
      if (keep) {
        escaped = escaped || Find('\\', valueStart, close) != close;
        NoteAttribute(TagAttribute{nameStart, nameEnd, valueStart, close, true, escaped});
      }
      pos = close;
      if (pos == End)
        return TagEnd::Stopped;
      ++pos;
    } else {
      Pos valueStart = pos;
      while (!Is(Text[pos], EndsName))
        ++pos;
      if (keep)
        NoteAttribute(TagAttribute{nameStart, nameEnd, valueStart, pos, false, false});
    }
  }
  ++pos;
  return TagEnd::Content;
}

// The first `c` from `from` on, before `to`; `to` when there is none.
Pos MarkupReader::Find(char c, Pos from, Pos to) const {
  const void* found = std::memchr(Text + from, c, to - from);
  return found ? static_cast<Pos>(static_cast<const char*>(found) - Text) : to;
}

// How many of the characters from `from` up to `to` a text keeps: all, or as many as the
// longest text a Str holds, the cut noted.
int MarkupReader::KeptCount(Pos from, Pos to) {
  Pos count = to - from;
  if (count > static_cast<Pos>(MaxTextLength)) {
    Cut(from);
    count = MaxTextLength;
  }
  return static_cast<int>(count);
}

// The characters from `from` up to `to`, cut to the longest text a Str holds.
void MarkupReader::SetText(Str& target, Pos from, Pos to) {
  target.FromFragment(Text + from, 0, KeptCount(from, to));
}

// A child node of the start tag just read, with its attributes. Its name is cut before any of
// them, as the tag reads.
XNode* MarkupReader::MakeNode() {
  int nameCount = KeptCount(TagNameFrom, TagNameTo);
  return new XNode(Text + TagNameFrom, nameCount, static_cast<int>(AttributeCount),
                   [this](int i) { return MakeElement(Attributes[i]); });
}

// The root takes the name of the start tag just read, and its attributes after any it holds.
void MarkupReader::FillRoot(XNode& root) {
  SetText(root.Name, TagNameFrom, TagNameTo);
  for (std::size_t i = 0; i != AttributeCount; ++i)
    root.Elements.AddMade([&] { return MakeElement(Attributes[i]); });
}

// An attribute as read, a quoted value with its escapes resolved. Only the decoded text need
// fit in a Str, so a value whose markup is longer is decoded in a buffer of its own before it
// is cut.
XElement* MarkupReader::MakeElement(const TagAttribute& attribute) {
  int nameCount = KeptCount(attribute.NameFrom, attribute.NameTo);
  const char* name = Text + attribute.NameFrom;
  Pos from = attribute.ValueFrom;
  Pos count = attribute.ValueTo - from;
  if (!attribute.Quoted) {
    int valueCount = KeptCount(from, attribute.ValueTo);
    return new XElement(name, nameCount, Text + from, valueCount);
  }
  if (count > static_cast<Pos>(MaxTextLength)) {
    std::unique_ptr<char[]> decoded(new char[count + 1]);
    std::copy(Text + from, Text + attribute.ValueTo, decoded.get());
    decoded[count] = '\0';
    ReplaceBackSlashValues(decoded.get());
    if (std::char_traits<char>::length(decoded.get()) > static_cast<Pos>(MaxTextLength)) {
      Cut(from);
      decoded[MaxTextLength] = '\0';
    }
    auto* element = new XElement(name, nameCount, "", 0);
    element->Value.ReplaceWith(decoded.release());
    return element;
  }
  if (!attribute.Escaped)
    return new XElement(name, nameCount, Text + from, static_cast<int>(count));
  if (count > DecodedRoom) {
    Decoded.reset(new char[count]);
    DecodedRoom = count;
  }
  std::size_t length = DecodeBackSlashes(Text + from, count, Decoded.get());
  return new XElement(name, nameCount, Decoded.get(), static_cast<int>(length));
}

void MarkupReader::Push(XNode* node, std::uint32_t place) {
  if (node == nullptr) {
    ++Dropped;
    return;
  }
  bool hadText = node->Text.Chars[0] != '\0';
  std::size_t used = static_cast<std::size_t>(node->Text.Length()) + (hadText ? 1 : 0);
  std::size_t room = used < static_cast<std::size_t>(MaxTextLength) ? MaxTextLength - used : 0;
  Open.push_back(OpenNode{node, place, std::string(), hadText, room});
}

void MarkupReader::CloseInnermost() {
  if (Dropped > 0) {
    --Dropped;
    return;
  }
  OpenNode& open = Open.back();
  if (!open.Words.empty())
    open.Node->Text += open.Words.c_str();
  EndPlace(open.Place);
  Open.pop_back();
}

void MarkupReader::AddWord(Pos from, Pos to) {
  if (Dropped > 0)
    return;
  OpenNode& open = Open.back();
  bool blank = open.HadText || !open.Words.empty();
  std::size_t needed = (blank ? 1 : 0) + (to - from);
  if (open.Words.size() + needed > open.Room) {
    // The node's text is cut where it would outgrow the longest text a Str holds.
    Cut(from);
    std::size_t fits = open.Room - open.Words.size();
    if (blank && fits > 0) {
      open.Words += ' ';
      --fits;
    }
    open.Words.append(Text + from, std::min(fits, to - from));
    return;
  }
  if (blank)
    open.Words += ' ';
  open.Words.append(Text + from, to - from);
}

// The text ended inside a node: keep every node read so far, with its words.
Pos MarkupReader::StopEarly(Pos pos) {
  Fault(ReadProblem::EndsEarly, pos);
  // A missing closing tag shows first where a later one closes a node of another name, so the
  // node that one closed is the likeliest to lack its own; else the innermost left open.
  if (Places != nullptr && Unclosed == nullptr) {
    if (StrayClosed != nullptr) {
      Unclosed = StrayClosed;
      UnclosedPlace = StrayClosedPlace;
    } else if (!Open.empty()) {
      Unclosed = Open.back().Node;
      UnclosedPlace = Open.back().Place;
    }
  }
  Dropped = 0;
  while (!Open.empty())
    CloseInnermost();
  return pos;
}

// The root node ended at `pos`: anything after it but white space is never read, a NUL byte
// of a file included.
Pos MarkupReader::EndOfRoot(Pos pos) {
  Pos next = pos;
  while (Is(Text[next], Blank))
    ++next;
  if (next != End || End != Size)
    NoteSlip(ReadSlip::MoreAfterRoot, next);
  return pos;
}

// No node begins at the start: say what stands there instead.
void MarkupReader::NoNode() {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(Text + Start);
  TextStart begins = TextStart::Text;
  if (Start == End)
    begins = TextStart::Empty;
  else if ((at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF) || (at[0] == 0xFF && at[1] == 0xFE) ||
           (at[0] == 0xFE && at[1] == 0xFF))
    begins = TextStart::ByteOrderMark;
  else if (IsWhiteSpace(Text[Start]))
    begins = TextStart::WhiteSpace;
  else if (Text[Start] == '<')
    begins = TextStart::LessThanAndWhiteSpace;
  NoteSlip(ReadSlip::NoNode, Start);
  Report.Begins = begins;
}

// Only the first slip is told; true when this one is it.
bool MarkupReader::NoteSlip(ReadSlip slip, Pos pos) {
  if (Report.Slip != ReadSlip::None)
    return false;
  Report.Slip = slip;
  Report.SlipOffset = static_cast<long long>(pos);
  Report.SlipLine = LineOf(pos);
  Report.SlipColumn = ColumnOf(pos);
  return true;
}

// Only one problem is told: where the text ended early, if it did, else the first.
void MarkupReader::Fault(ReadProblem problem, Pos pos) {
  if (Report.Problem != ReadProblem::None && problem != ReadProblem::EndsEarly)
    return;
  Report.Problem = problem;
  Report.Offset = static_cast<long long>(pos);
  Report.Line = LineOf(pos);
  Report.Column = ColumnOf(pos);
}

// The name of the tag at `tag` begins with "?" or "!", as a declaration or a comment would
// elsewhere, or ends in a "/" that was meant to end the node, as in "<a/>". Of the two, the
// mark comes first. A name of a "/" alone is a closing tag where a node should begin, another
// slip. The name is told without its "/", cut short enough for a line, and never inside a
// UTF-8 character.
void MarkupReader::NoteNameSlip(Pos tag, Pos nameEnd) {
  char first = Text[tag + 1];
  if (first == '?' || first == '!') {
    if (NoteSlip(ReadSlip::MarkedName, tag))
      Report.Mark = first;
    return;
  }
  Pos from = tag + 1;
  Pos to = nameEnd - 1;
  if (to == from || !NoteSlip(ReadSlip::NameEndsInSlash, tag))
    return;
  Report.Name = CutName(Text + from, to - from);
}

// Only the first text cut is told.
void MarkupReader::Cut(Pos pos) {
  if (Report.Cut)
    return;
  Report.Cut = true;
  Report.CutOffset = static_cast<long long>(pos);
  Report.CutLine = LineOf(pos);
  Report.CutColumn = ColumnOf(pos);
}

long long MarkupReader::LineOf(Pos pos) const {
  return 1 + std::count(Text + Start, Text + pos, '\n');
}

long long MarkupReader::ColumnOf(Pos pos) const {
  Pos lineStart = pos;
  while (lineStart > Start && Text[lineStart - 1] != '\n')
    --lineStart;
  return static_cast<long long>(pos - lineStart) + 1;
}

// The node beginning at `pos` is read into the tree, and the places are kept: its place is
// noted.
std::uint32_t MarkupReader::KeepPlace(Pos pos) {
  Pos offset = pos - Start;
  std::uint32_t kept = offset < NoOffset ? static_cast<std::uint32_t>(offset) : NoOffset;
  return static_cast<std::uint32_t>(Places->Nodes.Add(NodePlace{kept, 0}));
}

// The subtree of the node at `place` is read whole: what follows it is its next sibling.
void MarkupReader::EndPlace(std::uint32_t place) {
  if (Places != nullptr)
    Places->Nodes[place].End = static_cast<std::uint32_t>(Places->Nodes.Count());
}

// The closing tag from `tag` to the ">" at `close` closes the innermost node: the first that
// names another node is noted. Blanks before its ">" are not part of the name it gives.
void MarkupReader::NoteClosingTag(Pos tag, Pos close) {
  if (StrayClosed != nullptr || Dropped > 0)
    return;
  Pos nameEnd = close;
  while (nameEnd > tag + 2 && IsWhiteSpace(Text[nameEnd - 1]))
    --nameEnd;
  const Str& name = Open.back().Node->Name;
  Pos length = nameEnd - (tag + 2);
  if (static_cast<Pos>(name.Length()) == length && std::memcmp(name.Chars, Text + tag + 2, length) == 0)
    return;
  StrayAt = tag;
  StrayNameEnd = nameEnd;
  StrayClosed = Open.back().Node;
  StrayClosedPlace = Open.back().Place;
}

// Reading stopped inside the start tag of `node`, at `place`: that tag is what never ends.
void MarkupReader::StopInStartTag(XNode* node, std::uint32_t place) {
  if (Places == nullptr || node == nullptr)
    return;
  EndPlace(place);
  Unclosed = node;
  UnclosedPlace = place;
  Places->UnclosedInStartTag = true;
}

TextPlace MarkupReader::PlaceOf(Pos pos, const char* name, Pos length) const {
  TextPlace place;
  place.Known = true;
  place.Line = LineOf(pos);
  place.Column = ColumnOf(pos);
  place.Name = CutName(name, length);
  return place;
}

void MarkupReader::PlaceFaults() {
  if (Places == nullptr)
    return;
  Places->Size = static_cast<std::uint64_t>(Size - Start);
  if (Report.Problem != ReadProblem::EndsEarly && Report.Slip != ReadSlip::MoreAfterRoot)
    return;
  // The closing tags are compared with the nodes they close in a second reading, into a tree
  // of its own: a faulty text is rare, and the reading of every other text stays as quick.
  ReadReport report;
  MarkupPlaces places;
  MarkupReader again(Text, Start, report, &places, Size);
  again.CheckClosingTags = true;
  XNode scratch;
  again.Read(scratch);
  again.FindFaultPlaces();
  Places->Unclosed = places.Unclosed;
  Places->UnclosedInStartTag = places.UnclosedInStartTag;
  Places->Stray = places.Stray;
  Places->StrayCloses = places.StrayCloses;
  Places->RootClose = places.RootClose;
}

void MarkupReader::FindFaultPlaces() {
  bool endsEarly = Report.Problem == ReadProblem::EndsEarly;
  bool moreAfterRoot = Report.Slip == ReadSlip::MoreAfterRoot;
  if (!endsEarly && !moreAfterRoot)
    return;
  auto nodePlace = [this](XNode* node, std::uint32_t place) {
    std::uint32_t offset = Places->Nodes[place].Offset;
    if (offset == NoOffset)
      return TextPlace();
    return PlaceOf(Start + offset, node->Name.Chars, static_cast<Pos>(node->Name.Length()));
  };
  if (endsEarly && Unclosed != nullptr)
    Places->Unclosed = nodePlace(Unclosed, UnclosedPlace);
  if (StrayClosed != nullptr) {
    Places->Stray = PlaceOf(StrayAt, Text + StrayAt + 2, StrayNameEnd - (StrayAt + 2));
    Places->StrayCloses = nodePlace(StrayClosed, StrayClosedPlace);
  }
  if (moreAfterRoot && RootClosedAt > Start) {
    Pos close = Find('>', RootClosedAt + 2);
    Places->RootClose = PlaceOf(RootClosedAt, Text + RootClosedAt + 2, close - (RootClosedAt + 2));
  }
}

}  // namespace

int XNode::LoadFromText(const char* text, int start) {
  ReadReport ignored;
  return LoadFromText(text, start, ignored);
}

int XNode::LoadFromText(const char* text, int start, ReadReport& report) {
  return LoadFromText(text, start, report, nullptr);
}

int XNode::LoadFromText(const char* text, int start, ReadReport& report, MarkupPlaces* places) {
  report = ReadReport();
  if (places != nullptr)
    *places = MarkupPlaces();
  MarkupReader reader(text, static_cast<Pos>(start), report, places);
  // A text handed in by its callers is shorter than an int can count; should it not be,
  // the end is told as the largest index an int holds.
  Pos end = reader.Read(*this);
  reader.PlaceFaults();
  return end > static_cast<Pos>(INT_MAX) ? INT_MAX : static_cast<int>(end);
}

bool XNode::LoadFromFile(const char* path) {
  ReadReport ignored;
  return LoadFromFile(path, ignored);
}

bool XNode::LoadFromFile(const char* path, ReadReport& report) {
  return LoadFromFile(path, report, nullptr);
}

bool XNode::LoadFromFile(const char* path, ReadReport& report, MarkupPlaces* places) {
  FileBytes file;
  if (!ReadFileBytes(path, file)) {
    report = ReadReport();
    if (places != nullptr)
      *places = MarkupPlaces();
    return false;
  }
  LoadFromBytes(file.Bytes.get(), file.Size, report, places);
  return true;
}

void XNode::LoadFromBytes(const char* bytes, std::size_t size, ReadReport& report,
                          MarkupPlaces* places) {
  report = ReadReport();
  if (places != nullptr)
    *places = MarkupPlaces();
  MarkupReader reader(bytes, 0, report, places, size);
  reader.Read(*this);
  reader.PlaceFaults();
  if (report.Problem == ReadProblem::EndsEarly && static_cast<unsigned long long>(report.Offset) < size)
    report.Problem = ReadProblem::NulByte;
  if (report.Begins == TextStart::Empty && size > 0)
    report.Begins = TextStart::NulByte;
}
