#pragma once
// Port: the helper's clocks.

#include <VossaHelperCore/ClockReading.h>

namespace vossa::helper {

class HelperClock {
 public:
  virtual ~HelperClock() = default;
  // One reading; never fails, and sinceBoot never goes back within a run.
  virtual ClockReading reading() = 0;
};

}  // namespace vossa::helper
