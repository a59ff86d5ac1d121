#pragma once
// The live helper clock: the kernel's boot id, CLOCK_BOOTTIME (which keeps counting while the
// machine is suspended and cannot be set) and the wall clock.

#include <VossaHelperCore/HelperClock.h>

#include <optional>
#include <string>
#include <string_view>

namespace vossa::helper {

class SystemHelperClock final : public HelperClock {
 public:
  static constexpr const char* bootIDPath = "/proc/sys/kernel/random/boot_id";

  SystemHelperClock() = default;

  // Boot id, then the monotonic clock, then the wall clock, in this order. The boot id is
  // read once per process, on the first reading, and reused.
  ClockReading reading() override;

  // The boot id from the bytes of the boot-id file: the text before the first zero byte, line
  // ends removed; "unknown" when the file could not be read, is empty or is not UTF-8.
  static std::string bootIDFromBytes(const std::optional<std::string>& bytes);
  // The boot id of this process (read on first use).
  static const std::string& bootID();
};

}  // namespace vossa::helper
