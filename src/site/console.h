#pragma once

#include "markup/read_report.h"

// Writes `text` to standard output, then a line end: a newline and a flush.
void PrintLine(const char* text);

// Tells what kept the reader from reading all of the file `name` as it stands, where it
// first cut a text too long to keep, and the first slip in it, a line each in the order in
// which they stand in the file; prints nothing when all was read whole and as meant.
void ReportReadProblem(const char* name, const ReadReport& report);
