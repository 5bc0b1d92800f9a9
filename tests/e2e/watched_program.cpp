/*
 * Carries a program from start to exit on top of the platform's Spawn, ReadOutput, Reap and Kill.
 * One thread per stream appends to its own buffer under mutex_ and signals changed_, on which the
 * test's thread waits. The handles are closed only after both threads are joined, since the
 * threads read from them.
 */
#include "watched_program.h"

#include "wine_chatter.h"

WatchedProgram::~WatchedProgram() {
  if (running_) {
    Kill();
    Reap(std::chrono::seconds(10));
    running_ = false;
  }
  // The writing ends close with the program, and the readers see their ends.
  if (reader_.joinable())
    reader_.join();
  if (errorReader_.joinable())
    errorReader_.join();
  CloseHandles();
}

bool WatchedProgram::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder, bool errorsInConsole) {
  if (!Spawn(program, arguments, folder, errorsInConsole))
    return false;
  running_ = true;
  reader_ = std::thread([this] { ReadOutput(false); });
  errorReader_ = std::thread([this] { ReadOutput(true); });
  return true;
}

bool WatchedProgram::WaitFor(const std::string& text, int times,
                             std::chrono::milliseconds timeout) {
  return WaitUntil([&](const std::string& console) { return Occurrences(console, text) >= times; },
                   timeout);
}

bool WatchedProgram::WaitUntil(const std::function<bool(const std::string& console)>& done,
                               std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait also ends when the console closes, so `done` is asked once more to tell a match in
  // the last output from none at all. It runs with mutex_ held, so it must not call Console() or
  // Errors().
  return changed_.wait_for(lock, timeout, [&] { return done(printed_) || closed_; }) &&
         done(printed_);
}

std::string WatchedProgram::Console() {
  std::lock_guard<std::mutex> lock(mutex_);
  return printed_;
}

std::string WatchedProgram::Errors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return WithoutWineChatter(errorsPrinted_);
}

int WatchedProgram::WaitForExit(std::chrono::milliseconds timeout) {
  if (running_) {
    if (!Reap(timeout)) {
      Kill();
      Reap(std::chrono::seconds(10));
      // Replaces the status Reap stored for the kill itself; later calls give it again, as
      // running_ is false by then.
      status_ = KilledAfterTimeout;
    }
    running_ = false;
  }
  if (reader_.joinable())
    reader_.join();
  if (errorReader_.joinable())
    errorReader_.join();
  return status_;
}

void WatchedProgram::Append(bool errors, const char* bytes, std::size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  (errors ? errorsPrinted_ : printed_).append(bytes, length);
  changed_.notify_all();
}

void WatchedProgram::Ended(bool errors) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Standard error may end first, while the console can still print what a wait looks for.
  if (!errors)
    closed_ = true;
  changed_.notify_all();
}

int Occurrences(const std::string& console, const std::string& text) {
  int count = 0;
  for (std::size_t at = console.find(text); at != std::string::npos;
       at = console.find(text, at + text.size()))
    ++count;
  return count;
}
