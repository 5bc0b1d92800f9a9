#include "cli/watch.h"

#include <chrono>
#include <filesystem>
#include <new>
#include <set>
#include <utility>

#include "cli/options.h"
#include "site/console.h"
#include "site/done_trees.h"
#include "system/file_events.h"
#include "system/interrupts.h"

namespace {

using Clock = std::chrono::steady_clock;

bool SameInputs(const std::vector<InputLook>& a, const std::vector<InputLook>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i != a.size(); ++i)
    if (!SameInput(a[i], b[i]))
      return false;
  return true;
}

// Each folder on the way to `name`, the nearest first, into `folders` when not there yet.
void AddFoldersOnTheWay(const std::string& name, std::set<std::string>& seen,
                        std::vector<std::string>& folders) {
  std::filesystem::path way = std::filesystem::path(name).parent_path();
  for (;;) {
    std::string folder = way.empty() ? std::string(".") : way.string();
    if (seen.insert(folder).second)
      folders.push_back(folder);
    // The root is its own parent.
    if (way.empty() || way == way.parent_path())
      return;
    way = way.parent_path();
  }
}

// Waits `length`, taking in any word of changes meanwhile; false when an interrupt came.
bool Pause(FileEvents& events, Clock::duration length) {
  Clock::time_point end = Clock::now() + length;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0)
      return true;
    if (WaitForEvents(events, static_cast<int>(left.count())) == WaitEnd::Interrupt)
      return false;
  }
}

// Watches the inputs as the last build left them, and waits until they change and then stay
// unchanged for QuietMilliseconds. Gives the names that changed, or none once interrupted.
std::vector<std::string> NextChange(FileEvents& events, const std::vector<std::string>& names) {
  std::vector<InputLook> looks = LookAtInputs(names);
  WatchFiles(events, names, FoldersOnTheWay(looks));
  // Looked at again once watched: a change between the two looks is then told by the system,
  // or seen by this one. What the build wrote itself came before both, and is no change.
  const std::vector<InputLook> built = LookAtInputs(names);
  const auto quiet = std::chrono::milliseconds(QuietMilliseconds);
  Clock::time_point looked = Clock::now();
  for (;;) {
    WaitEnd end = WaitForEvents(events, events.Complete ? WaitWithoutEnd : LookMilliseconds);
    if (end == WaitEnd::Interrupt)
      return {};
    // Word of changes beside the inputs (an editor's backup, a file made in a folder on the
    // way) can come often: the inputs are looked at no more often than this.
    if (!Pause(events, looked + quiet - Clock::now()))
      return {};
    std::vector<InputLook> now = LookAtInputs(names);
    looked = Clock::now();
    if (SameInputs(now, built))
      continue;
    for (;;) {
      if (!Pause(events, quiet))
        return {};
      std::vector<InputLook> later = LookAtInputs(names);
      if (SameInputs(later, now))
        break;
      now = std::move(later);
    }
    looked = Clock::now();
    // Changed and changed back is no change.
    std::vector<std::string> changed = ChangedInputs(built, now);
    if (!changed.empty())
      return changed;
  }
}

}  // namespace

std::vector<InputLook> LookAtInputs(const std::vector<std::string>& names) {
  std::vector<InputLook> looks(names.size());
  for (std::size_t i = 0; i != names.size(); ++i) {
    looks[i].Name = names[i];
    looks[i].Looked = LookAtName(names[i].c_str(), looks[i].Look);
  }
  return looks;
}

bool SameInput(const InputLook& a, const InputLook& b) {
  if (a.Looked != b.Looked || a.Look.Exists != b.Look.Exists ||
      a.Look.Resolved != b.Look.Resolved)
    return false;
  if (!a.Look.Exists)
    return true;
  const FileStatus& x = a.Look.Status;
  const FileStatus& y = b.Look.Status;
  if (x.Identified || y.Identified)
    return SameLook(x, y);
  // A system that tells no identity tells what else it can.
  return x.Regular == y.Regular && x.Size == y.Size && x.ModifiedNs == y.ModifiedNs;
}

std::vector<std::string> ChangedInputs(const std::vector<InputLook>& before,
                                       const std::vector<InputLook>& now) {
  std::vector<std::string> changed;
  for (std::size_t i = 0; i != before.size() && i != now.size(); ++i)
    if (!SameInput(before[i], now[i]))
      changed.push_back(before[i].Name);
  return changed;
}

std::vector<std::string> FoldersOnTheWay(const std::vector<InputLook>& inputs) {
  std::set<std::string> seen;
  std::vector<std::string> folders;
  for (const InputLook& input : inputs) {
    AddFoldersOnTheWay(input.Name, seen, folders);
    if (!input.Look.Resolved.empty())
      AddFoldersOnTheWay(input.Look.Resolved, seen, folders);
  }
  return folders;
}

int WatchSite(BuildSettings settings, const Builder& build) {
  const volatile std::sig_atomic_t* interrupted = CatchInterrupts();
  BuildRecord record;
  settings.Record = &record;
  settings.Stop = interrupted;
  // The program goes on after each build, so the trees a build ends with are released as it
  // ends, not kept while the watch waits.
  LeaveTreesAtExit(false);
  FileEvents events;
  int status = 0;
  try {
    std::vector<std::string> changed;
    for (;;) {
      if (!changed.empty())
        TellRebuilding(changed.front().c_str(), changed.size() - 1);
      BuildOutcome outcome = build(settings);
      if (outcome.OutOfMemory) {
        status = ExitOutOfMemory;
        break;
      }
      if (*interrupted)
        break;
      changed = NextChange(events, record.Inputs);
      if (changed.empty())
        break;
    }
  } catch (const std::bad_alloc&) {
    TellOutOfMemory();
    status = ExitOutOfMemory;
  }
  StopWatching(events);
  return status;
}
