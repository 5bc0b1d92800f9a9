#include "console/source_lines.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "markup/file_bytes.h"

namespace {

// The file is counted a piece of this size at a time, and where each piece begins is noted, so
// that a place before those counted last is found again by reading one piece at most.
constexpr std::uint64_t PieceBytes = std::uint64_t{64} << 10;

// Where counting stood at an offset: the line there, and where that line began.
struct Counted {
  std::uint64_t Offset = 0;
  long long Line = 1;
  std::uint64_t LineStart = 0;
};

struct SourceFile {
  std::uint64_t Size = 0;
  // Counted up to here; and at the start of each piece so far, one a piece.
  Counted Last;
  std::vector<Counted> Pieces;
};

// Only the thread that builds the pages tells problems.
std::unordered_map<std::string, SourceFile>& Files() {
  static std::unordered_map<std::string, SourceFile> files;
  return files;
}

// Counts the file's lines from `from` up to `offset`, noting the pieces passed on the way.
bool CountTo(std::FILE* stream, SourceFile& file, Counted from, std::uint64_t offset,
             Counted& at) {
  if (!SeekTo(stream, from.Offset))
    return false;
  std::unique_ptr<char[]> piece(new char[PieceBytes]);
  at = from;
  while (at.Offset < offset) {
    if (at.Offset % PieceBytes == 0 && at.Offset / PieceBytes == file.Pieces.size())
      file.Pieces.push_back(at);
    std::uint64_t pieceEnd = (at.Offset / PieceBytes + 1) * PieceBytes;
    std::size_t wanted = static_cast<std::size_t>(std::min(pieceEnd, offset) - at.Offset);
    if (std::fread(piece.get(), 1, wanted, stream) != wanted)
      return false;
    for (std::size_t i = 0; i != wanted; ++i) {
      if (piece[i] == '\n') {
        ++at.Line;
        at.LineStart = at.Offset + i + 1;
      }
    }
    at.Offset += wanted;
  }
  return true;
}

// Counts the file's lines from `from` on until line `line` begins, noting the pieces passed
// on the way; `at` then stands at the line's start. False when the file ends before it.
bool CountToLine(std::FILE* stream, SourceFile& file, Counted from, long long line,
                 Counted& at) {
  at = from;
  if (at.Line == line) {
    at.Offset = at.LineStart;
    return true;
  }
  if (!SeekTo(stream, from.Offset))
    return false;
  std::unique_ptr<char[]> piece(new char[PieceBytes]);
  while (at.Offset < file.Size) {
    if (at.Offset % PieceBytes == 0 && at.Offset / PieceBytes == file.Pieces.size())
      file.Pieces.push_back(at);
    std::uint64_t pieceEnd = (at.Offset / PieceBytes + 1) * PieceBytes;
    std::size_t wanted = static_cast<std::size_t>(std::min(pieceEnd, file.Size) - at.Offset);
    if (std::fread(piece.get(), 1, wanted, stream) != wanted)
      return false;
    for (std::size_t i = 0; i != wanted; ++i) {
      if (piece[i] != '\n')
        continue;
      ++at.Line;
      at.LineStart = at.Offset + i + 1;
      if (at.Line == line) {
        at.Offset = at.LineStart;
        return true;
      }
    }
    at.Offset += wanted;
  }
  return false;
}

// The length of the UTF-8 sequence that `lead` begins; 1 for any byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

bool Continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool LineAndColumn(const std::string& name, std::uint64_t size, std::uint64_t offset,
                   long long& line, long long& column) {
  if (offset > size)
    return false;
  InputFile input;
  if (!OpenInputFile(name.c_str(), input) || input.Looked != size)
    return false;
  SourceFile& file = Files()[name];
  if (file.Size != size) {
    file = SourceFile();
    file.Size = size;
  }
  // From where counting stood last, when the place lies beyond it, as places are mostly told
  // in the order of the file; else from the start of the piece that holds it.
  Counted from = file.Last;
  if (offset < from.Offset)
    from = file.Pieces[static_cast<std::size_t>(offset / PieceBytes)];
  Counted at;
  if (!CountTo(input.Stream, file, from, offset, at))
    return false;
  if (at.Offset >= file.Last.Offset)
    file.Last = at;
  line = at.Line;
  column = static_cast<long long>(offset - at.LineStart) + 1;
  return true;
}

bool ExcerptOfLine(const std::string& name, long long line, long long column,
                   LineExcerpt& excerpt) {
  if (line < 1 || column < 1)
    return false;
  InputFile input;
  if (!OpenInputFile(name.c_str(), input))
    return false;
  // A file counted in this build must still be of the size counted; one not counted yet is
  // counted from here on, as it is now.
  auto found = Files().find(name);
  if (found != Files().end() && found->second.Size != input.Looked)
    return false;
  SourceFile& file = Files()[name];
  if (found == Files().end())
    file.Size = input.Looked;
  // From the furthest place counted that lies on or before the line: where counting stood
  // last, which is mostly the place just told, else the start of a piece.
  Counted from;
  if (file.Last.Line <= line) {
    from = file.Last;
  } else if (!file.Pieces.empty()) {
    auto after = std::upper_bound(file.Pieces.begin(), file.Pieces.end(), line,
                                  [](long long wanted, const Counted& piece) {
                                    return wanted < piece.Line;
                                  });
    if (after != file.Pieces.begin())
      from = *(after - 1);
  }
  Counted at;
  if (!CountToLine(input.Stream, file, from, line, at))
    return false;
  if (at.Offset >= file.Last.Offset)
    file.Last = at;
  // The line from its start, or from a while before the column when that lies far in: the
  // column's byte and what follows it matter most. Two bytes more tell whether it goes on.
  const std::uint64_t lead = ExcerptBytes / 3;
  const std::uint64_t into = static_cast<std::uint64_t>(column - 1);
  const std::uint64_t skipped = into + lead >= ExcerptBytes ? into - lead : 0;
  if (at.LineStart + skipped > file.Size || !SeekTo(input.Stream, at.LineStart + skipped))
    return false;
  char bytes[ExcerptBytes + 2];
  std::size_t read = std::fread(bytes, 1, sizeof bytes, input.Stream);
  std::size_t length = read;
  bool ended = read < sizeof bytes;
  for (std::size_t i = 0; i != read; ++i) {
    if (bytes[i] == '\n') {
      length = i;
      ended = true;
      break;
    }
  }
  if (ended && length > 0 && bytes[length - 1] == '\r')
    --length;
  excerpt.GoesOn = !ended || length > ExcerptBytes;
  length = std::min(length, ExcerptBytes);
  std::size_t begin = 0;
  if (skipped > 0)
    while (begin < length && begin < 3 && Continues(bytes[begin]))
      ++begin;
  if (excerpt.GoesOn) {
    // A sequence that the cut leaves without its last bytes goes whole.
    for (std::size_t back = 1; back <= 3 && back <= length - begin; ++back) {
      unsigned char c = static_cast<unsigned char>(bytes[length - back]);
      if (c >= 0xC0) {
        if (SequenceLength(c) > back)
          length -= back;
        break;
      }
      if (!Continues(bytes[length - back]))
        break;
    }
  }
  excerpt.Text.assign(bytes + begin, length - begin);
  excerpt.Column = static_cast<long long>(skipped + begin) + 1;
  return true;
}

void ForgetSourceLines() {
  Files().clear();
}
