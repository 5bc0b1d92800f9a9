#include "cli/command_line.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "cli/depfile.h"
#include "cli/options.h"
#include "cli/watch.h"
#include "site/build.h"
#include "site/console.h"
#include "site/done_trees.h"
#include "site/page_manifest.h"
#include "site/prune.h"

namespace {

// How many threads write the pages without -j: what the benchmark shows best (rebuilds gain up
// to four; a build into an empty folder gains as much from two), and never more than the
// machine runs at once.
int DefaultJobs() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 2 : static_cast<int>(std::min(4u, cores));
}

// A stray word is hinted at as a folder for -C only when it names one, seen from where the
// program was started.
bool NamesAFolder(const char* word) {
  std::error_code error;
  return std::filesystem::is_directory(word, error);
}

// The build's settings, as the options ask; what the build records goes into `record`, and
// only what a depfile or pruning asks, as keeping it takes time and memory.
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

// One build, and what the options ask after it. The lines told after the build count with
// its own.
BuildOutcome BuildOnce(const Options& options, BuildSettings& settings) {
  BuildOutcome outcome = RunBuild(settings);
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

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  Options options = ParseOptions(argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0), NamesAFolder);
  if (!options.Error.empty()) {
    TellUsageError(options.Error.c_str());
    return ExitUsage;
  }
  if (options.Help) {
    TellUsage(UsageText().c_str());
    return 0;
  }
  if (options.Version) {
    TellVersion(VersionText().c_str());
    return 0;
  }
  for (const std::string& folder : options.Directories) {
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) {
      TellFolderNotEntered(folder.c_str(), error.message().c_str());
      return ExitUsage;
    }
  }
  BuildRecord record;
  BuildSettings settings = SettingsOf(options, record);
  if (options.Watch)
    return WatchSite(settings, [&options](BuildSettings& watched) {
      return BuildOnce(options, watched);
    });
  // The process ends with the run, so the trees it ends with are left to the system.
  LeaveTreesAtExit(true);
  BuildOutcome outcome = BuildOnce(options, settings);
  if (outcome.OutOfMemory)
    return ExitOutOfMemory;
  return options.Strict && outcome.ProblemsTold > 0 ? ExitProblemsTold : 0;
}
