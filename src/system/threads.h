#pragma once

#include <cstddef>

// A thread of the program's own, started with a stack of a size it chooses: the threads that
// write pages need little, and a stack the system sizes for any thread (8 MiB, say) is address
// space that a limit on memory counts, taken from the build.
struct Thread {
  // The system's, or the standard library's, thread; null when none was started.
  void* Handle = nullptr;
};

// Starts `run(argument)` on a new thread with a stack of about `stackBytes` (where the system
// lets the program choose it); false when no thread can be had.
bool StartThread(Thread& thread, void (*run)(void*), void* argument, std::size_t stackBytes);

// Waits for the thread to end.
void JoinThread(Thread& thread);
