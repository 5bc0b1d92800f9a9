#pragma once

#include <string>

#include "console/console_capture.h"
#include "console/entry_places.h"

// Within the console's room: the located lines mark each place they tell, so that an entry's
// capture keeps a place in the entry's own file by where it stands from the entry.

// `text`, which tells `place` in `form`, as it is to stand in a line: itself, or while an
// entry is captured and the place is in the entry's own file, a mark that the console writes
// out as `text` and keeps as the place.
std::string MarkPlace(const EntryPlace& place, PlaceForm form, const std::string& text);
