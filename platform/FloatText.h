// The one decimal text of a floating-point number, used wherever a float becomes text (log lines,
// the state dump, JSON), so that the window, headless and web builds cannot print one value two ways.
//
// The text is the shortest that reads back as the same value, in fixed or exponent notation,
// whichever is shorter (fixed on a tie): 0.2, 1.4499997, 1e+05, 1.1920929e-07, 123456792. It is
// exactly what std::to_chars(first, last, value) writes, on toolchains that lack that overload too.
// Infinities and NaNs come out as "inf", "-inf" and "nan".
#pragma once

#include <string>

std::string FloatText(float value);
std::string FloatText(double value);
// Appends FloatText(value) to `out`.
void AppendFloatText(float value, std::string& out);
void AppendFloatText(double value, std::string& out);
