#include "cli/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "cli/depfile.h"
#include "cli/options.h"
#include "console/console.h"
#include "record/page_manifest.h"
#include "record/prune.h"
#include "record/record_file.h"
#include "walk/build.h"
#include "walk/done_trees.h"
#include "watch/watch.h"

namespace {

// How many threads write the pages without -j: what the benchmark shows best (rebuilds gain up
// to four; a build into an empty folder gains as much from two), and never more than the
// machine runs at once.
int DefaultJobs() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 2 : static_cast<int>(std::min(4u, cores));
}

}  // namespace

bool NamesAFolder(const char* word) {
  std::error_code error;
  return std::filesystem::is_directory(word, error);
}

bool AnsweredAlready(const Options& options, Program program, int& status) {
  status = 0;
  if (!options.Error.empty()) {
    TellUsageError(options.Error.c_str());
    status = ExitUsage;
    return true;
  }
  if (options.Help) {
    TellUsage(UsageText(program).c_str());
    return true;
  }
  if (options.Version) {
    TellVersion(VersionText(program).c_str());
    return true;
  }
  return false;
}

BuildSettings SettingsOf(const Options& options, BuildRecord& record) {
  BuildSettings settings;
  // Pruning needs the pages begun, and what each file written holds; its list of pages is
  // no page's to write.
  if (options.Prune) {
    record.Digests = true;
    settings.Record = &record;
    settings.PageList = ManifestName;
  }
  // Watched, a site is built again and again: unchanged pages are left alone.
  settings.KeepUnchanged = options.KeepUnchanged || options.Watch;
  settings.Quiet = options.Quiet;
  // A watch is watched by a person, who is best told where each problem lies.
  settings.Explain = options.Explain || options.Watch;
  settings.Jobs = options.Jobs != 0 ? options.Jobs : DefaultJobs();
  if (!options.Depfile.empty())
    settings.Record = &record;
  return settings;
}

void Remember(KeptRecord& kept, BuildSettings& settings) {
  if (!settings.KeepUnchanged)
    return;
  kept.Path = RecordName;
  // Both programs build alike, and share the record.
  kept.Version = VersionText(Program::Builder);
  kept.Settings = std::string("explain=") + (settings.Explain ? "1" : "0") +
                  "\nlist=" + (settings.PageList != nullptr ? settings.PageList : "") +
                  "\nrecord=" + RecordName + "\n";
  settings.Remembering = &kept.Fresh;
  settings.Remembered = &kept.Memory;
  settings.RecordFile = RecordName;
  const char* tell = std::getenv("PAGEBUILDER_TELL_TAKEN");
  settings.TellTaken = tell != nullptr && std::strcmp(tell, "1") == 0;
}

BuildOutcome BuildOnce(const Options& options, BuildSettings& settings, KeptRecord& kept) {
  if (settings.Remembering != nullptr) {
    LoadKeptRecord(kept);
    kept.Fresh.Settings = kept.Settings;
  }
  BuildOutcome outcome = RunBuild(settings);
  // What a build that stopped early made, or took from the record before, serves no other;
  // a build that walked no page file leaves the record as it was.
  if (settings.Remembering != nullptr) {
    if (outcome.OutOfMemory || outcome.Stopped)
      DropRecordMade(kept);
    else if (!outcome.PagesWalked)
      KeepRecordBefore(kept);
    else
      try {
        KeepRecordMade(kept);
      } catch (const std::bad_alloc&) {
        // Without memory for the record, the next build is a full one.
        DropRecordMade(kept);
      }
  }
  // A build that ran out of memory, or was stopped, did not see all it would read: an
  // older depfile, of a whole build, is left as it was.
  if (!options.Depfile.empty() && settings.Record != nullptr && !outcome.OutOfMemory &&
      !outcome.Stopped) {
    long long toldBefore = ProblemsTold();
    WriteDepfile(options.Depfile, options.DepfileTarget, *settings.Record);
    outcome.ProblemsTold += ProblemsTold() - toldBefore;
  }
  if (options.Prune && settings.Record != nullptr) {
    long long toldBefore = ProblemsTold();
    try {
      PrunePages(outcome, *settings.Record);
    } catch (const std::bad_alloc&) {
      TellOutOfMemory();
      outcome.OutOfMemory = true;
    }
    outcome.ProblemsTold += ProblemsTold() - toldBefore;
  }
  return outcome;
}

bool EnterFolders(const Options& options, Program program) {
  for (const std::string& folder : options.Directories) {
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) {
      TellFolderNotEntered(folder.c_str(), error.message().c_str(), ProgramName(program));
      return false;
    }
  }
  return true;
}

int RunCommandLine(int argc, const char* const* argv) {
  Options options = ParseOptions(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0), NamesAFolder);
  int status = 0;
  if (AnsweredAlready(options, Program::Builder, status))
    return status;
  if (!EnterFolders(options, Program::Builder))
    return ExitUsage;
  BuildRecord record;
  BuildSettings settings = SettingsOf(options, record);
  KeptRecord kept;
  Remember(kept, settings);
  if (options.Watch) {
    WatchEnd end = WatchSite(settings, [&options, &kept](BuildSettings& watched) {
      return BuildOnce(options, watched, kept);
    });
    return end == WatchEnd::OutOfMemory ? ExitOutOfMemory : 0;
  }
  // The process ends with the run, so the trees it ends with are left to the system.
  LeaveTreesAtExit(true);
  BuildOutcome outcome = BuildOnce(options, settings, kept);
  if (outcome.OutOfMemory)
    return ExitOutOfMemory;
  return options.Strict && outcome.ProblemsTold > 0 ? ExitProblemsTold : 0;
}
