// File events where the program knows of none (systems that are neither Linux nor Windows):
// nothing is watched, and a wait is a sleep that an interrupt cuts short, looking at the flag
// every little while, as standard C++ has nothing else to wait on.
#include "system/file_events.h"

#include <chrono>
#include <thread>

#include "system/interrupts.h"

namespace {

// How often a wait looks at the interrupt's flag: an interrupt ends the watch this soon.
constexpr int FlagMilliseconds = 50;

}  // namespace

void WatchFiles(FileEvents& events, const std::vector<std::string>&,
                const std::vector<std::string>&) {
  StopWatching(events);
}

WaitEnd WaitForEvents(FileEvents&, int milliseconds) {
  const volatile std::sig_atomic_t* interrupted = CatchInterrupts();
  using Clock = std::chrono::steady_clock;
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (*interrupted)
      return WaitEnd::Interrupt;
    std::chrono::milliseconds slice(FlagMilliseconds);
    if (milliseconds != WaitWithoutEnd) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0)
        return WaitEnd::Timeout;
      if (left < slice)
        slice = left;
    }
    std::this_thread::sleep_for(slice);
  }
}

void StopWatching(FileEvents& events) {
  events.Handles.clear();
  events.Complete = false;
}
