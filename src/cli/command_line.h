#pragma once

#include "cli/options.h"
#include "record/record_file.h"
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

// A build that keeps pages remembers what each entry rests on, in a record of its own (`kept`),
// and the next takes from it what did not change; the record serves builds of the same
// settings alone, as they change what a build tells.
void Remember(KeptRecord& kept, BuildSettings& settings);

// One build, and what the options ask after it, with the record `kept` that Remember set up.
// The lines told after the build count with its own.
BuildOutcome BuildOnce(const Options& options, BuildSettings& settings, KeptRecord& kept);

// Enters the folders that -C names, in order; false, once told, when one cannot be entered.
bool EnterFolders(const Options& options, Program program);
