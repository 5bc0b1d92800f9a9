// Threads where the program cannot choose a stack's size (Windows, whose threads reserve their
// stacks without counting them against a limit, and any other system): std::thread, with the
// stack the system gives.
#include "system/threads.h"

#include <new>
#include <system_error>
#include <thread>

bool StartThread(Thread& thread, void (*run)(void*), void* argument, std::size_t) {
  try {
    thread.Handle = new std::thread(run, argument);
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

void JoinThread(Thread& thread) {
  std::thread* started = static_cast<std::thread*>(thread.Handle);
  if (started == nullptr)
    return;
  started->join();
  delete started;
  thread.Handle = nullptr;
}
