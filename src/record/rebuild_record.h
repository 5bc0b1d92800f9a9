#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console_capture.h"
#include "identity/content_digest.h"
#include "system/file_status.h"

// What a build that keeps pages remembers for the next, which may then replay an entry at the
// top of page.xml or of a more file instead of building it, when nothing the entry rests on
// changed: its own subtree and where it stands in the walk (its key), the templates it looked
// up, the files it read or tried to read, the date text it wrote, and the page files it left.
// A cache, never a truth: whatever the next build cannot check, it does not trust.

// A file as a build found it when it read it, or tried to.
struct RecordedFile {
  std::string Name;
  bool Found = false;
  FileStatus Look;
  // The look was taken within a tick of the file system's clock of the file's last change,
  // where a later change in the same tick leaves it as it was: the file is digested again
  // rather than trusted by its look.
  bool Racy = false;
  ContentDigest Content;
};

// A template as a lookup by its name found it: the first node of that name in template.xml.
struct RecordedTemplate {
  std::string Name;
  bool Found = false;
  ContentDigest Tree;
};

// A page file that an entry left holding its page, written or kept, as a look at it told once
// it held the page.
struct LeftPage {
  std::string Name;
  FileStatus Look;
  bool Racy = false;
  ContentDigest Content;
  // The digest the list of pages keeps of it (digest.h), in a build that prunes.
  std::uint64_t Listed = 0;
};

// A name an entry added to the build's lists, in the order it did.
struct UnitEvent {
  enum class Kind : std::uint8_t {
    // A file read or tried, a page begun, a page file that holds its page, a markup file read,
    // a fault in reading a page file.
    Input,
    Page,
    Written,
    MarkupRead,
    PageFileFault,
  };
  Kind What = Kind::Input;
  // Which of the unit's files (Input, MarkupRead) or pages left (Page, Written) it names.
  std::uint32_t Index = 0;
};

// One entry at the top of a page file, as the build that built it left it.
struct UnitRecord {
  // The key: a digest of the entry's subtree, and of where it stands in the walk (the page
  // files being walked around it, by name).
  ContentDigest Tree;
  ContentDigest Place;
  // What it rests on besides: files and templates, by their number in the record's tables.
  std::vector<std::uint32_t> Files;
  // The templates, as a set of the record's many units share: its number among the sets, and
  // while the unit is being built, the templates themselves.
  std::uint32_t TemplateSet = 0;
  std::vector<std::uint32_t> Templates;
  bool Dated = false;
  std::string Date;
  // A line told a place in template.xml, or a hint from every template's name.
  bool RestsOnTemplateFile = false;
  // A more file was walked inside it, whose walk depends on which files the page files being
  // walked around it are: a digest of their identities.
  bool RestsOnWalk = false;
  ContentDigest Walk;
  // What it left.
  std::vector<LeftPage> Pages;
  ConsoleCapture Lines;
  std::vector<UnitEvent> Events;
  // While the unit is being built, the name each event names, which the end of the build
  // turns into its number.
  std::vector<std::string> EventNames;
  // False when its result rests on what no look can vouch for: it is always built.
  bool Takeable = true;
  // Taken from the record already in this build, or checked and found changed; kept from the
  // record before in the one being made.
  bool Used = false;
  bool Kept = false;
};

// A top-level entry of a page file, as the file stood when it was read whole.
struct OutlineItem {
  // A more entry, which walks the file Value names; else an entry of its own, a unit.
  bool More = false;
  ContentDigest Tree;
  // Where its bytes stand in the file: from its "<" up to where the next entry begins, or
  // the file ends.
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
  std::string Value;
};

// The top-level entries of a page file that read without a word told, so that a build that
// finds the file as it was walks them without reading it.
struct Outline {
  // The file, by its number in the record's table.
  std::uint32_t File = 0;
  std::vector<OutlineItem> Items;
};

struct RebuildRecord {
  // What builds the record serves: the options that change what a build tells.
  std::string Settings;
  std::vector<RecordedFile> Files;
  std::vector<RecordedTemplate> Templates;
  // Sets of templates, by their numbers.
  std::vector<std::vector<std::uint32_t>> TemplateSets;
  // template.xml, when read.
  bool HasTemplateFile = false;
  std::uint32_t TemplateFile = 0;
  // By the name of their file.
  std::unordered_map<std::string, Outline> Outlines;
  // In the order the walk met them.
  std::vector<std::unique_ptr<UnitRecord>> Units;
  // Set by the build that made it, never kept in its file: it tells what the record before it
  // told, to the letter of every look, so that the file holding that one needs no writing.
  bool SameAsBefore = false;
};

// The record's bytes, as its file holds them; `version` is the program's, which a record of
// another does not serve.
std::string RecordBytes(const RebuildRecord& record, const std::string& version);

// Reads `bytes` back into `record`: false, with `record` empty, for bytes that are no whole
// record of this format and `version` (cut short, changed, of another format or program).
bool ReadRecordBytes(const std::string& bytes, const std::string& version, RebuildRecord& record);
