#pragma once
// Small pieces the live sd-bus clients share.

#include <systemd/sd-bus.h>

#include <cstring>
#include <optional>
#include <string>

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

// Following who owns a well-known name: ask the bus once (GetNameOwner), and listen to the bus's
// own NameOwnerChanged about the name.
inline constexpr const char* busDaemon = "org.freedesktop.DBus";

inline std::string nameOwnerChangedRule(const char* name) {
  return std::string("type='signal',sender='") + busDaemon + "',path='/org/freedesktop/DBus',interface='" + busDaemon +
         "',member='NameOwnerChanged',arg0='" + name + "'";
}

// Asks the bus, without waiting, who owns `name`; the reply goes to `handler`.
inline int askOwner(sd_bus* bus, Slot& slot, const char* name, sd_bus_message_handler_t handler, void* userdata) {
  return sd_bus_call_method_async(bus, slot.out(), busDaemon, "/org/freedesktop/DBus", busDaemon, "GetNameOwner",
                                  handler, userdata, "s", name);
}

// The owner a GetNameOwner reply names; empty when nobody owns the name (the bus answers an error).
inline std::string ownerInReply(sd_bus_message* reply) {
  const char* owner = nullptr;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "s", &owner) < 0 || !owner) return {};
  return owner;
}

// The new owner a NameOwnerChanged signal gives `name` (empty: nobody now); none for a signal about
// another name, or one the bus itself did not send (only the bus speaks as org.freedesktop.DBus).
inline std::optional<std::string> newOwner(sd_bus_message* m, const char* name) {
  if (!same(sd_bus_message_get_sender(m), busDaemon)) return std::nullopt;
  const char* changed = nullptr;
  const char* previous = nullptr;
  const char* owner = nullptr;
  if (sd_bus_message_read(m, "sss", &changed, &previous, &owner) < 0 || !same(changed, name)) return std::nullopt;
  return std::string(owner ? owner : "");
}

}  // namespace vossa::platform::bus
