#pragma once
// A stored value that tells its observers when it changes.

#include <Foundation/Signal.h>

#include <utility>

namespace vossa {

// Holds a T and emits `changed` with the new value after a real change: set() with a value equal
// to the stored one does nothing. setAndNotify() and modify() always emit, for changes made in
// place or values whose observers must hear every assignment. T needs operator==.
template <class T>
class Observed {
 public:
  Observed() = default;
  explicit Observed(T initial) : value_(std::move(initial)) {}
  Observed(const Observed&) = delete;
  Observed& operator=(const Observed&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // Stores `value`; emits and returns true only when it differs from the stored value.
  bool set(T value) {
    if (value == value_) return false;
    value_ = std::move(value);
    notify();
    return true;
  }

  // Stores `value` and emits whether or not it changed.
  void setAndNotify(T value) {
    value_ = std::move(value);
    notify();
  }

  // Changes the stored value in place through `change(T&)` and always emits.
  template <class F>
  void modify(F&& change) {
    std::forward<F>(change)(value_);
    notify();
  }

  // Emitted with the new value. Slots get a copy, so a slot that sets the value again does not
  // change what later slots of the same emission see.
  Signal<T> changed;

 private:
  void notify() {
    T copy = value_;
    changed.emit(copy);
  }

  T value_{};
};

}  // namespace vossa
