#pragma once

#include "markup/read_report.h"

// Writes `text` to standard output, then a line end: a newline and a flush.
void PrintLine(const char* text);

// Tells what kept the reader from reading all of the file `name` as it stands, and where it
// first cut a text too long to keep, a line each; prints nothing when all was read whole.
void ReportReadProblem(const char* name, const ReadReport& report);

// Tells that memory ran out and the build stops, ending whatever line is open.
void ReportOutOfMemory();
