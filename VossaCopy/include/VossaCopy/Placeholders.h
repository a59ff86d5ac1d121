#pragma once
// Formats of the catalogue: literal text with "%@" (a text), "%lld" (a 64-bit integer), their
// positional forms "%1$@" and "%2$lld", and "%%" (a percent sign). Nothing else is a placeholder,
// and a format is never handed to the printf family: translated formats are data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vossa::copy {

// A value written into a format: a text, inserted as it is, or an integer, written as decimal digits.
using Argument = std::variant<std::string_view, std::int64_t>;

enum class PlaceholderKind { text, integer };

// What a format asks of its arguments: the kind of each argument, by position.
struct PlaceholderSignature {
  std::vector<PlaceholderKind> kinds;
  bool operator==(const PlaceholderSignature&) const = default;
};

// The signature of a format; none when the format holds a "%" that is not one of the forms above,
// mixes positional and plain placeholders, gives one position two kinds, or leaves a position out.
std::optional<PlaceholderSignature> placeholderSignature(std::string_view format);

// The format with the arguments filled in. Plain placeholders take the arguments in order,
// positional ones the argument they name. A placeholder without a matching argument, or of the
// other kind, is left out; a stray "%" is written as it stands.
std::string fillFormat(std::string_view format, std::span<const Argument> arguments);

}  // namespace vossa::copy
