/*
 * Moves the record of the builds between memory and its file. LoadKeptRecord leaves in Memory what
 * the next build may take from, that build fills Fresh, and one of the other three calls then
 * settles both. Held, Written and Look carry the state between calls: while a new look matches the
 * kept one, the file is neither read nor written again.
 */
#include "record/record_file.h"

#include <cstdio>
#include <utility>

#include "record/whole_file.h"
#include "system/text_streams.h"

namespace {

// The file's bytes, as written: a text stream on Windows stores each line feed as CR LF, which
// is undone here, exactly.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  char piece[1 << 16];
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (size > 0)
    bytes.reserve(static_cast<std::size_t>(size));
  bool whole = true;
  for (;;) {
    std::size_t got = std::fread(piece, 1, sizeof piece, file);
    bytes.append(piece, got);
    // A short piece means the end or an error, and only ferror tells which. A file of exactly
    // 65536 bytes takes a second read, of 0 bytes.
    if (got < sizeof piece) {
      whole = std::ferror(file) == 0;
      break;
    }
  }
  std::fclose(file);
  if (whole && TextStreamsStoreCrLf) {
    std::string stored = std::move(bytes);
    bytes.clear();
    for (std::size_t i = 0; i != stored.size(); ++i)
      if (!(stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n'))
        bytes += stored[i];
  }
  return whole;
}

}  // namespace

void LoadKeptRecord(KeptRecord& kept) {
  FileStatus look;
  if (kept.Held && kept.Written && LookAtFile(kept.Path.c_str(), look) && SameLook(look, kept.Look))
    return;
  // Emptied first, so that each early return below leaves no record held.
  kept.Memory = RebuildRecord();
  kept.Held = false;
  kept.Written = false;
  std::string bytes;
  // The look comes before the read: a change made meanwhile makes the next look differ, and the
  // file is read again.
  if (!LookAtFile(kept.Path.c_str(), look) || !look.Regular || !ReadWhole(kept.Path, bytes))
    return;
  if (!ReadRecordBytes(bytes, kept.Version, kept.Memory))
    return;
  kept.Held = true;
  kept.Written = true;
  kept.Look = look;
  kept.Bytes = DigestOf(bytes.data(), bytes.size());
}

bool KeepRecordMade(KeptRecord& kept) {
  // A record that tells what the one in the file tells needs no writing, nor its bytes made.
  FileStatus look;
  bool fileHolds = kept.Written && LookAtFile(kept.Path.c_str(), look) && SameLook(look, kept.Look);
  // Read before the move below empties Fresh.
  bool same = kept.Fresh.SameAsBefore;
  kept.Memory = std::move(kept.Fresh);
  kept.Fresh = RebuildRecord();
  kept.Held = true;
  if (same && fileHolds)
    return true;
  std::string bytes = RecordBytes(kept.Memory, kept.Version);
  ContentDigest digest = DigestOf(bytes.data(), bytes.size());
  if (fileHolds && SameContent(digest, kept.Bytes))
    return true;
  kept.Written = WriteFileWhole(kept.Path, bytes) && LookAtFile(kept.Path.c_str(), kept.Look);
  kept.Bytes = digest;
  return kept.Written;
}

void KeepRecordBefore(KeptRecord& kept) {
  kept.Fresh = RebuildRecord();
}

void DropRecordMade(KeptRecord& kept) {
  kept.Fresh = RebuildRecord();
  kept.Memory = RebuildRecord();
  kept.Held = false;
  // With Written false, the next LoadKeptRecord goes back to the file.
  kept.Written = false;
}
