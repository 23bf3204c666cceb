// Numbers as the player reads them. The grouping culture is chosen here and nowhere else.
#pragma once

#include <string>

// Integer with thousands separators and no decimals ("N0"): 12345 -> "12,345".
std::string FormatN0(long long value);
// Plain decimal: 12345 -> "12345".
std::string FormatPlain(long long value);
