#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A program run in a folder of its own, its console (standard output) and its standard error
// each read on a thread as they come, so that a test can wait for what it prints, with a
// timeout, poke it and end it. The two are apart, as under wine standard error holds wine's
// own lines too, which are no part of what the program prints. A test never hangs on it:
// every wait has a timeout, and a program still running when its WatchedProgram goes is
// killed.
class WatchedProgram {
 public:
  WatchedProgram() = default;
  WatchedProgram(const WatchedProgram&) = delete;
  WatchedProgram& operator=(const WatchedProgram&) = delete;
  ~WatchedProgram();

  // Starts `program` with `arguments` in `folder`; false when it cannot be started. With
  // `errorsInConsole`, standard error goes into the console, in the order written, as on a
  // terminal, and Errors() stays empty (for POSIX systems, where no wine writes there).
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder, bool errorsInConsole = false);

  // Waits up to `timeout` for the console to hold `text` `times` times, or more; false when it
  // did not by then, or the program ended before.
  bool WaitFor(const std::string& text, int times, std::chrono::milliseconds timeout);

  // Waits up to `timeout` for `done` to hold of the console printed so far; false when it did
  // not by then, or the program ended before.
  bool WaitUntil(const std::function<bool(const std::string& console)>& done,
                 std::chrono::milliseconds timeout);

  // What the program printed so far on standard output.
  std::string Console();

  // What the program printed so far on standard error, but for wine's own lines.
  std::string Errors();

  // The program's process: its id on POSIX systems, its handle on Windows; -1 before it starts.
  std::intptr_t Process() const { return process_; }

  // Sends the signal `signal` (SIGINT, SIGTERM); false where signals cannot be sent.
  bool Signal(int signal);

  // Waits up to `timeout` for the program to end, and kills it when it did not. Gives its exit
  // status; -N when signal N ended it (POSIX); KilledAfterTimeout when it had to be killed.
  int WaitForExit(std::chrono::milliseconds timeout);

  // What WaitForExit gives for a program that did not end in time.
  static constexpr int KilledAfterTimeout = -1000;

 private:
  // The platform's part: starting, reading, signalling, waiting and killing.
  bool Spawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder, bool errorsInConsole);
  // Reads the console (`errors` false) or standard error to its end.
  void ReadOutput(bool errors);
  // Waits up to `timeout` for the end; false when the program still runs.
  bool Reap(std::chrono::milliseconds timeout);
  void Kill();
  void CloseHandles();

  // Appends what the program printed on the console, or on standard error, for the waits.
  void Append(bool errors, const char* bytes, std::size_t length);
  // The console, or standard error, reached its end.
  void Ended(bool errors);

  // The process (pid or handle) and the reading ends of its console and its standard error.
  std::intptr_t process_ = -1;
  std::intptr_t console_ = -1;
  std::intptr_t errors_ = -1;
  bool running_ = false;
  int status_ = 0;
  std::thread reader_;
  std::thread errorReader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string printed_;
  std::string errorsPrinted_;
  bool closed_ = false;
};

// Counts the times `text` stands in `console`, the ones after another not overlapping it.
int Occurrences(const std::string& console, const std::string& text);
