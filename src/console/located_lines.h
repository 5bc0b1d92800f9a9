#pragma once

#include <string>

#include "console/console_capture.h"
#include "console/entry_places.h"
#include "markup/markup_places.h"
#include "markup/xnode.h"

// The lines that tell where a problem lies, in the form that compilers print and that editors
// and CI read: "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:"), followed where a fix is
// plain by an indented "  hint: ..." line; "FILE: error: ..." for a problem of a file with no
// place in it, "pagebuilder: error: ..." for one of no file. They go to standard error, beside
// the console's lines, which stay as they are. An error is a line the console tells too, in the
// same words; a warning tells what the console leaves silent. Each function gives the lines,
// each ending in a line feed, or nothing when problems are not being explained.

// How `place` is written in a line, in `form`.
std::string PlaceText(const EntryPlace& place, PlaceForm form);

// Whether the build explains its problems so (--explain); set at the start of each build.
void ExplainProblems(bool explain);
bool ExplainingProblems();

// A problem of the entry being handled, told as `message` (with `reason` after it, when there
// is one), and a hint when there is one.
std::string ExplainAtEntry(const std::string& message, const std::string& reason = "",
                           const std::string& hint = "");

// The same, at `place` rather than the entry being handled.
std::string ExplainAt(const EntryPlace& place, const std::string& message,
                      const std::string& reason = "");

// A problem of the file `file` with no place in it; of no file when `file` is null.
std::string ExplainWithoutPlace(const char* file, const std::string& message);

// No template bears the entry's name `name`: the template meant, when one is plain.
std::string ExplainUnknownTemplate(const std::string& message, const char* name);

// The entry being handled lacks `attribute`: the attribute meant, when it has one near it.
std::string ExplainMissingAttribute(const std::string& message, const char* attribute);

// The entry being handled lacks the attribute that the paste `directive` of Templates writes.
std::string ExplainPasteOfNothing(XNode* entry, const XNode* directive, const char* attribute);

// A line of the reader's about the file `name`, at `line` and `column`; after one that tells
// that the file ends early or goes on after its root, where the fault most likely lies, as
// `places` tell (null when they were not kept).
std::string ExplainReadLine(const char* name, const std::string& message, long long line,
                            long long column, bool endsEarly, bool moreAfterRoot,
                            const MarkupPlaces* places);
