#pragma once
// A state object's coarse `changed` signal made to follow its observed members.

#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <vector>

namespace vossa::features {

// Emits `changed` after every notification of `field`, for as long as the connection kept in
// `out` lives.
template <class T>
void forwardChanges(Observed<T>& field, Signal<>& changed, std::vector<Connection>& out) {
  out.push_back(field.changed.connect([&changed](const T&) { changed.emit(); }));
}

}  // namespace vossa::features
