#pragma once
// The helper's answer to a status request.

#include <Foundation/Date.h>

#include <cstddef>
#include <optional>

namespace vossa::helper {

struct HelperStatus {
  bool holding = false;       // a live commitment of the asking user is held
  std::optional<Date> until;  // its wall-clock end
  bool locked = false;        // the helper holds the file flag on the bundle

  constexpr HelperStatus() = default;
  constexpr HelperStatus(bool holding, std::optional<Date> until, bool locked)
      : holding(holding), until(until), locked(locked) {}

  // Not holding, no end, not locked.
  static const HelperStatus idle;

  bool operator==(const HelperStatus&) const = default;
};

inline constexpr HelperStatus HelperStatus::idle{};

}  // namespace vossa::helper

template <>
struct std::hash<vossa::helper::HelperStatus> {
  std::size_t operator()(const vossa::helper::HelperStatus& s) const noexcept;
};
