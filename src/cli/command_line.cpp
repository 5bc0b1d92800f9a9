#include "cli/command_line.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "cli/options.h"
#include "cli/watch.h"
#include "site/build.h"
#include "site/console.h"
#include "site/done_trees.h"

namespace {

// A stray word is hinted at as a folder for -C only when it names one, seen from where the
// program was started.
bool NamesAFolder(const char* word) {
  std::error_code error;
  return std::filesystem::is_directory(word, error);
}

// The build's settings, as the options ask.
BuildSettings SettingsOf(const Options& options) {
  BuildSettings settings;
  // Watched, a site is built again and again: unchanged pages are left alone.
  settings.KeepUnchanged = options.KeepUnchanged || options.Watch;
  settings.Quiet = options.Quiet;
  return settings;
}

// One build, and what the options ask after it.
BuildOutcome BuildOnce(const Options& /*options*/, BuildSettings& settings) {
  return RunBuild(settings);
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
  BuildSettings settings = SettingsOf(options);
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
