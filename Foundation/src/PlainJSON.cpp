/*
 * Reads JSON numbers in place, and turns a cursor's next value into a date or UUID. Input outside
 * the simple cases is given up, by a null pointer or by notPlain(), rather than reported as
 * malformed.
 */
#include <Foundation/PlainJSON.h>

#include <charconv>
#include <cmath>

namespace vossa::json {

// Needs p < end, since the first character is read unchecked. Returns the position after the
// number; what follows is left to the caller, so "012" stops after the 0.
const char* plain::scanNumber(const char* p, const char* end, PlainNumber& out) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* start = p;
  out.negative = *p == '-';
  if (out.negative) ++p;
  const char* digits = p;
  if (p != end && *p == '0') {
    ++p;
  } else if (p != end && *p >= '1' && *p <= '9') {
    while (p != end && isDigit(*p)) ++p;
  } else {
    return nullptr;
  }
  const char* integerEnd = p;
  out.whole = true;
  if (p != end && *p == '.') {
    out.whole = false;
    ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p != end && isDigit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    out.whole = false;
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p != end && isDigit(*p)) ++p;
  }
  if (out.whole) {
    // Eighteen digits reach at most 999999999999999999, below the 64-bit limit, so the loop needs
    // no overflow check.
    if (integerEnd - digits > 18) return nullptr;  // may not fit: the strict parser decides
    std::int64_t v = 0;
    for (const char* d = digits; d != integerEnd; ++d) v = v * 10 + (*d - '0');
    // "-0" gives integer 0; its sign survives in out.negative alone.
    out.integer = out.negative ? -v : v;
    return p;
  }
  const auto [stop, failure] = std::from_chars(start, p, out.floating);
  // Zero, subnormal, overflowing or out-of-range results are the strict parser's to judge.
  if (failure != std::errc() || stop != p || !std::isnormal(out.floating)) return nullptr;
  return p;
}

Date PlainCursor::date() {
  switch (strategy_) {
    case DateStrategy::secondsSince2001: return Date(number().value());
    case DateStrategy::secondsSince1970: return Date::fromTimeIntervalSince1970(number().value());
    case DateStrategy::iso8601: {
      auto d = parseISO8601(string());
      // notPlain() must not return, or the next line would read an empty optional.
      if (!d) notPlain();
      return *d;
    }
  }
  notPlain();
}

UUID PlainCursor::uuid() {
  auto u = UUID::parse(string());
  if (!u) notPlain();
  return *u;
}

}  // namespace vossa::json
