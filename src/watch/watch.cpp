#include "watch/watch.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "console/console.h"
#include "system/file_events.h"
#include "system/file_status.h"
#include "system/interrupts.h"
#include "walk/done_trees.h"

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

// Waits until the inputs stay as they are for QuietMilliseconds, from `now`, a look at them;
// leaves the last look in `now`. False when an interrupt came.
bool WaitUntilQuiet(FileEvents& events, const std::vector<std::string>& names,
                    std::vector<InputLook>& now) {
  for (;;) {
    if (!Pause(events, std::chrono::milliseconds(QuietMilliseconds)))
      return false;
    std::vector<InputLook> later = LookAtInputs(names);
    if (SameInputs(later, now))
      return true;
    now = std::move(later);
  }
}

// What a watch waits for after a build: the names that changed, and a look at the build's
// inputs once they were still.
struct Change {
  std::vector<std::string> Names;
  std::vector<InputLook> Looks;
};

// Watches the inputs as the last build left them, and waits until they change and then stay
// unchanged for QuietMilliseconds; an input that changed while the build ran, from `before`
// (looks taken before it began) and `startNs` (when it began), has changed already. Gives no
// names once interrupted.
Change NextChange(FileEvents& events, const BuildRecord& record,
                  const std::vector<InputLook>& before, std::int64_t startNs) {
  const std::vector<std::string>& names = record.Inputs;
  Change change;
  const std::vector<std::string> folders = FoldersOnTheWay(LookAtInputs(names));
  WatchFiles(events, names, folders);
  // Looked at again once watched: a change between the two looks is then told by the system,
  // or seen by this one. What the build wrote itself came before both, and is no change.
  const std::vector<InputLook> built = LookAtInputs(names);
  // The pages the build wrote are no change; looked at only when an input seems to have
  // changed meanwhile, as a site has many more pages than inputs.
  std::int64_t endNs = NowNs();
  std::vector<std::string> meanwhile = ChangedMeanwhile(before, built, {}, startNs, endNs);
  if (!meanwhile.empty())
    meanwhile = ChangedMeanwhile(before, built, LookAtInputs(record.Pages), startNs, endNs);
  if (!meanwhile.empty()) {
    change.Looks = built;
    if (WaitUntilQuiet(events, names, change.Looks))
      change.Names = std::move(meanwhile);
    return change;
  }
  const auto quiet = std::chrono::milliseconds(QuietMilliseconds);
  Clock::time_point looked = Clock::now();
  for (;;) {
    WaitEnd end = WaitForEvents(events, events.Complete ? WaitWithoutEnd : LookMilliseconds);
    if (end == WaitEnd::Interrupt)
      return change;
    // Word of changes beside the inputs (an editor's backup, a file made in a folder on the
    // way) can come often: the inputs are looked at no more often than this.
    if (!Pause(events, looked + quiet - Clock::now()))
      return change;
    // The word may be of a folder on the way made, or of a file replaced: watched afresh
    // before the look, a name made in that folder after it is told too.
    if (end == WaitEnd::Event)
      WatchFiles(events, names, folders);
    change.Looks = LookAtInputs(names);
    looked = Clock::now();
    if (SameInputs(change.Looks, built))
      continue;
    if (!WaitUntilQuiet(events, names, change.Looks))
      return change;
    looked = Clock::now();
    // Changed and changed back is no change.
    change.Names = ChangedInputs(built, change.Looks);
    if (!change.Names.empty())
      return change;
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
  if (a.Looked != b.Looked || a.Look.Exists != b.Look.Exists || a.Look.Resolved != b.Look.Resolved)
    return false;
  if (!a.Look.Exists)
    return true;
  const FileStatus& x = a.Look.Status;
  const FileStatus& y = b.Look.Status;
  if (x.Identified || y.Identified)
    return SameLook(x, y);
  // A system that tells no identity tells what else it can. The change time is set by no
  // call: an edit to as many bytes with its time of last writing put back still moves it.
  return x.Regular == y.Regular && x.Size == y.Size && x.ModifiedNs == y.ModifiedNs &&
         x.ChangedNs == y.ChangedNs;
}

std::vector<std::string> ChangedInputs(const std::vector<InputLook>& before,
                                       const std::vector<InputLook>& now) {
  std::vector<std::string> changed;
  for (std::size_t i = 0; i != before.size() && i != now.size(); ++i)
    if (!SameInput(before[i], now[i]))
      changed.push_back(before[i].Name);
  return changed;
}

std::vector<std::string> ChangedMeanwhile(const std::vector<InputLook>& before,
                                          const std::vector<InputLook>& after,
                                          const std::vector<InputLook>& pages, std::int64_t startNs,
                                          std::int64_t endNs) {
  std::map<std::string, const InputLook*> earlier;
  for (const InputLook& look : before)
    earlier[look.Name] = &look;
  std::set<std::string> pageNames;
  std::set<std::pair<std::uint64_t, std::uint64_t>> pageFiles;
  for (const InputLook& page : pages) {
    pageNames.insert(page.Name);
    if (page.Look.Exists && page.Look.Status.Identified)
      pageFiles.emplace(page.Look.Status.Device, page.Look.Status.Inode);
  }
  std::vector<std::string> changed;
  for (const InputLook& look : after) {
    const FileStatus& status = look.Look.Status;
    auto found = earlier.find(look.Name);
    bool differs = found != earlier.end() && !SameInput(*found->second, look);
    bool writtenMeanwhile =
        look.Look.Exists && status.ModifiedNs >= startNs && status.ModifiedNs <= endNs;
    if (!differs && !writtenMeanwhile)
      continue;
    if (pageNames.count(look.Name) > 0 || (look.Look.Exists && status.Identified &&
                                           pageFiles.count({status.Device, status.Inode}) > 0))
      continue;
    changed.push_back(look.Name);
  }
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

namespace {

// The console's taps, set into a build's news for as long as this lives, and cleared however
// the build ends, so that no tap outlives the news it fills.
struct Tapped {
  explicit Tapped(BuildEnd& heard) {
    TapProblemLines(&heard.Problems);
    TapLocatedLines(&heard.Located);
  }
  Tapped(const Tapped&) = delete;
  Tapped& operator=(const Tapped&) = delete;
  ~Tapped() {
    TapProblemLines(nullptr);
    TapLocatedLines(nullptr);
  }
};

// One build, as the hooks hear of it: they are told it begins, and its lines other than
// progress, as printed, and its located lines are tapped into `heard` while it runs.
BuildOutcome BuildHeard(BuildSettings& settings, const Builder& build, const WatchHooks& hooks,
                        BuildEnd& heard) {
  if (hooks.BuildBegins)
    hooks.BuildBegins();
  if (!hooks.BuildEnded)
    return build(settings);
  Tapped tapped(heard);
  return build(settings);
}

// Tells the hooks what the build numbered `number` left, once the watch has said it watches:
// the pages whose bytes changed since the build before, and those gone.
void TellWhatItLeft(const WatchHooks& hooks, BuildEnd& heard, const BuildRecord& record,
                    long long number, std::vector<BuildRecord::WrittenPage>& lastWritten) {
  heard.Number = number;
  heard.Changed = ChangedPages(lastWritten, record.Written);
  heard.Gone = GonePages(lastWritten, record.Written);
  for (const BuildRecord::WrittenPage& page : record.Written)
    heard.Pages.push_back(page.Name);
  heard.MarkupFiles = record.MarkupFiles;
  lastWritten = record.Written;
  hooks.BuildEnded(heard);
}

}  // namespace

WatchEnd WatchSite(BuildSettings settings, const Builder& build, const WatchHooks& hooks) {
  const volatile std::sig_atomic_t* interrupted = CatchInterrupts();
  // What the builds read is what the watch watches; a record the options asked for already
  // (for a depfile, or pruning) serves.
  BuildRecord ownRecord;
  if (settings.Record == nullptr)
    settings.Record = &ownRecord;
  // What changed in each build is told by the pages' digests.
  if (hooks.BuildEnded)
    settings.Record->Digests = true;
  std::vector<BuildRecord::WrittenPage> lastWritten;
  long long number = 0;
  const BuildRecord& record = *settings.Record;
  settings.Stop = interrupted;
  // The program goes on after each build, so the trees a build ends with are released as it
  // ends, not kept while the watch waits.
  LeaveTreesAtExit(false);
  FileEvents events;
  WatchEnd end = WatchEnd::Interrupted;
  try {
    Change change;
    for (;;) {
      if (!change.Names.empty())
        TellRebuilding(change.Names.front().c_str(), change.Names.size() - 1);
      std::int64_t startNs = NowNs() - (change.Names.empty() ? 0 : BuildTimeMarginNs);
      BuildEnd heard;
      ++number;
      BuildOutcome outcome = BuildHeard(settings, build, hooks, heard);
      if (outcome.OutOfMemory) {
        end = WatchEnd::OutOfMemory;
        break;
      }
      if (*interrupted)
        break;
      TellWatching(record.Inputs.size(), outcome.ProblemsTold);
      // The hooks' own line, such as where a server serves, comes after the watch's.
      if (hooks.BuildEnded)
        TellWhatItLeft(hooks, heard, record, number, lastWritten);
      // The inputs as they were when this build began, to tell those that changed while it ran.
      change = NextChange(events, record, change.Looks, startNs);
      if (change.Names.empty())
        break;
    }
  } catch (const std::bad_alloc&) {
    TellOutOfMemory();
    end = WatchEnd::OutOfMemory;
  }
  StopWatching(events);
  return end;
}
