// Numbers as the player reads them. The grouping culture is chosen here and nowhere else.
#pragma once

#include <string>

// Integer with thousands separators and no decimals ("N0", and "#,0" for whole numbers): 12345 -> "12,345".
std::string FormatN0(long long value);
// Plain decimal: 12345 -> "12345".
std::string FormatPlain(long long value);
// Exactly one decimal ("0.0"): 75.71 -> "75.7", 39 -> "39.0".
std::string FormatOneDecimal(double value);
// At most `decimals` decimals with trailing zeros dropped ("0.#" for 1, "0.##" for 2):
// 1.05 -> "1.05", 1.1 -> "1.1", 25 -> "25".
std::string FormatUpToDecimals(double value, int decimals);
