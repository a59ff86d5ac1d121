/*
 * Hands a result or a failure back as an ordinary return value. A function returns either a plain
 * value or unexpected(e), whose wrapper converts implicitly into the failed state. Callers test
 * has_value() first, because reading the side that isn't held ends the program through fatal().
 */
#pragma once
// A value or an error, the subset of C++23's std::expected that the code base uses.

#include <Foundation/Fatal.h>

#include <utility>
#include <variant>

namespace vossa {

template <class E>
struct Unexpected {
  E error;
};
template <class E>
Unexpected(E) -> Unexpected<E>;

// Decaying E makes the wrapper own its error: an lvalue, such as another result's error(), is
// copied and an rvalue is moved.
template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class Expected {
 public:
  // Chosen by index rather than by type, so T and E may be the same type.
  Expected(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
  template <class G>
  Expected(Unexpected<G> u) : storage_(std::in_place_index<1>, E(std::move(u.error))) {}

  bool has_value() const { return storage_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { check(); return std::get<0>(storage_); }
  const T& value() const& { check(); return std::get<0>(storage_); }
  T&& value() && { check(); return std::get<0>(std::move(storage_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // Copies the held value; the fallback is converted to T only on an error.
  template <class U>
  T value_or(U&& fallback) const& { return has_value() ? std::get<0>(storage_) : T(std::forward<U>(fallback)); }

  const E& error() const {
    if (has_value()) fatal("Expected::error() called on a value");
    return std::get<1>(storage_);
  }

 private:
  void check() const {
    if (!has_value()) fatal("Expected::value() called on an error");
  }
  std::variant<T, E> storage_;
};

// Success without a value.
template <class E>
class Expected<void, E> {
 public:
  Expected() = default;
  template <class G>
  Expected(Unexpected<G> u) : error_(E(std::move(u.error))), failed_(true) {}
  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  const E& error() const {
    if (!failed_) fatal("Expected::error() called on a value");
    return error_;
  }

 private:
  // Exists on success too, so E must be default-constructible here, unlike in the primary
  // template.
  E error_{};
  bool failed_ = false;
};

}  // namespace vossa
