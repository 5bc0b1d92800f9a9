// Interrupts as POSIX systems deliver them: SIGINT and SIGTERM, caught by sigaction. The
// handler sets the flag and writes a byte into a pipe, which a wait polls beside its own
// descriptors: a signal that comes between a look at the flag and the wait still ends the wait.
#include "system/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A signal handler reaches nothing but what stands at namespace scope.
volatile std::sig_atomic_t Interrupted = 0;
int WakeRead = -1;
int WakeWrite = -1;

extern "C" void OnInterrupt(int) {
  int saved = errno;
  Interrupted = 1;
  // The pipe is not read until the wait: a full one has a byte to wake it already.
  char byte = 0;
  if (WakeWrite >= 0 && write(WakeWrite, &byte, 1) < 0) {
  }
  errno = saved;
}

bool Unblocked(int descriptor) {
  int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0 &&
         fcntl(descriptor, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

const volatile std::sig_atomic_t* CatchInterrupts() {
  if (WakeRead < 0) {
    int ends[2];
    if (pipe(ends) == 0) {
      if (Unblocked(ends[0]) && Unblocked(ends[1])) {
        WakeRead = ends[0];
        WakeWrite = ends[1];
      } else {
        close(ends[0]);
        close(ends[1]);
      }
    }
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A page being written when the signal comes goes on being written: a call that waits
    // (opening a named pipe, writing into one) goes on waiting.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  return &Interrupted;
}

std::intptr_t InterruptHandle() {
  return WakeRead;
}
