// Locale-free number texts: custom digit patterns, shortest round-trip text and strict parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True for the digit patterns FormatNumber understands: an optional literal prefix, digit
// placeholders '0' (always written) and '#' (written when significant) with at most one '.',
// and an optional literal suffix; quotes and '\' escape literal text.
bool IsNumberPattern(std::string_view pattern);

// The value written with a digit pattern such as "0", "00", "0.0", "0.00", "0.##", "0.####".
// Rounding is half away from zero on the value's first sigDigits significant digits (15 for a
// double, 7 for a float). A zero result carries no minus sign. Infinite values give "Infinity" or
// "-Infinity", NaN gives "NaN". A pattern IsNumberPattern rejects gives FormatInvariant(value).
std::string FormatNumber(double value, std::string_view pattern, int sigDigits = 15);

// The same for an integer, exact for every 64-bit value.
std::string FormatInteger(int64_t value, std::string_view pattern);

// Shortest text that reads back as the same double, with a point as decimal separator; plain
// digits for decimal exponents -4..14, else "d.dddE+XX" ("1E+15", "1E-06").
std::string FormatInvariant(double value);
// The same for a float (plain digits for decimal exponents -4..6).
std::string FormatInvariantFloat(float value);

// A finite decimal number in invariant form: optional surrounding ASCII white space, optional
// sign, digits with an optional point and exponent. Anything else, or a value out of range, is none.
std::optional<double> ParseDouble(std::string_view text);

// A decimal integer with optional surrounding ASCII white space and sign, within 64 bits.
std::optional<int64_t> ParseInt(std::string_view text);

}  // namespace platform
