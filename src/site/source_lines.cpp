#include "site/source_lines.h"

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
  if (std::fseek(stream, 0, SEEK_SET) != 0)
    return false;
  // Seeks in steps an int can hold, as a long may be 32 bits wide.
  for (std::uint64_t left = from.Offset; left > 0;) {
    long step = static_cast<long>(std::min<std::uint64_t>(left, std::uint64_t{1} << 30));
    if (std::fseek(stream, step, SEEK_CUR) != 0)
      return false;
    left -= static_cast<std::uint64_t>(step);
  }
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

void ForgetSourceLines() {
  Files().clear();
}
