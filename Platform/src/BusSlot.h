#pragma once
// Small pieces the live sd-bus clients of this library share (private to Platform/src).

#include <systemd/sd-bus.h>

#include <cstring>

namespace vossa::platform::bus {

// An sd-bus slot (a match or a call in flight) that ends with its owner.
class Slot {
 public:
  Slot() = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { reset(); }
  sd_bus_slot** out() {
    reset();
    return &slot_;
  }
  void reset() { slot_ = sd_bus_slot_unref(slot_); }
  explicit operator bool() const { return slot_ != nullptr; }

 private:
  sd_bus_slot* slot_ = nullptr;
};

// Two bus names (either may be null) are the same text.
inline bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace vossa::platform::bus
