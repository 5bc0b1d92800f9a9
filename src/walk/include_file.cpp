#include "walk/include_file.h"

#include <memory>
#include <new>
#include <string>

#include "console/console.h"
#include "identity/file_identity.h"
#include "inputs/include_cache.h"
#include "output/page_output.h"
#include "record/build_record.h"
#include "record/recording_units.h"
#include "walk/build.h"

bool CopyToPage(InputFile& file, const char* name, bool keep, ContentHasher* digest) {
  // A usual include is read whole: the look sizes one buffer, with a byte to spare so that
  // the first read sees the end. Memory for it is asked without throwing, as an include that
  // cannot be had is told as such and the page goes on.
  std::uintmax_t left = file.Looked > file.Read ? file.Looked - file.Read : 0;
  std::size_t room = left < LargestWholeInclude ? static_cast<std::size_t>(left) + 1
                                                : LargestWholeInclude;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[room]);
  if (!buffer) {
    // What is kept of other includes only saves reads: it gives way to this one.
    ForgetAllIncludes();
    buffer.reset(new (std::nothrow) char[room]);
  }
  if (!buffer)
    return false;
  // A file is kept only when it stood still while it was read: a look before and after.
  FileStatus before;
  keep = keep && LookAtOpenFile(file.Stream, before);
  std::size_t got = ReadInputFile(file, buffer.get(), room);
  if (file.Failed)
    return false;
  if (digest != nullptr)
    digest->Add(buffer.get(), got);
  if (file.Ended) {
    // With the page's other texts, so that a usual page reaches its file in one write.
    WriteToPage(buffer.get(), got);
    FileStatus after;
    if (keep && LookAtOpenFile(file.Stream, after) && SameLook(before, after))
      KeepInclude(name, after, buffer.get(), got);
    return true;
  }
  // Only now is it worth a look at which file this is: a copy of a page into itself would
  // never end. A page that gathers whole writes its file only when it ends, unless it grows
  // too large to gather, which the loop below sees.
  FileIdentity identity = IdentifyFile(name);
  if (IsWrittenAsItGoes(identity))
    return false;
  WriteBlockToPage(buffer.get(), got);
  // Larger than a piece, or than the look said: the rest follows a piece at a time.
  if (room < LargestWholeInclude) {
    room = LargestWholeInclude;
    buffer.reset(new (std::nothrow) char[room]);
  }
  while (!file.Ended) {
    if (PageFailed())
      return true;
    if (buffer && !IsWrittenAsItGoes(identity)) {
      got = ReadInputFile(file, buffer.get(), room);
      if (digest != nullptr)
        digest->Add(buffer.get(), got);
    } else {
      buffer.reset();
    }
    if (!buffer || file.Failed) {
      // A page written as it goes opened its file when it began, and read no more once that
      // failed; a page that gathers opens its file now, so that it meets the same, told the
      // same way.
      WritePageAsItGoes();
      if (PageFailed())
        return true;
      MarkPageFailed();
      return false;
    }
    WriteBlockToPage(buffer.get(), got);
  }
  return true;
}

void IncludeFile(const char* name) {
  RecordInput(name);
  // The one look at the name tells whether what was read of it before still holds, and the
  // size of the file to read when it does not; it is taken once the pages written before it
  // that reach the file are.
  FileStatus look;
  bool looked = LookBeforeReading(name, look);
  // Inside a unit of the record, what the file held is noted, and what it could not be read.
  bool noting = OpenUnitNumber() != NoUnit;
  ContentDigest content;
  if (looked) {
    if (const std::string* kept = KeptInclude(name, look, noting ? &content : nullptr)) {
      WriteToPage(kept->data(), kept->size());
      if (noting)
        NoteFileRead(name, true, look, content);
      return;
    }
  }
  InputFile file;
  bool opened = looked && look.Regular ? OpenInputFile(name, look, file) : OpenInputFile(name, file);
  ContentHasher digest;
  bool copied = opened && CopyToPage(file, name, looked && MayKeepInclude(look),
                                     noting ? &digest : nullptr);
  if (noting) {
    // A file found missing is missing again while a look finds nothing; one that could not be
    // read whole, or is no plain file, is no file a look vouches for.
    if (!looked && !opened)
      NoteFileRead(name, false, look, content);
    else if (!copied || !file.Ended || !looked || !look.Regular)
      NoteUnsure();
    else
      NoteFileRead(name, true, look, digest.Digest());
  }
  if (!copied)
    TellIncludeNotRead(name);
}
