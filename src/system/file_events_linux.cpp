// File events as Linux tells them: one inotify instance watches each input file (so that a
// write through any of its names, or through a link, is seen) and each folder on the way to
// it (so that a name made, removed or renamed over is seen). A folder's own writes are not
// asked for: a log written beside the inputs never wakes the watch.
#include "system/file_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "system/interrupts.h"

namespace {

constexpr std::uint32_t FileMask =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t FolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// Whether adding a watch of `name` failed only because the name reaches nothing (or no
// folder): a watch of a folder on its way tells when it does.
bool ReachesNothing(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
}

bool Watch(int descriptor, const std::string& name, std::uint32_t mask) {
  return inotify_add_watch(descriptor, name.c_str(), mask) >= 0 || ReachesNothing(errno);
}

// Reads every event told so far; their kinds do not matter, as the watch looks at its inputs.
void TakeEvents(int descriptor) {
  alignas(inotify_event) char buffer[16384];
  while (read(descriptor, buffer, sizeof buffer) > 0) {
  }
}

void TakeWakes(int descriptor) {
  char buffer[64];
  while (read(descriptor, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

void WatchFiles(FileEvents& events, const std::vector<std::string>& files,
                const std::vector<std::string>& folders) {
  // A fresh instance: the watches of files replaced since are dropped with the old one.
  StopWatching(events);
  int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0)
    return;
  events.Handles.push_back(descriptor);
  bool complete = true;
  for (const std::string& folder : folders)
    complete = Watch(descriptor, folder, FolderMask) && complete;
  for (const std::string& file : files)
    complete = Watch(descriptor, file, FileMask) && complete;
  events.Complete = complete;
}

WaitEnd WaitForEvents(FileEvents& events, int milliseconds) {
  const volatile std::sig_atomic_t* interrupted = CatchInterrupts();
  using Clock = std::chrono::steady_clock;
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (*interrupted)
      return WaitEnd::Interrupt;
    pollfd waits[2];
    nfds_t count = 0;
    int wake = static_cast<int>(InterruptHandle());
    if (wake >= 0)
      waits[count++] = pollfd{wake, POLLIN, 0};
    nfds_t firstEvents = count;
    for (std::intptr_t handle : events.Handles)
      if (count < 2)
        waits[count++] = pollfd{static_cast<int>(handle), POLLIN, 0};
    int timeout = -1;
    if (milliseconds != WaitWithoutEnd) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    int ready = poll(waits, count, timeout);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0) {
      // No word can come: the watch must look for itself, and a wait of no end would be
      // none at all.
      events.Complete = false;
      usleep(static_cast<useconds_t>(timeout >= 0 && timeout < 250 ? timeout : 250) * 1000);
      return WaitEnd::Timeout;
    }
    if (ready == 0)
      return WaitEnd::Timeout;
    if (wake >= 0 && (waits[0].revents & POLLIN) != 0)
      TakeWakes(wake);
    if (*interrupted)
      return WaitEnd::Interrupt;
    if (firstEvents < count && waits[firstEvents].revents != 0) {
      TakeEvents(waits[firstEvents].fd);
      return WaitEnd::Event;
    }
  }
}

void StopWatching(FileEvents& events) {
  for (std::intptr_t handle : events.Handles)
    close(static_cast<int>(handle));
  events.Handles.clear();
  events.Complete = false;
}
