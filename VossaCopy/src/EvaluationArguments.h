#pragma once
// Reads the arguments of a member from text, for vossa-copy's evaluator.

#include <VossaCopy/Manifest.h>

#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::copy {

class EvaluationArguments {
 public:
  explicit EvaluationArguments(const std::vector<std::string>& values) : values_(values) {}

  // Fails unless exactly n arguments are given.
  void expectCount(std::size_t n);
  // A text, as it is.
  std::optional<std::string_view> text(std::size_t i);
  // An optional text: the empty text stands for none.
  std::optional<std::optional<std::string_view>> optionalText(std::size_t i);
  // A decimal 64-bit integer.
  std::optional<std::int64_t> integer(std::size_t i);
  // "true" or "false".
  std::optional<bool> boolean(std::size_t i);
  // A decimal number of seconds ("nan" and "inf" read too).
  std::optional<double> seconds(std::size_t i);
  // "2024-01-15T21:15:00Z" (or with an offset), or seconds since 2001.
  std::optional<Date> date(std::size_t i);
  std::optional<Locale> locale(std::size_t i);
  // A time-zone identifier the zone database knows.
  std::optional<TimeZone> timeZone(std::size_t i);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  const std::string* at(std::size_t i);
  void fail(std::size_t i, std::string_view what);
  const std::vector<std::string>& values_;
  std::string error_;
};

}  // namespace vossa::copy
