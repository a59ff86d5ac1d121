/*
 * Gives readings made of the boot's id, the time since boot and the wall clock. The id is read
 * once per process and shared by all instances.
 */
#include <VossaHelperCore/SystemHelperClock.h>

#include <Foundation/Files.h>
#include <Foundation/Text.h>

#include <time.h>

namespace vossa::helper {

std::string SystemHelperClock::bootIDFromBytes(const std::optional<std::string>& bytes) {
  if (!bytes) return "unknown";
  // Cuts at the first null byte; without one, find returns npos and everything is kept.
  std::string text = bytes->substr(0, bytes->find('\0'));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || !text::isValidUTF8(text)) return "unknown";
  return text;
}

const std::string& SystemHelperClock::bootID() {
  // Thread-safe one-time initialisation of a function-local static.
  static const std::string id = bootIDFromBytes(readFile(bootIDPath));
  return id;
}

ClockReading SystemHelperClock::reading() {
  std::string boot = bootID();
  timespec ts {};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  // Sums whole nanoseconds as an integer before the single conversion to seconds.
  double sinceBoot = static_cast<double>(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec) / 1e9;
  return ClockReading(std::move(boot), sinceBoot, Date::now());
}

}  // namespace vossa::helper
