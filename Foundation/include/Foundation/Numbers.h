#pragma once
// Strict readers of numbers written as text by someone else (URL query items, header values).
//
// Unlike strtoll and std::stoll they accept exactly the form they name and nothing more: no
// leading or trailing white space, no hexadecimal, no partial reads, no silent clamping.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vossa {

// An optional "+" or "-" followed by one or more decimal digits, the whole text, within the
// signed 64-bit range ("-9223372036854775808" included); anything else gives none.
std::optional<std::int64_t> readInteger(std::string_view text);

// A decimal number: an optional "+" or "-", one or more decimal digits, optionally a "." with
// zero or more digits, optionally an "e" or "E" with an optional sign and one or more digits; the
// whole text, read to the nearest double. No "nan", "inf", hexadecimal or white space; a value
// beyond the range of a double either way ("1e999", "1e-999") gives none, so the result is always
// finite.
std::optional<double> readDecimal(std::string_view text);

}  // namespace vossa
