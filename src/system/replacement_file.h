#pragma once

#include <cstddef>
#include <cstdint>

#include "system/page_file.h"

// A new file made beside the file it is to replace and then renamed over it, so that a reader
// finds either the old file or all of the new one, never a part. Its name is one no one can
// foresee, and it is made only where nothing stands, never through a symbolic link, so that no
// file or link put beside the target beforehand is ever written or followed; a name left by a
// run that crashed is never taken again. It is written as a page's file is (page_file.h).

// The longest target name a replacement is made beside: no longer name opens on the systems
// that bound names (Linux's PATH_MAX), so none is lost.
constexpr std::size_t LongestReplacedName = 4096;

// What a replacement's name adds to the target's folder: ".pagebuilder-", 16 hex digits of a
// random number and ".tmp".
constexpr std::size_t ReplacementLeafLength = 33;

// A replacement being written.
struct Replacement {
  // The new file, open for writing.
  PageFile File;
  // Its name: the target's folder and a leaf of ReplacementLeafLength bytes, NUL-ended.
  char Name[LongestReplacedName + ReplacementLeafLength + 1];
};

// Which files a replacement may take the place of.
enum class ReplaceAs {
  // Whatever stands at the target's name, a symbolic link too, gives way to a new file made as
  // any new file is (a depfile, a list the program keeps).
  New,
  // Only a plain file with no other name, or none: a file reached through a link, or with
  // other hard links, or no plain file (a device, a pipe) is written in place by its caller.
  // The new file takes on the old one's permission bits and, where the system lets it, its
  // owner and group.
  Same,
};

// What opening a replacement found.
enum class ReplacementOpen {
  // The replacement is open, to be written and finished.
  Opened,
  // What stands at the target is not to be replaced by a rename (ReplaceAs::Same).
  Unfit,
  // No new file can be made beside the target: its folder is missing or takes no new file (no
  // permission, a read-only or full disk), or the system gave no random number.
  Refused,
};

// Makes a replacement for `target`, open for writing.
ReplacementOpen OpenReplacement(const char* target, ReplaceAs as, Replacement& replacement);

// How finishing a replacement ended.
enum class ReplacementEnd {
  // The target's name reaches the new file.
  Replaced,
  // A write or the close failed (a full disk): the target is left as it was.
  NotWritten,
  // Written, but the system would not rename it over the target (on Windows, while another
  // program holds the target open): the target is left as it was.
  NotRenamed,
};

// Closes the replacement and renames it over `target`. Whatever the end, no replacement is
// left beside the target.
ReplacementEnd FinishReplacement(Replacement& replacement, const char* target);

// Spells into `name` a fresh name for a replacement of `target`: the target's folder, then
// ".pagebuilder-", 16 hex digits of a number drawn from std::random_device, and ".tmp". False
// when the target's name is longer than LongestReplacedName, or no random number can be had.
// Shared by the system's files, each of which calls it again for a name that is taken.
bool NameReplacement(const char* target,
                     char (&name)[LongestReplacedName + ReplacementLeafLength + 1]);
