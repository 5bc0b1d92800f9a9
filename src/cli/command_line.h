#pragma once

// Follows the command line: prints the usage text or the version, or enters the folders that
// -C names and builds the site there. Returns the exit status.
int RunCommandLine(int argc, const char* const* argv);
