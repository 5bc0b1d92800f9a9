#include "record/rebuild_record.h"

#include <cstring>
#include <utility>

namespace {

// The bytes a record begins with, and the version of its format, which changes with any
// change of what follows.
const char Head[] = "pagebuilder-record\n";
constexpr std::uint32_t FormatVersion = 1;

// Writes numbers little-endian and texts after their length.
class Writer {
 public:
  explicit Writer(std::string& out) : Out(out) {}
  void U8(std::uint8_t value) { Out += static_cast<char>(value); }
  void Flag(bool value) { U8(value ? 1 : 0); }
  void U32(std::uint32_t value) {
    char bytes[4];
    for (int i = 0; i != 4; ++i)
      bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    Out.append(bytes, 4);
  }
  void U64(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i != 8; ++i)
      bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    Out.append(bytes, 8);
  }
  void I64(std::int64_t value) { U64(static_cast<std::uint64_t>(value)); }
  void Count(std::size_t count) { U32(static_cast<std::uint32_t>(count)); }
  void Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Out += text;
  }
  void Digest(const ContentDigest& digest) {
    U64(digest.High);
    U64(digest.Low);
    U64(digest.Size);
  }
  void Look(const FileStatus& look) {
    Flag(look.Regular);
    Flag(look.Identified);
    U64(look.Device);
    U64(look.Inode);
    U64(look.Size);
    I64(look.ModifiedNs);
    I64(look.ChangedNs);
  }

 private:
  std::string& Out;
};

// Reads what Writer wrote; once anything is out of bounds, it reads nothing more and stays
// failed.
class Reader {
 public:
  Reader(const std::string& in, std::size_t at, std::size_t end) : In(in), End(end), At(at) {}
  bool Failed() const { return Fault; }
  bool AtEnd() const { return At == End; }
  std::uint8_t U8() {
    if (!Has(1))
      return 0;
    return static_cast<std::uint8_t>(In[At++]);
  }
  bool Flag() {
    std::uint8_t value = U8();
    if (value > 1)
      Fault = true;
    return value == 1;
  }
  std::uint32_t U32() {
    if (!Has(4))
      return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(In[At + static_cast<std::size_t>(i)]);
    At += 4;
    return value;
  }
  std::uint64_t U64() {
    if (!Has(8))
      return 0;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(In[At + static_cast<std::size_t>(i)]);
    At += 8;
    return value;
  }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  // A count of things that take at least `least` bytes each: no more than the bytes left hold.
  std::size_t Count(std::size_t least) {
    std::uint32_t count = U32();
    if (Fault || (least > 0 && count > (End - At) / least)) {
      Fault = true;
      return 0;
    }
    return count;
  }
  std::string Text() {
    std::uint32_t length = U32();
    if (!Has(length))
      return std::string();
    std::string text = In.substr(At, length);
    At += length;
    return text;
  }
  ContentDigest Digest() {
    ContentDigest digest;
    digest.High = U64();
    digest.Low = U64();
    digest.Size = U64();
    return digest;
  }
  FileStatus Look() {
    FileStatus look;
    look.Regular = Flag();
    look.Identified = Flag();
    look.Device = U64();
    look.Inode = U64();
    look.Size = U64();
    look.ModifiedNs = I64();
    look.ChangedNs = I64();
    return look;
  }
  void Fail() { Fault = true; }

 private:
  bool Has(std::size_t bytes) {
    if (Fault || End - At < bytes) {
      Fault = true;
      return false;
    }
    return true;
  }

  const std::string& In;
  std::size_t End;
  std::size_t At;
  bool Fault = false;
};

void WriteUnit(Writer& out, const UnitRecord& unit) {
  out.Digest(unit.Tree);
  out.Digest(unit.Place);
  out.Count(unit.Files.size());
  for (std::uint32_t file : unit.Files)
    out.U32(file);
  out.U32(unit.TemplateSet);
  out.Flag(unit.Dated);
  out.Text(unit.Date);
  out.Flag(unit.RestsOnTemplateFile);
  out.Flag(unit.RestsOnWalk);
  out.Digest(unit.Walk);
  out.Count(unit.Pages.size());
  for (const LeftPage& page : unit.Pages) {
    out.Text(page.Name);
    out.Look(page.Look);
    out.Flag(page.Racy);
    out.Digest(page.Content);
    out.U64(page.Listed);
  }
  out.U64(unit.Lines.RootOffset);
  out.Count(unit.Lines.Pieces.size());
  for (const ConsolePiece& piece : unit.Lines.Pieces) {
    out.U8(static_cast<std::uint8_t>(piece.What));
    out.Flag(piece.EndsLine);
    out.Flag(piece.Known);
    out.Flag(piece.Written);
    out.Text(piece.Text);
    out.Count(piece.Places.size());
    for (const PlaceMark& place : piece.Places) {
      out.U32(place.Rel);
      out.U64(place.Delta);
      out.U8(static_cast<std::uint8_t>(place.Form));
    }
  }
  out.Count(unit.Events.size());
  for (const UnitEvent& event : unit.Events) {
    out.U8(static_cast<std::uint8_t>(event.What));
    out.U32(event.Index);
  }
}

bool ReadUnit(Reader& in, const RebuildRecord& record, UnitRecord& unit) {
  unit.Tree = in.Digest();
  unit.Place = in.Digest();
  for (std::size_t count = in.Count(4); count-- > 0;) {
    std::uint32_t file = in.U32();
    if (file >= record.Files.size())
      return false;
    unit.Files.push_back(file);
  }
  unit.TemplateSet = in.U32();
  if (unit.TemplateSet >= record.TemplateSets.size())
    return false;
  unit.Dated = in.Flag();
  unit.Date = in.Text();
  unit.RestsOnTemplateFile = in.Flag();
  unit.RestsOnWalk = in.Flag();
  unit.Walk = in.Digest();
  for (std::size_t count = in.Count(4); count-- > 0 && !in.Failed();) {
    LeftPage page;
    page.Name = in.Text();
    page.Look = in.Look();
    page.Racy = in.Flag();
    page.Content = in.Digest();
    page.Listed = in.U64();
    unit.Pages.push_back(std::move(page));
  }
  unit.Lines.RootOffset = in.U64();
  for (std::size_t count = in.Count(8); count-- > 0 && !in.Failed();) {
    ConsolePiece piece;
    std::uint8_t what = in.U8();
    if (what > static_cast<std::uint8_t>(ConsolePiece::Kind::PageEnd))
      return false;
    piece.What = static_cast<ConsolePiece::Kind>(what);
    piece.EndsLine = in.Flag();
    piece.Known = in.Flag();
    piece.Written = in.Flag();
    piece.Text = in.Text();
    for (std::size_t places = in.Count(13); places-- > 0 && !in.Failed();) {
      PlaceMark place;
      place.Rel = in.U32();
      place.Delta = in.U64();
      std::uint8_t form = in.U8();
      if (form > static_cast<std::uint8_t>(PlaceForm::Within))
        return false;
      place.Form = static_cast<PlaceForm>(form);
      piece.Places.push_back(place);
    }
    // A page's line end is kept only once its page was written.
    if (piece.What == ConsolePiece::Kind::PageEnd && !(piece.Known && piece.Written))
      return false;
    unit.Lines.Pieces.push_back(std::move(piece));
  }
  for (std::size_t count = in.Count(5); count-- > 0 && !in.Failed();) {
    UnitEvent event;
    std::uint8_t what = in.U8();
    if (what > static_cast<std::uint8_t>(UnitEvent::Kind::PageFileFault))
      return false;
    event.What = static_cast<UnitEvent::Kind>(what);
    event.Index = in.U32();
    bool ofFiles = event.What == UnitEvent::Kind::Input || event.What == UnitEvent::Kind::MarkupRead;
    bool ofPages = event.What == UnitEvent::Kind::Page || event.What == UnitEvent::Kind::Written;
    if ((ofFiles && event.Index >= unit.Files.size()) || (ofPages && event.Index >= unit.Pages.size()))
      return false;
    unit.Events.push_back(std::move(event));
  }
  return !in.Failed();
}

}  // namespace

std::string RecordBytes(const RebuildRecord& record, const std::string& version) {
  std::string bytes(Head, sizeof Head - 1);
  // About what a usual unit takes, so that the text grows seldom.
  bytes.reserve(4096 + record.Units.size() * 320);
  Writer out(bytes);
  out.U32(FormatVersion);
  out.Text(version);
  out.Text(record.Settings);
  out.Count(record.Files.size());
  for (const RecordedFile& file : record.Files) {
    out.Text(file.Name);
    out.Flag(file.Found);
    out.Look(file.Look);
    out.Flag(file.Racy);
    out.Digest(file.Content);
  }
  out.Count(record.Templates.size());
  for (const RecordedTemplate& found : record.Templates) {
    out.Text(found.Name);
    out.Flag(found.Found);
    out.Digest(found.Tree);
  }
  out.Count(record.TemplateSets.size());
  for (const std::vector<std::uint32_t>& set : record.TemplateSets) {
    out.Count(set.size());
    for (std::uint32_t found : set)
      out.U32(found);
  }
  out.Flag(record.HasTemplateFile);
  out.U32(record.TemplateFile);
  out.Count(record.Outlines.size());
  for (const auto& [name, outline] : record.Outlines) {
    out.Text(name);
    out.U32(outline.File);
    out.Count(outline.Items.size());
    for (const OutlineItem& item : outline.Items) {
      out.Flag(item.More);
      out.Digest(item.Tree);
      out.U64(item.Start);
      out.U64(item.End);
      out.Text(item.Value);
    }
  }
  std::size_t takeable = 0;
  for (const auto& unit : record.Units)
    takeable += unit && unit->Takeable ? 1 : 0;
  out.Count(takeable);
  for (const auto& unit : record.Units)
    if (unit && unit->Takeable)
      WriteUnit(out, *unit);
  // The tail: how many bytes come before it, and their digest, so that a record cut short or
  // changed anywhere is no record.
  ContentDigest digest = DigestOf(bytes.data(), bytes.size());
  out.U64(bytes.size());
  out.Digest(digest);
  return bytes;
}

bool ReadRecordBytes(const std::string& bytes, const std::string& version, RebuildRecord& record) {
  record = RebuildRecord();
  constexpr std::size_t TailBytes = 8 + 24;
  const std::size_t headBytes = sizeof Head - 1;
  if (bytes.size() < headBytes + TailBytes || bytes.compare(0, headBytes, Head) != 0)
    return false;
  const std::size_t body = bytes.size() - TailBytes;
  {
    Reader tail(bytes, body, bytes.size());
    ContentDigest digest = DigestOf(bytes.data(), body);
    if (tail.U64() != body || !SameContent(tail.Digest(), digest) || tail.Failed())
      return false;
  }
  Reader in(bytes, headBytes, body);
  if (in.U32() != FormatVersion || in.Text() != version)
    return false;
  RebuildRecord read;
  read.Settings = in.Text();
  for (std::size_t count = in.Count(60); count-- > 0 && !in.Failed();) {
    RecordedFile file;
    file.Name = in.Text();
    file.Found = in.Flag();
    file.Look = in.Look();
    file.Racy = in.Flag();
    file.Content = in.Digest();
    read.Files.push_back(std::move(file));
  }
  for (std::size_t count = in.Count(29); count-- > 0 && !in.Failed();) {
    RecordedTemplate found;
    found.Name = in.Text();
    found.Found = in.Flag();
    found.Tree = in.Digest();
    read.Templates.push_back(std::move(found));
  }
  for (std::size_t count = in.Count(4); count-- > 0 && !in.Failed();) {
    std::vector<std::uint32_t> set;
    for (std::size_t found = in.Count(4); found-- > 0;) {
      std::uint32_t number = in.U32();
      if (number >= read.Templates.size())
        return false;
      set.push_back(number);
    }
    read.TemplateSets.push_back(std::move(set));
  }
  read.HasTemplateFile = in.Flag();
  read.TemplateFile = in.U32();
  if (read.HasTemplateFile && read.TemplateFile >= read.Files.size())
    return false;
  for (std::size_t count = in.Count(12); count-- > 0 && !in.Failed();) {
    std::string name = in.Text();
    Outline outline;
    outline.File = in.U32();
    if (outline.File >= read.Files.size())
      return false;
    for (std::size_t items = in.Count(45); items-- > 0 && !in.Failed();) {
      OutlineItem item;
      item.More = in.Flag();
      item.Tree = in.Digest();
      item.Start = in.U64();
      item.End = in.U64();
      item.Value = in.Text();
      if (item.End < item.Start)
        return false;
      outline.Items.push_back(std::move(item));
    }
    read.Outlines[name] = std::move(outline);
  }
  for (std::size_t count = in.Count(100); count-- > 0 && !in.Failed();) {
    auto unit = std::make_unique<UnitRecord>();
    if (!ReadUnit(in, read, *unit))
      return false;
    read.Units.push_back(std::move(unit));
  }
  if (in.Failed() || !in.AtEnd())
    return false;
  record = std::move(read);
  return true;
}
