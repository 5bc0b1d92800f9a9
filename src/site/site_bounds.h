#pragma once

#include <string>
#include <unordered_map>

// Whether a name of a page stands inside the folder the build runs in: pruning removes nothing
// else, whatever its list says, as the list is a file of the site that anyone may have
// written or copied. A name is inside when it is relative, does not climb out with "..", and
// its folder, resolved by the system (symbolic links followed, ".." after a link taken from
// where the link leads), is that folder or one below it, compared a whole name at a time.

// Where a name stands.
enum class Placement {
  Inside,
  Outside,
  // Its folder does not exist, or is no folder (a file stands on its way): nothing is there.
  NoFolder,
  // Its folder cannot be resolved (a folder on its way cannot be searched): it cannot be told.
  Unknown,
};

// The folder the build runs in, resolved, and the folders of names resolved so far.
struct SiteBounds {
  bool Resolved = false;
  std::string Root;
  std::unordered_map<std::string, Placement> Folders;
};

// The folder the build runs in, as it is now.
SiteBounds BoundsOfWorkingFolder();

// Where `name` stands; each folder is resolved once.
Placement PlaceOf(SiteBounds& bounds, const std::string& name);
