#pragma once

#include "markup/read_report.h"

// Writes `text` to standard output, then a line end: a newline and a flush.
void PrintLine(const char* text);

// Tells on one line what kept the reader from reading all of the file `name`; prints
// nothing when it read the whole file.
void ReportReadProblem(const char* name, const ReadReport& report);
