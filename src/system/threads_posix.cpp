// Threads as POSIX systems start them: pthread_create, with the stack's size set.
#include "system/threads.h"

#include <pthread.h>

#include <new>

namespace {

// Kept on the heap, since StartThread may return before the new thread has read Run and Argument.
// Once started, Thread::Handle owns it until JoinThread deletes it.
struct Started {
  pthread_t Id;
  void (*Run)(void*);
  void* Argument;
};

void* RunStarted(void* started) {
  Started* thread = static_cast<Started*>(started);
  thread->Run(thread->Argument);
  return nullptr;
}

}  // namespace

bool StartThread(Thread& thread, void (*run)(void*), void* argument, std::size_t stackBytes) {
  Started* started = new (std::nothrow) Started{pthread_t(), run, argument};
  if (started == nullptr)
    return false;
  pthread_attr_t attributes;
  bool made = pthread_attr_init(&attributes) == 0;
  if (made) {
    // Below the system's least, its least is taken.
    if (pthread_attr_setstacksize(&attributes, stackBytes) != 0)
      pthread_attr_setstacksize(&attributes, static_cast<std::size_t>(PTHREAD_STACK_MIN));
    // The attributes are read during this call alone, so they can be destroyed right after it,
    // whether or not a thread was made.
    made = pthread_create(&started->Id, &attributes, RunStarted, started) == 0;
    pthread_attr_destroy(&attributes);
  }
  if (!made) {
    delete started;
    return false;
  }
  thread.Handle = started;
  return true;
}

void JoinThread(Thread& thread) {
  Started* started = static_cast<Started*>(thread.Handle);
  if (started == nullptr)
    return;
  // The join comes before the delete, as the thread may still be reading its record.
  pthread_join(started->Id, nullptr);
  delete started;
  thread.Handle = nullptr;
}
