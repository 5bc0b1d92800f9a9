#pragma once

#include <csignal>
#include <cstdint>

// The interrupts that end a watch: SIGINT and SIGTERM on POSIX systems, Ctrl-C and Ctrl-Break
// on Windows. Until they are caught, each ends the program at once, as the system does by
// default; a plain build never catches them.

// Catches the interrupts from now on: each sets the flag returned, and the program goes on, to
// end once it sees the flag. Called again, returns the same flag.
const volatile std::sig_atomic_t* CatchInterrupts();

// What a wait for the system's events can wait on beside them, so that an interrupt ends it at
// once: a descriptor that turns readable (POSIX), an event that is set (Windows). NoInterruptHandle
// before CatchInterrupts, or where the system has none; a wait must then look at the flag every
// little while.
std::intptr_t InterruptHandle();

// What InterruptHandle gives when there is none.
constexpr std::intptr_t NoInterruptHandle = -1;
