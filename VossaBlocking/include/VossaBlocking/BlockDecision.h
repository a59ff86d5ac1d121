#pragma once
// The texts a policy gives for a blocked application or website host.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vossa::blocking {

struct BlockDecision {
  // The situation of a resting veil. Cases in order: otherWindows (a reach is up on another
  // window of the application), begun (no reach is up: it was open when blocking began).
  enum class Resting { otherWindows, begun };

  std::string restingLine;
  std::optional<std::string> restingDetail;
  std::optional<std::string> begunLine;
  std::optional<std::string> begunDetail;

  // The main line for a situation: for `begun` the begun line when there is one, else the
  // resting line.
  const std::string& line(Resting situation) const;
  // The second line: for `begun` the begun detail when there is one; otherwise the resting
  // detail, which may be absent.
  const std::optional<std::string>& detail(Resting situation) const;

  bool operator==(const BlockDecision&) const = default;
};

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::BlockDecision> {
  std::size_t operator()(const vossa::blocking::BlockDecision& d) const;
};
