#include "site/page_files.h"

#include <algorithm>
#include <cstring>

#include "markup/file_bytes.h"
#include "system/file_status.h"
#include "system/page_file.h"
#include "system/replacement_file.h"
#include "system/text_streams.h"

namespace {

// Tells whether bytes read from a page file, piece by piece, are what writing a page's blocks
// into that file as text stores.
struct StoredMatch {
  const PageBlock* Block;
  // Where in the block the bytes read so far end.
  std::size_t At = 0;
  // Whether the last byte read was the carriage return of a stored line feed.
  bool InLineEnd = false;

  // Steps past blocks read to their end.
  void Settle() {
    while (Block != nullptr && At == Block->Length) {
      Block = Block->Next;
      At = 0;
    }
  }

  bool Matches(const char* stored, std::size_t length) {
    for (std::size_t i = 0; i != length;) {
      Settle();
      if (!TextStreamsStoreCrLf) {
        if (Block == nullptr)
          return false;
        std::size_t piece = std::min(length - i, Block->Length - At);
        if (std::memcmp(Block->Bytes + At, stored + i, piece) != 0)
          return false;
        At += piece;
        i += piece;
        continue;
      }
      char c = stored[i++];
      if (InLineEnd) {
        if (c != '\n')
          return false;
        InLineEnd = false;
        ++At;
      } else if (Block == nullptr) {
        return false;
      } else if (Block->Bytes[At] == '\n') {
        if (c != '\r')
          return false;
        InLineEnd = true;
      } else if (c == Block->Bytes[At]) {
        ++At;
      } else {
        return false;
      }
    }
    return true;
  }

  bool Whole() {
    Settle();
    return Block == nullptr && !InLineEnd;
  }
};

// What writing `bytes` into a file as text stores: as many bytes, and on Windows a carriage
// return more for each line feed.
std::uintmax_t StoredSize(const PageBytes& bytes) {
  std::uintmax_t stored = bytes.Size;
  if (TextStreamsStoreCrLf)
    for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
      stored += static_cast<std::uintmax_t>(std::count(block->Bytes, block->Bytes + block->Length, '\n'));
  return stored;
}

// Writes every block of `bytes` into `file`, up to the first that fails.
void WriteBlocks(PageFile& file, const PageBytes& bytes) {
  for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
    if (!WritePageFile(file, block->Bytes, block->Length))
      return;
}

}  // namespace

bool FileHolds(const char* path, const PageBytes& bytes, char* piece) {
  FileStatus look;
  if (!LookAtFile(path, look) || !look.Regular || look.Size != StoredSize(bytes))
    return false;
  // Read only to be compared, and left untouched when it holds the page: its time of last
  // access too.
  InputFile file;
  if (!OpenInputFile(path, look, file, AccessTime::Left))
    return false;
  // The look's size is read and no more: a file that holds the page's bytes is seen to hold
  // them with one read, and one that grows after the look was changed after it, by another.
  StoredMatch match{bytes.First};
  for (std::uintmax_t left = look.Size; left > 0 && !file.Ended;) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(left, PageBlockBytes));
    std::size_t got = ReadInputFile(file, piece, wanted);
    if (file.Failed || !match.Matches(piece, got))
      return false;
    left -= got;
  }
  return match.Whole();
}

bool WriteWhole(const char* path, const PageBytes& bytes, PageWrite way) {
  if (way == PageWrite::Replacing) {
    Replacement replacement;
    if (OpenReplacement(path, ReplaceAs::Same, replacement) == ReplacementOpen::Opened) {
      WriteBlocks(replacement.File, bytes);
      switch (FinishReplacement(replacement, path)) {
        case ReplacementEnd::Replaced:
          return true;
        case ReplacementEnd::NotWritten:
          // A full disk, say: the old page stays whole rather than be emptied for a write
          // that would fail as well.
          return false;
        case ReplacementEnd::NotRenamed:
          break;
      }
    }
  }
  PageFile file;
  if (OpenPageFile(path, file))
    WriteBlocks(file, bytes);
  return ClosePageFile(file);
}


bool LookAtWrittenPage(const char* path, FileStatus& look) {
  return LookAtFile(path, look);
}
