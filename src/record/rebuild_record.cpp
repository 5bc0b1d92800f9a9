/*
 * Turns a RebuildRecord into one string of bytes and back. The bytes are a head, the format and
 * program versions, the tables of files, templates and template sets, the outlines, the units, and
 * a tail of fixed width with the length and digest of all before it. Writer and Reader mirror each
 * other field by field, with no tags between fields, so a change to the order on one side needs
 * the same on the other, and a new FormatVersion. Tables come before what refers to them by
 * number, which lets the reader check each such number as it meets it.
 */
#include "record/rebuild_record.h"

#include <cstring>
#include <utility>

namespace {

// The bytes a record begins with, and the version of its format, which changes with any
// change of what follows.
const char Head[] = "pagebuilder-record\n";
constexpr std::uint32_t FormatVersion = 1;

// Writes numbers seven bits a byte, least significant first, the high bit of each byte but the
// last set (a count of a few hundred takes two bytes); digests as their eight bytes a half,
// little-endian; texts after their length.
class Writer {
 public:
  explicit Writer(std::string& out) : Out(out) {}
  void U8(std::uint8_t value) { Out += static_cast<char>(value); }
  void Number(std::uint64_t value) {
    // Ten bytes are enough for the largest value: nine bytes carry 63 bits, and the tenth the last
    // one.
    char bytes[10];
    int count = 0;
    // 300 goes out as 0xAC 0x02: its low seven bits, 0x2C, with the high bit set, then 300 >> 7 =
    // 2. Zero skips the loop and still takes one byte.
    while (value >= 0x80) {
      bytes[count++] = static_cast<char>((value & 0x7F) | 0x80);
      value >>= 7;
    }
    bytes[count++] = static_cast<char>(value);
    Out.append(bytes, static_cast<std::size_t>(count));
  }
  // A time, which may come before 1970: its sign in the lowest bit.
  void Signed(std::int64_t value) {
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Keeps times near zero short whatever their sign: 0, -1, 1, -2 become 0, 1, 2, 3. The shift
    // is made on the unsigned copy, where losing the top bit is well defined.
    Number(value < 0 ? ~(bits << 1) : bits << 1);
  }
  void Fixed(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i != 8; ++i)
      bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    Out.append(bytes, 8);
  }
  void Text(const std::string& text) {
    Number(text.size());
    Out += text;
  }
  void Digest(const ContentDigest& digest) {
    Fixed(digest.High);
    Fixed(digest.Low);
    Number(digest.Size);
  }
  void Look(const FileStatus& look) {
    U8(static_cast<std::uint8_t>((look.Regular ? 1 : 0) | (look.Identified ? 2 : 0)));
    Number(look.Device);
    Number(look.Inode);
    Number(look.Size);
    Signed(look.ModifiedNs);
    Signed(look.ChangedNs);
  }

 private:
  std::string& Out;
};

// Reads what Writer wrote; once anything is out of bounds, it reads nothing more and stays
// failed.
class Reader {
 public:
  // Reads from `at` up to `end`, which may lie before the end of the string: the reader of the
  // body must not run into the tail. `at` may not be past `end`, as the bounds are tested by
  // subtracting one from the other. The string is held by reference and must outlive the reader.
  Reader(const std::string& in, std::size_t at, std::size_t end) : In(in), End(end), At(at) {}
  bool Failed() const { return Fault; }
  bool AtEnd() const { return At == End; }
  std::uint8_t U8() {
    if (!Has(1))
      return 0;
    return static_cast<std::uint8_t>(In[At++]);
  }
  // A byte of flags, none but those of `known` set.
  std::uint8_t Flags(std::uint8_t known) {
    std::uint8_t flags = U8();
    // A bit that no writer sets fails the whole read instead of being dropped.
    if ((flags & ~known) != 0)
      Fault = true;
    return flags;
  }
  std::uint64_t Number() {
    std::uint64_t value = 0;
    // Shifts run 0, 7, up to 63, so ten bytes at most are taken; a tenth that still has its high
    // bit set ends in the fault below.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t byte = U8();
      if (Fault)
        return 0;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0)
        return value;
    }
    Fault = true;
    return 0;
  }
  std::uint32_t Small() {
    std::uint64_t value = Number();
    // The number comes back cut to 32 bits even then, so a caller must test Failed before it
    // relies on the result.
    if (value > UINT32_MAX)
      Fault = true;
    return static_cast<std::uint32_t>(value);
  }
  std::int64_t Signed() {
    std::uint64_t bits = Number();
    // Undoes Writer::Signed: 3 has its low bit set, and ~(3 >> 1) = ~1 = -2; 4 gives 2.
    return static_cast<std::int64_t>((bits & 1) != 0 ? ~(bits >> 1) : bits >> 1);
  }
  std::uint64_t Fixed() {
    if (!Has(8))
      return 0;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(In[At + static_cast<std::size_t>(i)]);
    At += 8;
    return value;
  }
  // A count of things that take at least a byte each: no more than the bytes left hold.
  std::size_t Count() {
    std::uint64_t count = Number();
    // Keeps a wrong count from driving a loop, and the memory it fills, far past what the bytes
    // could hold: with 10 bytes left, a count of 11 fails. Zero is returned then, so the caller's
    // loop does not run at all.
    if (Fault || count > End - At) {
      Fault = true;
      return 0;
    }
    return static_cast<std::size_t>(count);
  }
  std::string Text() {
    std::uint64_t length = Number();
    if (Fault || !Has(length))
      return std::string();
    std::string text = In.substr(At, static_cast<std::size_t>(length));
    At += static_cast<std::size_t>(length);
    return text;
  }
  ContentDigest Digest() {
    ContentDigest digest;
    digest.High = Fixed();
    digest.Low = Fixed();
    digest.Size = Number();
    return digest;
  }
  FileStatus Look() {
    FileStatus look;
    std::uint8_t flags = Flags(3);
    look.Regular = (flags & 1) != 0;
    look.Identified = (flags & 2) != 0;
    look.Device = Number();
    look.Inode = Number();
    look.Size = Number();
    look.ModifiedNs = Signed();
    look.ChangedNs = Signed();
    return look;
  }

 private:
  bool Has(std::uint64_t bytes) {
    // Compares with what is left rather than adding to At, since a huge length read from the bytes
    // could make the sum wrap around and pass. Once Fault is set it stays set, so callers may read
    // many fields and test once at the end.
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

// The flags of a unit, and of a piece.
enum : std::uint8_t {
  UnitDated = 1,
  UnitRestsOnTemplateFile = 2,
  UnitRestsOnWalk = 4,
};
enum : std::uint8_t {
  PieceEndsLine = 8,
  PieceKnown = 16,
  PieceWritten = 32,
  // A mask, not a flag: the low three bits hold the ConsolePiece kind and the flags start at 8, so
  // a kind above 7 would run into them.
  PieceKind = 7,
};

// Leaves out what only matters while a build runs: Templates, EventNames, Takeable, Used and Kept.
// A unit read back has their defaults, and Takeable's default of true fits, since RecordBytes
// passes only takeable units here.
void WriteUnit(Writer& out, const UnitRecord& unit) {
  out.Digest(unit.Tree);
  out.Digest(unit.Place);
  out.Number(unit.Files.size());
  for (std::uint32_t file : unit.Files)
    out.Number(file);
  out.Number(unit.TemplateSet);
  out.U8(static_cast<std::uint8_t>((unit.Dated ? UnitDated : 0) |
                                   (unit.RestsOnTemplateFile ? UnitRestsOnTemplateFile : 0) |
                                   (unit.RestsOnWalk ? UnitRestsOnWalk : 0)));
  // Date and Walk are present only when their flag is set, so the flags byte has to come before
  // them.
  if (unit.Dated)
    out.Text(unit.Date);
  if (unit.RestsOnWalk)
    out.Digest(unit.Walk);
  out.Number(unit.Pages.size());
  for (const LeftPage& page : unit.Pages) {
    out.Text(page.Name);
    out.Look(page.Look);
    out.U8(page.Racy ? 1 : 0);
    out.Digest(page.Content);
    out.Number(page.Listed);
  }
  out.Number(unit.Lines.RootOffset);
  out.Number(unit.Lines.Pieces.size());
  for (const ConsolePiece& piece : unit.Lines.Pieces) {
    // The text of a PageEnd piece is not kept, and an empty one takes its place so that each piece
    // has the same layout.
    bool end = piece.What == ConsolePiece::Kind::PageEnd;
    out.U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(piece.What) |
                                     (piece.EndsLine ? PieceEndsLine : 0) |
                                     (piece.Known ? PieceKnown : 0) |
                                     (piece.Written ? PieceWritten : 0)));
    // A page's line end told again is " done", whatever the page.
    out.Text(end ? std::string() : piece.Text);
    out.Number(piece.Places.size());
    for (const PlaceMark& place : piece.Places) {
      out.Number(place.Rel);
      out.Number(place.Delta);
      out.U8(static_cast<std::uint8_t>(place.Form));
    }
  }
  out.Number(unit.Events.size());
  for (const UnitEvent& event : unit.Events) {
    out.U8(static_cast<std::uint8_t>(event.What));
    out.Number(event.Index);
  }
}

// Reads what WriteUnit wrote. `record` must already hold its files and template sets, as the
// unit's numbers are checked against them. False means the bytes make no valid unit, and the
// caller then gives up the whole record; `unit` may be half filled by then.
bool ReadUnit(Reader& in, const RebuildRecord& record, UnitRecord& unit) {
  unit.Tree = in.Digest();
  unit.Place = in.Digest();
  for (std::size_t count = in.Count(); count-- > 0;) {
    std::uint32_t file = in.Small();
    // After a failed read the number is 0, which may pass this test; the fault itself is caught at
    // the end of the unit.
    if (file >= record.Files.size())
      return false;
    unit.Files.push_back(file);
  }
  unit.TemplateSet = in.Small();
  if (unit.TemplateSet >= record.TemplateSets.size())
    return false;
  std::uint8_t flags = in.Flags(UnitDated | UnitRestsOnTemplateFile | UnitRestsOnWalk);
  unit.Dated = (flags & UnitDated) != 0;
  unit.RestsOnTemplateFile = (flags & UnitRestsOnTemplateFile) != 0;
  unit.RestsOnWalk = (flags & UnitRestsOnWalk) != 0;
  if (unit.Dated)
    unit.Date = in.Text();
  if (unit.RestsOnWalk)
    unit.Walk = in.Digest();
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    LeftPage page;
    page.Name = in.Text();
    page.Look = in.Look();
    page.Racy = in.Flags(1) != 0;
    page.Content = in.Digest();
    page.Listed = in.Number();
    unit.Pages.push_back(std::move(page));
  }
  unit.Lines.RootOffset = in.Number();
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    ConsolePiece piece;
    std::uint8_t bits = in.Flags(PieceKind | PieceEndsLine | PieceKnown | PieceWritten);
    std::uint8_t what = bits & PieceKind;
    // Three bits can tell more kinds than there are, so the value is checked before the cast.
    // PageEnd has to stay the last kind for this to hold, as Within does for PlaceForm and
    // PageFileFault for the events below.
    if (what > static_cast<std::uint8_t>(ConsolePiece::Kind::PageEnd))
      return false;
    piece.What = static_cast<ConsolePiece::Kind>(what);
    piece.EndsLine = (bits & PieceEndsLine) != 0;
    piece.Known = (bits & PieceKnown) != 0;
    piece.Written = (bits & PieceWritten) != 0;
    piece.Text = in.Text();
    for (std::size_t places = in.Count(); places-- > 0 && !in.Failed();) {
      PlaceMark place;
      place.Rel = in.Small();
      place.Delta = in.Number();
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
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    UnitEvent event;
    std::uint8_t what = in.U8();
    if (what > static_cast<std::uint8_t>(UnitEvent::Kind::PageFileFault))
      return false;
    event.What = static_cast<UnitEvent::Kind>(what);
    event.Index = in.Small();
    // An index points into the unit's own files or pages, both read by now: with two pages, a Page
    // event may carry 0 or 1. A PageFileFault names neither, so its index is not checked.
    bool ofFiles = event.What == UnitEvent::Kind::Input || event.What == UnitEvent::Kind::MarkupRead;
    bool ofPages = event.What == UnitEvent::Kind::Page || event.What == UnitEvent::Kind::Written;
    if ((ofFiles && event.Index >= unit.Files.size()) || (ofPages && event.Index >= unit.Pages.size()))
      return false;
    unit.Events.push_back(event);
  }
  return !in.Failed();
}

}  // namespace

std::string RecordBytes(const RebuildRecord& record, const std::string& version) {
  std::string bytes(Head, sizeof Head - 1);
  // About what a usual unit takes, so that the text grows seldom.
  bytes.reserve(4096 + record.Units.size() * 200);
  Writer out(bytes);
  out.Number(FormatVersion);
  out.Text(version);
  out.Text(record.Settings);
  out.Number(record.Files.size());
  for (const RecordedFile& file : record.Files) {
    out.Text(file.Name);
    out.U8(file.Found ? 1 : 0);
    out.Look(file.Look);
    out.U8(file.Racy ? 1 : 0);
    out.Digest(file.Content);
  }
  out.Number(record.Templates.size());
  for (const RecordedTemplate& found : record.Templates) {
    out.Text(found.Name);
    out.U8(found.Found ? 1 : 0);
    out.Digest(found.Tree);
  }
  out.Number(record.TemplateSets.size());
  for (const std::vector<std::uint32_t>& set : record.TemplateSets) {
    out.Number(set.size());
    for (std::uint32_t found : set)
      out.Number(found);
  }
  out.U8(record.HasTemplateFile ? 1 : 0);
  out.Number(record.TemplateFile);
  // The map has no fixed order, so two records that tell the same may differ in their bytes here.
  out.Number(record.Outlines.size());
  for (const auto& [name, outline] : record.Outlines) {
    out.Text(name);
    out.Number(outline.File);
    out.Number(outline.Items.size());
    for (const OutlineItem& item : outline.Items) {
      out.U8(item.More ? 1 : 0);
      out.Digest(item.Tree);
      out.Number(item.Start);
      out.Number(item.End);
      out.Text(item.Value);
    }
  }
  // The count goes out before the units, so they are gone through twice. Both loops must use the
  // same test, or the count would not match what follows; empty places and units that cannot be
  // taken are skipped.
  std::size_t takeable = 0;
  for (const auto& unit : record.Units)
    takeable += unit && unit->Takeable ? 1 : 0;
  out.Number(takeable);
  for (const auto& unit : record.Units)
    if (unit && unit->Takeable)
      WriteUnit(out, *unit);
  // The tail: how many bytes come before it, and their digest, so that a record cut short or
  // changed anywhere is no record.
  ContentDigest digest = DigestOf(bytes.data(), bytes.size());
  // The size is taken before the tail's first byte is added, so it is the length of the body
  // alone. These four take eight bytes each, whatever their values, so that the reader finds the
  // tail by counting 32 bytes back from the end.
  out.Fixed(bytes.size());
  out.Fixed(digest.High);
  out.Fixed(digest.Low);
  out.Fixed(digest.Size);
  return bytes;
}

bool ReadRecordBytes(const std::string& bytes, const std::string& version, RebuildRecord& record) {
  // Emptied before any test, so each return of false below leaves an empty record and not the
  // caller's old one.
  record = RebuildRecord();
  constexpr std::size_t TailBytes = 8 + 24;
  const std::size_t headBytes = sizeof Head - 1;
  // The size is tested first, which also keeps the subtraction below from wrapping and the body
  // from starting inside the head.
  if (bytes.size() < headBytes + TailBytes || bytes.compare(0, headBytes, Head) != 0)
    return false;
  const std::size_t body = bytes.size() - TailBytes;
  {
    Reader tail(bytes, body, bytes.size());
    // Digests the body before any of it is parsed, so a record cut short or altered is turned away
    // here. The checks further down guard the indexes used later.
    ContentDigest digest = DigestOf(bytes.data(), body);
    ContentDigest told;
    std::uint64_t length = tail.Fixed();
    told.High = tail.Fixed();
    told.Low = tail.Fixed();
    told.Size = tail.Fixed();
    if (length != body || !SameContent(told, digest) || tail.Failed())
      return false;
  }
  Reader in(bytes, headBytes, body);
  // The format is compared first, as nothing after it can be read by these rules if it differs. A
  // failed read gives 0, which is not the format's number.
  if (in.Number() != FormatVersion || in.Text() != version)
    return false;
  // Filled apart from `record` and moved there only once everything has been read and checked.
  RebuildRecord read;
  read.Settings = in.Text();
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    RecordedFile file;
    file.Name = in.Text();
    file.Found = (in.Flags(1) != 0);
    file.Look = in.Look();
    file.Racy = (in.Flags(1) != 0);
    file.Content = in.Digest();
    read.Files.push_back(std::move(file));
  }
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    RecordedTemplate found;
    found.Name = in.Text();
    found.Found = (in.Flags(1) != 0);
    found.Tree = in.Digest();
    read.Templates.push_back(std::move(found));
  }
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    std::vector<std::uint32_t> set;
    for (std::size_t found = in.Count(); found-- > 0;) {
      std::uint32_t number = in.Small();
      // Templates are complete at this point, so a set can only name entries that exist; the same
      // order lets units be checked against the sets.
      if (number >= read.Templates.size())
        return false;
      set.push_back(number);
    }
    read.TemplateSets.push_back(std::move(set));
  }
  read.HasTemplateFile = (in.Flags(1) != 0);
  read.TemplateFile = in.Small();
  // Without a template file the number is still read, to keep in step with the writer, but it is
  // not checked.
  if (read.HasTemplateFile && read.TemplateFile >= read.Files.size())
    return false;
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    std::string name = in.Text();
    Outline outline;
    outline.File = in.Small();
    if (outline.File >= read.Files.size())
      return false;
    for (std::size_t items = in.Count(); items-- > 0 && !in.Failed();) {
      OutlineItem item;
      item.More = (in.Flags(1) != 0);
      item.Tree = in.Digest();
      item.Start = in.Number();
      item.End = in.Number();
      item.Value = in.Text();
      // An entry may be empty, with Start equal to End, but may not run backwards, so End - Start
      // cannot wrap.
      if (item.End < item.Start)
        return false;
      outline.Items.push_back(std::move(item));
    }
    // Should a name come twice, the later outline replaces the earlier.
    read.Outlines[name] = std::move(outline);
  }
  for (std::size_t count = in.Count(); count-- > 0 && !in.Failed();) {
    auto unit = std::make_unique<UnitRecord>();
    if (!ReadUnit(in, read, *unit))
      return false;
    read.Units.push_back(std::move(unit));
  }
  // Bytes left over between the last unit and the tail also refuse the record: they would mean
  // that writer and reader disagree on the layout.
  if (in.Failed() || !in.AtEnd())
    return false;
  record = std::move(read);
  return true;
}
