#pragma once

#include <cstddef>
#include <cstdint>

#include "system/file_status.h"

// A file that this program wrote and may now remove, opened so that it is read and removed
// only as the plain file it is: never through a symbolic link or any other redirection, never
// a folder, a device or a pipe. A removal that followed a link would remove, or judge by,
// another file than the one the program wrote.
struct RemovableFile {
  // The system's handle of the open file; Closed when none.
  static constexpr std::intptr_t Closed = -1;
  std::intptr_t Handle = Closed;
  // Its size when it was opened.
  std::uint64_t Size = 0;
  // What a look at the open file tells, as LookAtFile tells it of a name: which file it is and
  // when its status last changed, so that it can be told whether it is the very file that was
  // written. Not Identified where the system tells no identity.
  FileStatus Status;
};

// What opening a file to remove it found.
enum class RemovableOpen {
  // A plain file, open now.
  Opened,
  // Nothing by that name.
  Missing,
  // Something other than a plain file: a symbolic link (dangling or not), a folder, a device.
  NotPlain,
  // A plain file, or something, that the system would not open (no permission, say).
  Failed,
};

// Opens `path` for reading, without following a symbolic link in its last part.
RemovableOpen OpenRemovable(const char* path, RemovableFile& file);

// Reads up to `length` bytes of the open file into `bytes`: how many, 0 at its end, -1 when
// reading fails.
long long ReadRemovable(RemovableFile& file, char* bytes, std::size_t length);

// Removes the open file by the name `path` it was opened by, if the name still reaches that
// very file, and closes it; false, with the file left, when it is not removed.
bool RemoveRemovable(const char* path, RemovableFile& file);

// Closes the file, leaving it where it is.
void CloseRemovable(RemovableFile& file);
