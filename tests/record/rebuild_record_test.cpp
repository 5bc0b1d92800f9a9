#include "record/rebuild_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

const std::string Version = "pagebuilder 9.9.9";

ContentDigest Of(const std::string& text) {
  return DigestOf(text.data(), text.size());
}

FileStatus Look(std::uint64_t inode, std::uint64_t size) {
  FileStatus look;
  look.Regular = true;
  look.Identified = true;
  look.Device = 2049;
  look.Inode = inode;
  look.Size = size;
  look.ModifiedNs = 1700000000123456789;
  look.ChangedNs = 1700000000987654321;
  return look;
}

// A record with something of every kind: files found and not, templates, a set, an outline,
// and a unit that rests on them, with a page left, pieces of every kind and events.
RebuildRecord Sample() {
  RebuildRecord record;
  record.Settings = "explain=1\n";
  RecordedFile page;
  page.Name = "page.xml";
  page.Found = true;
  page.Look = Look(11, 300);
  page.Content = Of("the pages");
  RecordedFile missing;
  missing.Name = "absent.html";
  RecordedFile header;
  header.Name = "header.html";
  header.Found = true;
  header.Look = Look(12, 20);
  header.Racy = true;
  header.Content = Of("<header>");
  record.Files = {page, missing, header};
  RecordedTemplate layout;
  layout.Name = "page";
  layout.Found = true;
  layout.Tree = Of("page's tree");
  RecordedTemplate unknown;
  unknown.Name = "unknown";
  record.Templates = {layout, unknown};
  record.TemplateSets = {{0, 1}, {}};
  record.HasTemplateFile = true;
  record.TemplateFile = 0;
  Outline outline;
  outline.File = 0;
  OutlineItem entry;
  entry.Tree = Of("an entry");
  entry.Start = 8;
  entry.End = 120;
  OutlineItem more;
  more.More = true;
  more.Start = 120;
  more.End = 300;
  more.Value = "more.xml";
  outline.Items = {entry, more};
  record.Outlines["page.xml"] = outline;
  auto unit = std::make_unique<UnitRecord>();
  unit->Tree = entry.Tree;
  unit->Place = Of("page.xml");
  unit->Files = {1, 2};
  unit->TemplateSet = 0;
  unit->Dated = true;
  unit->Date = "12/25/2003";
  unit->RestsOnWalk = true;
  unit->Walk = Of("the walk");
  LeftPage left;
  left.Name = "index.html";
  left.Look = Look(13, 40);
  left.Content = Of("the page");
  left.Listed = 0x1234;
  unit->Pages = {left};
  unit->Lines.RootOffset = 8;
  ConsolePiece head;
  head.Text = "Building page 'index.html'...";
  ConsolePiece problem;
  problem.What = ConsolePiece::Kind::Problem;
  problem.EndsLine = true;
  problem.Text = "Unknown template: unknown";
  ConsolePiece errors;
  errors.What = ConsolePiece::Kind::Errors;
  const char marked[] = "\0" "0\0: error: Unknown template: unknown\n";
  errors.Text.assign(marked, sizeof marked - 1);
  errors.Places = {PlaceMark{2, 30, PlaceForm::Where}};
  ConsolePiece end;
  end.What = ConsolePiece::Kind::PageEnd;
  end.EndsLine = true;
  end.Known = true;
  end.Written = true;
  end.Text = "index.html";
  unit->Lines.Pieces = {head, problem, errors, end};
  UnitEvent input;
  input.What = UnitEvent::Kind::Input;
  input.Index = 1;
  UnitEvent written;
  written.What = UnitEvent::Kind::Written;
  written.Index = 0;
  unit->Events = {input, written};
  record.Units.push_back(std::move(unit));
  return record;
}

// The tail a record ends with: the count of the bytes before it and their digest, made anew
// for bytes changed on purpose, so that what is checked is what the change is about.
std::string Resealed(std::string bytes) {
  const std::size_t body = bytes.size() - 32;
  bytes.resize(body);
  ContentDigest digest = DigestOf(bytes.data(), bytes.size());
  for (std::uint64_t number : {std::uint64_t{body}, digest.High, digest.Low, digest.Size})
    for (int i = 0; i != 8; ++i)
      bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
  return bytes;
}

// A record read back is the record written, to the byte.
TEST(RebuildRecordTest, ReadsBackAsWritten) {
  const std::string bytes = RecordBytes(Sample(), Version);
  RebuildRecord read;
  ASSERT_TRUE(ReadRecordBytes(bytes, Version, read));
  EXPECT_EQ(RecordBytes(read, Version), bytes);
  ASSERT_EQ(read.Units.size(), 1u);
  EXPECT_EQ(read.Units[0]->Lines.Pieces[2].Places[0].Delta, 30u);
  EXPECT_EQ(read.Outlines.at("page.xml").Items[1].Value, "more.xml");
}

// A unit that is never to be taken is not kept.
TEST(RebuildRecordTest, KeepsOnlyUnitsThatMayBeTaken) {
  RebuildRecord record = Sample();
  record.Units[0]->Takeable = false;
  RebuildRecord read;
  ASSERT_TRUE(ReadRecordBytes(RecordBytes(record, Version), Version, read));
  EXPECT_TRUE(read.Units.empty());
  EXPECT_EQ(read.Files.size(), 3u);
}

// A record cut short anywhere, or changed in any byte, is no record.
TEST(RebuildRecordTest, RefusesARecordCutShortOrChanged) {
  const std::string bytes = RecordBytes(Sample(), Version);
  for (std::size_t cut = 0; cut != bytes.size(); ++cut) {
    RebuildRecord read;
    EXPECT_FALSE(ReadRecordBytes(bytes.substr(0, cut), Version, read)) << "cut at " << cut;
    EXPECT_TRUE(read.Units.empty());
  }
  for (std::size_t at = 0; at != bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    RebuildRecord read;
    EXPECT_FALSE(ReadRecordBytes(changed, Version, read)) << "byte " << at;
  }
}

// A record of another program's version, or of another format, is no record, whole as it is.
TEST(RebuildRecordTest, RefusesAnotherVersionOrFormat) {
  RebuildRecord read;
  EXPECT_FALSE(ReadRecordBytes(RecordBytes(Sample(), "pagebuilder 9.9.8"), Version, read));
  std::string bytes = RecordBytes(Sample(), Version);
  bytes[19] = 2;  // the format's version, just after the head's line
  EXPECT_FALSE(ReadRecordBytes(Resealed(bytes), Version, read));
  // The change itself is all that is refused: resealed as it was, the record reads.
  bytes[19] = 1;
  EXPECT_TRUE(ReadRecordBytes(Resealed(bytes), Version, read));
}

// Whole and sealed, a record is still refused when a number in it reaches out of its tables.
TEST(RebuildRecordTest, RefusesNumbersOutOfTheTables) {
  struct Case {
    const char* what;
    void (*spoil)(RebuildRecord& record);
  };
  const Case cases[] = {
      {"a unit's file", [](RebuildRecord& r) { r.Units[0]->Files.push_back(3); }},
      {"a unit's set of templates", [](RebuildRecord& r) { r.Units[0]->TemplateSet = 2; }},
      {"a set's template", [](RebuildRecord& r) { r.TemplateSets[1].push_back(2); }},
      {"an outline's file", [](RebuildRecord& r) { r.Outlines["page.xml"].File = 3; }},
      {"template.xml", [](RebuildRecord& r) { r.TemplateFile = 3; }},
      {"an event's page", [](RebuildRecord& r) { r.Units[0]->Events[1].Index = 1; }},
      {"an event's file", [](RebuildRecord& r) { r.Units[0]->Events[0].Index = 2; }},
      {"an outline's range",
       [](RebuildRecord& r) { r.Outlines["page.xml"].Items[0].End = 7; }},
      {"a page's end not written",
       [](RebuildRecord& r) { r.Units[0]->Lines.Pieces[3].Written = false; }},
  };
  for (const Case& spoiled : cases) {
    SCOPED_TRACE(spoiled.what);
    RebuildRecord record = Sample();
    spoiled.spoil(record);
    RebuildRecord read;
    EXPECT_FALSE(ReadRecordBytes(RecordBytes(record, Version), Version, read));
  }
}

// Bytes of no record at all, of any length, are refused without a fault.
TEST(RebuildRecordTest, RefusesGarbage) {
  std::mt19937 draw(7);
  for (std::size_t length : {0u, 1u, 19u, 64u, 1000u}) {
    std::string bytes;
    for (std::size_t i = 0; i != length; ++i)
      bytes += static_cast<char>(draw() & 0xFF);
    RebuildRecord read;
    EXPECT_FALSE(ReadRecordBytes(bytes, Version, read));
    EXPECT_FALSE(ReadRecordBytes("pagebuilder-record\n" + bytes, Version, read));
  }
}

}  // namespace
