// Interrupts as standard C++ catches them, on systems that are neither POSIX nor Windows:
// std::signal for SIGINT and SIGTERM, with nothing for a wait to wait on beside the flag.
#include "system/interrupts.h"

namespace {

// A signal handler reaches nothing but what stands at namespace scope.
volatile std::sig_atomic_t Interrupted = 0;
bool Caught = false;

extern "C" void OnInterrupt(int signal) {
  Interrupted = 1;
  // Some systems put the default back once a handler has run.
  std::signal(signal, OnInterrupt);
}

}  // namespace

const volatile std::sig_atomic_t* CatchInterrupts() {
  if (!Caught) {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    Caught = true;
  }
  return &Interrupted;
}

std::intptr_t InterruptHandle() {
  return NoInterruptHandle;
}
