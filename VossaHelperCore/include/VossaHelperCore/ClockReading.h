#pragma once
// One look at the helper's clocks: the boot session, the monotonic clock that keeps counting
// in suspend, and the wall clock.

#include <Foundation/Date.h>

#include <cstddef>
#include <string>

namespace vossa::json {
class Decoder;
class Encoder;
}  // namespace vossa::json

namespace vossa::helper {

struct ClockReading {
  std::string bootID;      // the boot session of the reading; "unknown" when the system gives none
  double sinceBoot = 0;    // seconds since the boot session began, time asleep included
  Date wall;               // the wall clock at the reading

  ClockReading() = default;
  ClockReading(std::string bootID, double sinceBoot, Date wall)
      : bootID(std::move(bootID)), sinceBoot(sinceBoot), wall(wall) {}

  bool operator==(const ClockReading&) const = default;

  // JSON: {"bootID": text, "sinceBoot": number, "wall": date}.
  static ClockReading fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::helper

template <>
struct std::hash<vossa::helper::ClockReading> {
  std::size_t operator()(const vossa::helper::ClockReading& r) const noexcept;
};
