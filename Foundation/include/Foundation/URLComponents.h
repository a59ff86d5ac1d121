#pragma once
// The parts of a URL text, split as RFC 3986 (appendix B) reads any URI reference:
//
//   [scheme ":"] ["//" authority] path ["?" query] ["#" fragment]
//   authority = [userinfo "@"] host [":" port]
//
// Splitting fails only when the authority is not of that shape: a port that is not decimal
// digits (or too large for 64 bits), or an IP literal "[" without its "]" or followed by anything
// but a port. Nothing else is validated; the parts keep their percent escapes, and path() and
// queryItems() decode them on request, failing for a broken escape or bytes that are not UTF-8.
// A "+" is an ordinary character and stays a "+".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {

// The text with its percent escapes decoded; none for a "%" not followed by two hexadecimal
// digits or a result that is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

struct URLQueryItem {
  std::string name;   // percent-decoded
  std::string value;  // percent-decoded; empty for an item without "="
  bool operator==(const URLQueryItem&) const = default;
};

struct URLComponents {
  std::optional<std::string> scheme;  // before the first ":" when that comes before any "/", "?" or "#"
  std::optional<std::string> host;    // as written (escapes kept); none without an authority or when empty
  std::optional<std::int64_t> port;   // none without digits after ":"
  std::string percentEncodedPath;     // as written
  std::optional<std::string> percentEncodedQuery;  // the text after "?" up to any "#"
  std::optional<std::string> fragment;             // the text after "#"

  // Splits a URL text; none when the authority is malformed (see above).
  static std::optional<URLComponents> parse(std::string_view url);

  // The percent-decoded path; none when it does not decode.
  std::optional<std::string> path() const;
  // The query items in the order written, split at "&" and at each item's first "="; empty
  // without a query; none when any name or value does not decode.
  std::optional<std::vector<URLQueryItem>> queryItems() const;

  bool operator==(const URLComponents&) const = default;
};

}  // namespace vossa
