/*
 * Turns typed text into a list of website domains and matches hosts against them. parse cuts the
 * text into entries, clean reduces each to a bare domain, and isValidDomain has the final say.
 * covers compares bytes exactly, so a host needs the lower case and missing trailing dots that
 * normalizedHost gives it.
 */
#include <DomainModel/Websites.h>

#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::domain::Websites {

namespace {
namespace VOSSA_FILE {

bool isEntrySeparator(char32_t c) { return c == U',' || c == U';' || text::isWhitespaceOrNewline(c); }

bool isLowerASCIILetter(char c) { return c >= 'a' && c <= 'z'; }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// Expects lower-cased input; an upper-case letter makes the label invalid.
bool isValidLabel(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(),
                     [](char c) { return isLowerASCIILetter(c) || isASCIIDigit(c) || c == '-'; });
}

void stripTrailingDots(std::string& s) {
  while (!s.empty() && s.back() == '.') s.pop_back();
}

}  // namespace VOSSA_FILE
}  // namespace

Parsed parse(std::string_view text) {
  Parsed out;
  // Cut on scalars so a multi-byte separator (U+3000, U+2028...) splits like a space; each piece
  // is turned back into the bytes it was typed as.
  std::u32string scalars = text::scalars(text);
  // Neighbouring separators, as in "a.com, b.com", leave an empty piece, which is skipped.
  // Accepted domains are kept once, in the order first met; a rejected entry is kept as typed.
  auto take = [&out](std::u32string_view piece) {
    if (piece.empty()) return;
    std::string typed = text::utf8(piece);
    auto domain = clean(typed);
    if (!domain) {
      out.rejected.push_back(std::move(typed));
    } else if (std::find(out.domains.begin(), out.domains.end(), *domain) == out.domains.end()) {
      out.domains.push_back(std::move(*domain));
    }
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    if (!VOSSA_FILE::isEntrySeparator(scalars[i])) continue;
    take(std::u32string_view(scalars).substr(start, i - start));
    start = i + 1;
  }
  // The text after the last separator has none to end it, so it is taken here.
  take(std::u32string_view(scalars).substr(start));
  return out;
}

std::optional<std::string> clean(std::string_view entry) {
  // The markers searched for are ASCII, which never occurs inside a multi-byte UTF-8 sequence.
  std::string s = text::lowercased(text::trimmingWhitespaceAndNewlines(entry));
  if (auto p = s.find("://"); p != std::string::npos) s.erase(0, p + 3);
  if (auto p = s.find_first_of("/?#"); p != std::string::npos) s.erase(p);
  if (auto p = s.rfind('@'); p != std::string::npos) s.erase(0, p + 1);
  if (auto p = s.find(':'); p != std::string::npos) s.erase(p);
  VOSSA_FILE::stripTrailingDots(s);
  if (s.starts_with("www.")) s.erase(0, 4);
  if (!isValidDomain(s)) return std::nullopt;
  return s;
}

bool isValidDomain(std::string_view text) {
  // Every valid character is one byte, so a byte count above 253 is either too long or holds a
  // character that fails the label test anyway.
  if (text.size() > 253) return false;
  std::size_t labels = 0;
  std::string_view last;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view label = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty label fails, which rules out leading, trailing and doubled dots.
    if (!VOSSA_FILE::isValidLabel(label)) return false;
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels < 2 || last.size() < 2) return false;
  return std::all_of(last.begin(), last.end(), VOSSA_FILE::isLowerASCIILetter);
}

bool covers(std::string_view domain, std::string_view host) {
  if (host == domain) return true;
  // The length test keeps the index in range, and the dot test keeps example.com from covering
  // notexample.com, where the character at index 2 is a t.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// The first match in list order wins, not the longest.
std::optional<std::string> matchingDomain(std::string_view host, const std::vector<std::string>& domains) {
  for (const auto& d : domains)
    if (covers(d, host)) return d;
  return std::nullopt;
}

MergeResult merge(const std::vector<std::string>& current, const std::vector<std::string>& adding,
                  std::size_t cap) {
  MergeResult out{current, {}};
  for (const auto& d : adding) {
    // Duplicates are dropped before the cap is checked, so a domain already present does not count
    // as overflow. With two present, a cap of 3 and two new ones, the first is merged and the
    // second overflows.
    if (std::find(out.merged.begin(), out.merged.end(), d) != out.merged.end()) continue;
    if (out.merged.size() < cap)
      out.merged.push_back(d);
    else
      out.overflow.push_back(d);
  }
  return out;
}

std::string normalizedHost(std::string_view host) {
  std::string s = text::trimmingWhitespaceAndNewlines(host);
  // Works on ASCII letters alone, leaving the bytes of other characters untouched.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  VOSSA_FILE::stripTrailingDots(s);
  return s;
}

}  // namespace vossa::domain::Websites
