#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "system/name_look.h"
#include "walk/build.h"
#include "watch/watch_hooks.h"

// A watch: the site built, then built again whenever a file that the last build read or tried
// to read changes, until an interrupt ends it.

// One look at an input, by the name the build read it by.
struct InputLook {
  std::string Name;
  // Whether the system could look at the name at all (a folder on its way may not be
  // searched); what it saw when it could.
  bool Looked = false;
  NameLook Look;
};

// Looks at each of `names`, in order.
std::vector<InputLook> LookAtInputs(const std::vector<std::string>& names);

// Whether two looks at one name tell the same: both saw nothing, or the same file, of the
// same kind, size, time of last writing and time of the last change to its status, reached
// by the same link; as much as the system tells.
bool SameInput(const InputLook& a, const InputLook& b);

// The names whose looks differ between `before` and `now`, two looks at the same names in the
// same order, in that order.
std::vector<std::string> ChangedInputs(const std::vector<InputLook>& before,
                                       const std::vector<InputLook>& now);

// The names of `after`, looks at a build's inputs once it ended, that changed while the build
// ran: those whose looks differ from `before`, taken before it began, and those last written
// from `startNs` to `endNs` (times as file times are told), the build's own time, but for the
// files that `pages` (looks at the pages the build began) reach, as the build's own pages are
// no change. A name that `before` lacks is told by its time alone.
std::vector<std::string> ChangedMeanwhile(const std::vector<InputLook>& before,
                                          const std::vector<InputLook>& after,
                                          const std::vector<InputLook>& pages, std::int64_t startNs,
                                          std::int64_t endNs);

// A build again's own time begins this much before it does, for ChangedMeanwhile: a file's
// time is told by a clock that ticks every few milliseconds, and may come before the moment it
// was written. The watch builds again once nothing has changed for longer, so no change that
// made the build falls within it; the first build's time begins with it, so that inputs
// written just before the watch began are not taken for changes.
constexpr std::int64_t BuildTimeMarginNs = 50'000'000;

// The folders on the way to each input, and to the name that a link at its end leads to,
// each once, nearest first: a change in any of them can change what the name reaches. A name
// without a folder of its own is on the way from the working folder, ".".
std::vector<std::string> FoldersOnTheWay(const std::vector<InputLook>& inputs);

// Changes close together (an editor's write then rename, a checkout) make one build: the watch
// builds again once nothing has changed for this long.
constexpr int QuietMilliseconds = 100;

// Where the system tells of no changes, the inputs are looked at this often, so that a change
// is seen within a second; looking at 10,000 names takes about 15 ms.
constexpr int LookMilliseconds = 250;

// One build, as the command line asks for it.
using Builder = std::function<BuildOutcome(BuildSettings& settings)>;

// How a watch ended.
enum class WatchEnd {
  // An interrupt came, between builds or during one, whose pages being built were written.
  Interrupted,
  // Memory ran out, in a build or in the watch, which said so.
  OutOfMemory,
};

// Builds by `build` with `settings`, then again whenever an input of the last build changes,
// each time after a line that names what changed, until an interrupt comes. The builds record
// into the settings' record, or into one of the watch's own. `hooks` hear of each build (the
// record then notes the pages' digests), once the watch has said that it watches.
WatchEnd WatchSite(BuildSettings settings, const Builder& build, const WatchHooks& hooks = {});
