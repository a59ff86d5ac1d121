/*
 * Reads a manifest member's arguments from plain strings, one typed reader per kind. Each reader
 * fetches its string through at(), converts it, and on failure returns none and records a message
 * through fail(). The object keeps only the first message, so later failures don't hide the
 * original cause.
 */
#include "EvaluationArguments.h"

#include <Foundation/JSON.h>

#include <charconv>

namespace vossa::copy {

const std::string* EvaluationArguments::at(std::size_t i) {
  if (i < values_.size()) return &values_[i];
  fail(i, "is missing");
  return nullptr;
}

// Yields to an error already recorded. For n = 1 and three values the message is "takes 1
// argument, not 3".
void EvaluationArguments::expectCount(std::size_t n) {
  if (values_.size() != n && error_.empty())
    error_ = "takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", not " + std::to_string(values_.size());
}

// Indexes count from 0 in code and from 1 in the message.
void EvaluationArguments::fail(std::size_t i, std::string_view what) {
  if (error_.empty()) error_ = "argument " + std::to_string(i + 1) + " " + std::string(what);
}

std::optional<std::string_view> EvaluationArguments::text(std::size_t i) {
  if (auto v = at(i)) return std::string_view(*v);
  return std::nullopt;
}

// Two layers: the outer optional is empty when the argument is missing, the inner one when it was
// given as an empty string, which stands for no text.
std::optional<std::optional<std::string_view>> EvaluationArguments::optionalText(std::size_t i) {
  auto v = at(i);
  if (!v) return std::nullopt;
  if (v->empty()) return std::optional<std::string_view>();
  return std::optional<std::string_view>(*v);
}

std::optional<std::int64_t> EvaluationArguments::integer(std::size_t i) {
  auto v = at(i);
  if (!v) return std::nullopt;
  std::int64_t n = 0;
  auto r = std::from_chars(v->data(), v->data() + v->size(), n);
  // The end pointer must reach the end of the string, so "12a" fails, as do an empty string and a
  // number beyond 64 bits.
  if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
    fail(i, "is not a 64-bit integer");
    return std::nullopt;
  }
  return n;
}

std::optional<bool> EvaluationArguments::boolean(std::size_t i) {
  auto v = at(i);
  if (!v) return std::nullopt;
  if (*v == "true") return true;
  if (*v == "false") return false;
  fail(i, "is neither true nor false");
  return std::nullopt;
}

std::optional<double> EvaluationArguments::seconds(std::size_t i) {
  auto v = at(i);
  if (!v) return std::nullopt;
  double d = 0;
  std::string_view s = *v;
  bool negative = s.starts_with('-');
  if (negative) s.remove_prefix(1);  // from_chars takes "-inf" but not "-" with "inf" spelled otherwise
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  // The empty test catches a lone "-", whose sign was removed above.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    fail(i, "is not a number of seconds");
    return std::nullopt;
  }
  return negative ? -d : d;
}

std::optional<Date> EvaluationArguments::date(std::size_t i) {
  auto v = at(i);
  if (!v) return std::nullopt;
  // An ISO 8601 text is tried first; otherwise the whole string must be a number, which is passed
  // to Date as it is.
  if (auto d = json::parseISO8601(*v)) return d;
  double s = 0;
  auto r = std::from_chars(v->data(), v->data() + v->size(), s);
  if (r.ec == std::errc() && r.ptr == v->data() + v->size()) return Date(s);
  fail(i, "is not a date");
  return std::nullopt;
}

std::optional<Locale> EvaluationArguments::locale(std::size_t i) {
  if (auto v = at(i)) return Locale(*v);
  return std::nullopt;
}

std::optional<TimeZone> EvaluationArguments::timeZone(std::size_t i) {
  auto v = at(i);
  if (!v) return std::nullopt;
  if (auto z = TimeZone::fromIdentifier(*v)) return z;
  fail(i, "is not a known time zone");
  return std::nullopt;
}

}  // namespace vossa::copy
