#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "markup/markup_places.h"

// The pieces of the console's lines that one entry of a build told, kept so that a later build
// can tell them again, through the same path, without building the entry: its progress and
// its problems, the ends of its pages' lines, and, when problems are explained, what it told
// on standard error. A place in the entry's own file is kept by where it stands from the
// entry's start, so that the lines are told where the entry stands when they are told again,
// even when lines were added above it.

// How a place is written in a line: "FILE:LINE:COLUMN", or "FILE, line LINE" within a hint.
enum class PlaceForm : std::uint8_t { Where, Within };

// A place in the entry's own file: the node that stands `Rel` nodes after the entry in the
// file's pre-order (0 for the entry itself), `Delta` bytes after it.
struct PlaceMark {
  std::uint32_t Rel = 0;
  std::uint64_t Delta = 0;
  PlaceForm Form = PlaceForm::Where;
};

// One piece of an entry's lines, in the order told.
struct ConsolePiece {
  enum class Kind : std::uint8_t {
    // A text of progress, or one that tells of a problem, on standard output.
    Progress,
    Problem,
    // Lines for standard error: where a problem lies. Each place in the entry's own file stands
    // in Text as a NUL byte, the place's number among Places, and a NUL byte.
    Errors,
    // The end of a page's line that a writer decides (" done", or the page not written), the
    // page's output in Text; Known once the write is known, and Written when it holds.
    PageEnd,
  };
  Kind What = Kind::Progress;
  bool EndsLine = false;
  bool Known = false;
  bool Written = false;
  std::string Text;
  std::vector<PlaceMark> Places;
};

// What an entry told while it was being built, and what its lines rest on beyond its own
// subtree and the files and templates it read.
struct ConsoleCapture {
  std::vector<ConsolePiece> Pieces;
  // The entry's own file, and where the entry stands there (its node's number in the file's
  // pre-order and its offset); places there are kept from the entry on.
  std::string File;
  std::uint32_t RootIndex = 0;
  std::uint64_t RootOffset = 0;
  bool Placed = false;
  // A line told a place in template.xml, or a hint drawn from every template's name: the lines
  // rest on the whole of template.xml.
  bool RestsOnTemplates = false;
  // A line told what no look vouches for: the system's words for why a file could not be read.
  bool Unsure = false;
};

// Keeps every piece told from now on in `capture`, until EndCapture. Captures do not nest.
void BeginCapture(ConsoleCapture* capture);
void EndCapture();
// The capture pieces go into now; null when none.
ConsoleCapture* Capturing();

// Where an entry whose pieces are told again stands now: its file, the size that file was read
// as, and the entry's offset there; and the places of the file's nodes with the entry's number
// among them, when the file was read now (null when it was not: it is as it was, and the
// offsets are as they were).
struct EntryNow {
  std::string File;
  std::uint64_t Size = 0;
  std::uint64_t RootOffset = 0;
  const MarkupPlaces* Places = nullptr;
  std::uint32_t RootIndex = 0;
};

// Tells `pieces` again, through the console's one path: held back behind pages in flight,
// quiet as the build is, counted as problems where they are.
void TellAgain(const std::vector<ConsolePiece>& pieces, const EntryNow& now);

// The console's lines gather, from now on, to go out in one write, until StopGathering; lines
// for standard error send what gathered first, so that the two keep their order.
void StartGathering();
void StopGathering();
