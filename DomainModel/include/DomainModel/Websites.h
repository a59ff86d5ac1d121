#pragma once
// Websites: typed text becomes bare lower-case domains, and a host is matched against a list of
// domains. A namespace of operations without state.
//
// Every stored website is a domain: lower-case ASCII letters, digits, hyphens and dots that pass
// isValidDomain. A domain covers itself and every subdomain (a host equal to it, or ending with "."
// followed by it), compared as exact text. The matching operations take hosts exactly as given;
// a caller holding a host from outside (a browser tab, the pause page, a blocking decision) passes
// it through normalizedHost first, so "YouTube.com" or "youtube.com." still meets "youtube.com".
//
// Names: merge(_:adding:cap:) returns a MergeResult {merged, overflow}.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::domain::Websites {

// The most websites one list takes through merge (the list editor passes it as the cap).
inline constexpr std::size_t cap = 40;

// What parsing typed text found: valid domains, each once, in order of first appearance; and the
// pieces that are not valid domains, exactly as typed, in order (repeats kept). No JSON form.
struct Parsed {
  std::vector<std::string> domains;
  std::vector<std::string> rejected;

  bool operator==(const Parsed&) const = default;
};

// Cuts the text at every white-space and line-break character and at "," and ";", skips empty
// pieces, and cleans each piece. Never fails.
Parsed parse(std::string_view text);

// The domain one entry yields: trimmed and lower-cased, without scheme, user and password, port,
// path, query, fragment, trailing dots and one leading "www."; nothing when what remains is not a
// valid domain.
std::optional<std::string> clean(std::string_view entry);

// At least two dot-separated labels, at most 253 characters in all; every label 1 to 63
// characters of a-z, 0-9 and "-", not starting or ending with "-"; the last label at least two
// letters only.
bool isValidDomain(std::string_view text);

// Whether the domain covers the host: equal to it, or the host ends with "." followed by it.
bool covers(std::string_view domain, std::string_view host);

// The first domain of the list that covers the host, or nothing.
std::optional<std::string> matchingDomain(std::string_view host, const std::vector<std::string>& domains);

struct MergeResult {
  std::vector<std::string> merged;    // the new list
  std::vector<std::string> overflow;  // new domains that did not fit, in order (repeats kept)

  bool operator==(const MergeResult&) const = default;
};

// Appends the new domains not already in the list while it holds fewer than cap entries; the rest
// go to overflow. A list already at or over the cap is never shortened.
MergeResult merge(const std::vector<std::string>& current, const std::vector<std::string>& adding,
                  std::size_t cap);

// A host from outside in the form the matching operations expect: white space and line breaks
// trimmed from both ends, ASCII letters lower-cased, and every trailing dot removed (a fully
// qualified "youtube.com." names the same host as "youtube.com"). Other bytes stay as they are.
std::string normalizedHost(std::string_view host);

}  // namespace vossa::domain::Websites
