// File events as Windows tells them: a change notification a folder, which is set when a
// name in it is made, removed or renamed, or a file in it is written. One wait takes at most
// 64 handles, the interrupt's among them, so more folders than that are not watched at all.
#include "system/file_events.h"

#include <windows.h>

#include <chrono>

#include "system/interrupts.h"

namespace {

constexpr DWORD Filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                         FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool ReachesNothing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME;
}

}  // namespace

void WatchFiles(FileEvents& events, const std::vector<std::string>& /*files*/,
                const std::vector<std::string>& folders) {
  StopWatching(events);
  if (folders.size() > MAXIMUM_WAIT_OBJECTS - 1)
    return;
  bool complete = true;
  for (const std::string& folder : folders) {
    HANDLE change = FindFirstChangeNotificationA(folder.c_str(), FALSE, Filter);
    if (change != INVALID_HANDLE_VALUE)
      events.Handles.push_back(reinterpret_cast<std::intptr_t>(change));
    else if (!ReachesNothing(GetLastError()))
      complete = false;
  }
  events.Complete = complete;
}

WaitEnd WaitForEvents(FileEvents& events, int milliseconds) {
  const volatile std::sig_atomic_t* interrupted = CatchInterrupts();
  if (*interrupted)
    return WaitEnd::Interrupt;
  HANDLE waits[MAXIMUM_WAIT_OBJECTS];
  DWORD count = 0;
  std::intptr_t wake = InterruptHandle();
  if (wake != NoInterruptHandle)
    waits[count++] = AsHandle(wake);
  DWORD firstEvents = count;
  for (std::intptr_t handle : events.Handles)
    if (count < MAXIMUM_WAIT_OBJECTS)
      waits[count++] = AsHandle(handle);
  DWORD timeout = milliseconds == WaitWithoutEnd ? INFINITE : static_cast<DWORD>(milliseconds);
  if (count == 0) {
    // Nothing to wait on but the flag.
    for (DWORD slept = 0; !*interrupted && (timeout == INFINITE || slept < timeout); slept += 50)
      Sleep(50);
    return *interrupted ? WaitEnd::Interrupt : WaitEnd::Timeout;
  }
  DWORD ended = WaitForMultipleObjects(count, waits, FALSE, timeout);
  if (*interrupted)
    return WaitEnd::Interrupt;
  if (ended == WAIT_TIMEOUT)
    return WaitEnd::Timeout;
  if (ended < WAIT_OBJECT_0 + firstEvents || ended >= WAIT_OBJECT_0 + count) {
    // No word can come: the watch must look for itself, and a wait of no end would be none
    // at all.
    events.Complete = false;
    Sleep(timeout < 250 ? timeout : 250);
    return WaitEnd::Timeout;
  }
  // Each folder that told of a change is asked to tell of the next.
  for (DWORD i = firstEvents; i != count; ++i)
    if (WaitForSingleObject(waits[i], 0) == WAIT_OBJECT_0)
      FindNextChangeNotification(waits[i]);
  return WaitEnd::Event;
}

void StopWatching(FileEvents& events) {
  for (std::intptr_t handle : events.Handles)
    FindCloseChangeNotification(AsHandle(handle));
  events.Handles.clear();
  events.Complete = false;
}
