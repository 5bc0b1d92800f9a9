// Programs as Windows runs them: CreateProcess, the console and standard error each through an
// anonymous pipe, TerminateProcess. A console control event reaches only the processes of one
// console, which a test run without one (under CTest, under wine) has not: no signal can be
// sent here.
#include "watched_program.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// A word of a command line, quoted as the C runtime reads it back.
std::string Quoted(const std::string& word) {
  std::string quoted = "\"";
  std::size_t slashes = 0;
  for (char c : word) {
    // Backslashes are held back and counted, because how they are written depends on what follows
    // the run.
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Before a quote the run is doubled and one more escapes the quote, so one backslash and a
    // quote become three backslashes and a quote. Before another character, as in C:\dir, the run
    // stays as it is.
    quoted.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    quoted += c;
  }
  // The closing quote comes next, so a trailing run is doubled: one backslash at the end becomes
  // two, which read back as one and leave the quote to close the word.
  quoted.append(slashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace

bool WatchedProgram::Spawn(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder, bool errorsInConsole) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inherited, 0))
    return false;
  HANDLE errorReading = nullptr;
  HANDLE errorWriting = nullptr;
  if (!CreatePipe(&errorReading, &errorWriting, &inherited, 0)) {
    CloseHandle(reading);
    CloseHandle(writing);
    return false;
  }
  // The pipes were made with both ends inheritable; this keeps the reading ends out of the child.
  SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errorReading, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = writing;
  startup.hStdError = errorsInConsole ? writing : errorWriting;
  std::string line = Quoted(program);
  for (const std::string& argument : arguments)
    line += " " + Quoted(argument);
  PROCESS_INFORMATION started = {};
  const std::string where = folder.string();
  // With no application name given, the program is taken from the first quoted word of the line.
  // Handle inheritance is on so that the child can use the standard handles set above.
  BOOL ok = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, where.c_str(),
                           &startup, &started);
  // The child has its own copies. Were these kept open, ReadFile would not see the pipe end when
  // the child exits, and joining the reader would hang.
  CloseHandle(writing);
  CloseHandle(errorWriting);
  if (nothing != INVALID_HANDLE_VALUE)
    CloseHandle(nothing);
  if (!ok) {
    CloseHandle(reading);
    CloseHandle(errorReading);
    return false;
  }
  CloseHandle(started.hThread);
  process_ = reinterpret_cast<std::intptr_t>(started.hProcess);
  console_ = reinterpret_cast<std::intptr_t>(reading);
  errors_ = reinterpret_cast<std::intptr_t>(errorReading);
  return true;
}

void WatchedProgram::ReadOutput(bool errors) {
  HANDLE from = AsHandle(errors ? errors_ : console_);
  char block[4096];
  DWORD got = 0;
  while (ReadFile(from, block, sizeof block, &got, nullptr) && got > 0)
    Append(errors, block, got);
  Ended(errors);
}

bool WatchedProgram::Signal(int) {
  return false;
}

bool WatchedProgram::Reap(std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(AsHandle(process_), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return false;
  DWORD code = 0;
  GetExitCodeProcess(AsHandle(process_), &code);
  status_ = static_cast<int>(code);
  return true;
}

void WatchedProgram::Kill() {
  // This does not wait for the process to be gone, so callers Reap afterwards; the 1 becomes the
  // exit code Reap stores.
  TerminateProcess(AsHandle(process_), 1);
}

void WatchedProgram::CloseHandles() {
  // The process handle is kept until now because Reap needs it for the wait and the exit code. -1
  // marks a handle not held, so a repeated call closes nothing twice.
  if (process_ != -1)
    CloseHandle(AsHandle(process_));
  if (console_ != -1)
    CloseHandle(AsHandle(console_));
  if (errors_ != -1)
    CloseHandle(AsHandle(errors_));
  process_ = -1;
  console_ = -1;
  errors_ = -1;
}
