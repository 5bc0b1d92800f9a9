#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system's word that a file or folder being watched may have changed, so that a watch
// looks at its inputs only then and is idle otherwise: inotify on Linux, change notifications
// on Windows. Where the system gives no such word, or cannot watch all that is asked, the
// watch must look every little while instead.
struct FileEvents {
  // The system's handles: inotify's descriptor on Linux, one change notification a folder on
  // Windows; none where nothing is watched.
  std::vector<std::intptr_t> Handles;
  // Whether all that was asked is watched, so that a change to any of it ends a wait.
  bool Complete = false;
};

// Watches, in place of what `events` watched, each file of `files`, the one its name reaches
// now (written, its times or links changed, renamed, removed), and each folder of `folders`
// (a name in it made, removed or renamed). A name that reaches nothing is passed over: a
// folder on its way, watched, tells of its making. Windows watches a file through its folder,
// which must be among `folders`, and watches at most 63 folders.
void WatchFiles(FileEvents& events, const std::vector<std::string>& files,
                const std::vector<std::string>& folders);

// What ended a wait.
enum class WaitEnd { Event, Interrupt, Timeout };

// A wait's length that never ends it.
constexpr int WaitWithoutEnd = -1;

// Waits up to `milliseconds` for word of a change to what is watched, or for an interrupt,
// which it catches as CatchInterrupts does, and takes in every word told so far. With nothing
// watched, waits for an interrupt or the time alone.
WaitEnd WaitForEvents(FileEvents& events, int milliseconds);

// Stops watching, and gives the handles back to the system.
void StopWatching(FileEvents& events);
