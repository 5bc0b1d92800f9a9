#pragma once

#include <iosfwd>

// Writes `count` tab characters.
void Tab(std::ostream& out, int count);

// Writes `value` between double quotes, escaped so the reader gives it back.
void ProperOutput(std::ostream& out, const char* value);
