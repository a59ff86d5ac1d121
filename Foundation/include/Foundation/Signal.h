#pragma once
// Signals with scoped connections, for main-thread observation.
//
// Signal<Args...>::connect returns a Connection; the slot stays connected until the Connection
// is disconnected or destroyed. Emission is re-entrant-safe: a slot may disconnect itself or any
// other slot, connect new slots (they are called from the next emission on), emit again, or
// destroy the signal's owner. Slots disconnected during an emission are not called later in it,
// and an emission stops as soon as its signal is destroyed.
// Signals are not thread-safe: connect, emit and disconnect on one thread (the main thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vossa {

namespace signal_detail {

// The part of a slot a Connection needs, independent of the signal's argument types.
struct SlotBase {
  bool connected = true;
  virtual ~SlotBase() = default;
};

struct SignalCore {
  // Slots in connection order. Holding them by shared_ptr keeps a slot (and the function it
  // runs) alive while it is being called, even when it disconnects itself.
  std::vector<std::shared_ptr<SlotBase>> slots;
  bool destroyed = false;

  void remove(const SlotBase* slot) {
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      if (it->get() == slot) {
        slots.erase(it);
        return;
      }
    }
  }
};

}  // namespace signal_detail

// A scoped connection: disconnects its slot when destroyed. Move-only; a default-constructed
// Connection holds nothing.
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<signal_detail::SignalCore> core, std::weak_ptr<signal_detail::SlotBase> slot)
      : core_(std::move(core)), slot_(std::move(slot)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept = default;
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      core_ = std::move(other.core_);
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  ~Connection() { disconnect(); }

  // Stops the slot from being called. Safe to call more than once, from inside any slot, and
  // after the signal is gone.
  void disconnect() {
    auto slot = slot_.lock();
    auto core = core_.lock();
    slot_.reset();
    core_.reset();
    if (!slot) return;
    slot->connected = false;
    if (core) core->remove(slot.get());
  }

  bool connected() const {
    auto slot = slot_.lock();
    return slot && slot->connected && !core_.expired();
  }

 private:
  std::weak_ptr<signal_detail::SignalCore> core_;
  std::weak_ptr<signal_detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(const Args&...)>;

  Signal() : core_(std::make_shared<signal_detail::SignalCore>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    core_->destroyed = true;
    for (auto& slot : core_->slots) slot->connected = false;
    core_->slots.clear();
  }

  [[nodiscard]] Connection connect(Slot slot) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(slot);
    core_->slots.push_back(entry);
    return Connection(core_, entry);
  }

  // Calls every slot connected when the emission starts, in connection order.
  void emit(const Args&... args) const {
    std::shared_ptr<signal_detail::SignalCore> core = core_;  // survives the signal's destruction
    if (core->slots.empty()) return;
    std::vector<std::shared_ptr<signal_detail::SlotBase>> snapshot = core->slots;
    for (auto& slot : snapshot) {
      if (core->destroyed) return;
      if (!slot->connected) continue;
      static_cast<Entry&>(*slot).fn(args...);
    }
  }
  void operator()(const Args&... args) const { emit(args...); }

  std::size_t slotCount() const { return core_->slots.size(); }

 private:
  struct Entry : signal_detail::SlotBase {
    Slot fn;
  };
  std::shared_ptr<signal_detail::SignalCore> core_;
};

}  // namespace vossa
