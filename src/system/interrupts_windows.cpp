// Interrupts as Windows delivers them: Ctrl-C and Ctrl-Break reach a console control handler,
// which the system runs on a thread of its own. It sets the flag and an event, which a wait
// waits on beside its own handles. Closing the console, logging off and shutting down are
// left to the system's default, which ends the program.
#include "system/interrupts.h"

#include <windows.h>

namespace {

// The handler reaches nothing but what stands at namespace scope. The flag is written on the
// handler's thread and read on the program's: a word, written once, which every Windows
// machine shows to the other thread whole.
volatile std::sig_atomic_t Interrupted = 0;
HANDLE Wake = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
    return FALSE;
  Interrupted = 1;
  if (Wake != nullptr)
    SetEvent(Wake);
  return TRUE;
}

}  // namespace

const volatile std::sig_atomic_t* CatchInterrupts() {
  if (Wake == nullptr) {
    // Set once and never reset: every wait after an interrupt ends at once.
    Wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControl, TRUE);
  }
  return &Interrupted;
}

std::intptr_t InterruptHandle() {
  return Wake != nullptr ? reinterpret_cast<std::intptr_t>(Wake) : NoInterruptHandle;
}
