#pragma once

#include "cli/options.h"
#include "walk/build.h"

// Follows the command line: prints the usage text or the version, or enters the folders that
// -C names and builds the site there. Returns the exit status.
int RunCommandLine(int argc, const char* const* argv);

// What both programs do with the options once read.

// A stray word is hinted at as a folder for -C only when it names one, seen from where the
// program was started.
bool NamesAFolder(const char* word);

// Tells what the options ask before anything is built, when that is all they ask: a fault of
// the command line, the help or the version. True when it told, with the status in `status`.
bool AnsweredAlready(const Options& options, Program program, int& status);

// The build's settings, as the options ask; what the build records goes into `record`, and
// only what a depfile or pruning asks, as keeping it takes time and memory.
BuildSettings SettingsOf(const Options& options, BuildRecord& record);

// One build, and what the options ask after it. The lines told after the build count with
// its own.
BuildOutcome BuildOnce(const Options& options, BuildSettings& settings);

// Enters the folders that -C names, in order; false, once told, when one cannot be entered.
bool EnterFolders(const Options& options, Program program);
