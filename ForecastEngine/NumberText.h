#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text, independent of the process locale: a German locale must not
// turn 0.2 into "0,2" in a file, a seed or a report, and Qt sets the process
// locale from the environment. Everything here goes through std::to_chars and
// std::from_chars; use this module wherever a number becomes text or back.
namespace NumberText {

// Plain decimal integer with a leading "-" when negative; no grouping. Every
// count a user reads is written so, and every number in a file or a seed.
std::string integer(int64_t value);

// The same digits with their thousands grouped by commas: 1,000,000. Only for
// the bound in a sentence of its own, a refusal or a field's caption; a count
// that stands in one text with plain ones is written by `integer` too.
std::string groupedInteger(int64_t value);

// The shortest text that reads back to exactly `value`, in plain or exponent
// notation, whichever is shorter: 5, 0.1, 1e-05, 1e+16.
std::string shortest(double value);

// The shortest round-trip text in Python's repr form: integral values keep a
// ".0" (5.0), plain notation from 1e-4 up to below 1e16, exponent notation
// with at least two exponent digits outside it (1e-05, 2.5e-05, 1e+16);
// "inf", "-inf" and "nan" for the special values.
std::string pythonRepr(double value);

// Fixed notation with `decimals` digits after the point (at most 100), the
// exact binary value rounded to nearest with ties to even, as printf("%.*f")
// writes it: fixed(0.125, 2) is "0.12", fixed(2.675, 2) is "2.67".
std::string fixed(double value, int decimals);

// printf("%g"): `significantDigits` significant digits (6 by default, 0 counts
// as 1), plain or exponent notation by printf's rule, trailing zeros removed.
std::string general(double value, int significantDigits = 6);

// Nearest whole number, halves away from zero: 2.5 → 3, -2.5 → -3.
double roundHalfAwayFromZero(double value);

// Reads a whole decimal number: optional sign, digits, optional fraction and
// exponent, or "inf"/"nan". No blanks, no grouping, nothing after the number.
// A "," is not a decimal separator here: callers that accept one replace it.
std::optional<double> parseDouble(std::string_view text);

// Reads a whole decimal integer with an optional sign; no value on overflow.
std::optional<int64_t> parseInteger(std::string_view text);

} // namespace NumberText
