#pragma once
// Typed entries of the design environment, beside its fixed fields (Environment.h): a view that
// needs a value of its own carried down the widget tree declares one entry for it, once, in its
// header, and reads it where it draws:
//
//   inline const EnvironmentEntry<VeilScale> vossaVeilScale{"vossaVeilScale", VeilScale::veil};
//   setEnvironmentEntry(window, vossaVeilScale, VeilScale::room);   // the window and its subtree
//   const VeilScale scale = environmentEntry(this, vossaVeilScale);  // nearest setter, else default
//
// Reading walks up the parent chain like `environment(widget)`: the nearest widget that set the
// entry gives its value, and when none did the entry's default is read. Setting sends
// `EnvironmentChangeEvent` to the widget and every descendant (and schedules them for repainting)
// only when the value the widget reads changes; setting the value it already reads sends nothing.
// A widget's entries are dropped when it is destroyed.
//
// Every entry is declared through this header; no view keeps a second mechanism of its own.
// Main thread only, like the widgets. `T` must be copyable and equality-comparable.

#include <VossaDesign/Environment.h>

#include <concepts>
#include <memory>
#include <string>
#include <utility>

class QWidget;

namespace vossa::design {

namespace environment_entry_detail {

// A stored value of some entry.
struct Box {
  virtual ~Box() = default;
};

template <class T>
struct ValueBox final : Box {
  explicit ValueBox(T v) : value(std::move(v)) {}
  T value;
};

int nextKey();
// The value the nearest widget at or above `widget` set for the entry `key`; null when none did.
const Box* find(const QWidget* widget, int key);
// Stores (or, with a null box, removes) the widget's own value of the entry.
void store(QWidget* widget, int key, std::unique_ptr<Box> box);

}  // namespace environment_entry_detail

// A key of the environment with its default value. Declare each entry once (an inline constant
// in the header of the view that owns it); copies name the same entry.
template <class T>
  requires std::equality_comparable<T> && std::copy_constructible<T>
class EnvironmentEntry {
 public:
  EnvironmentEntry(std::string name, T defaultValue)
      : key_(environment_entry_detail::nextKey()), name_(std::move(name)), default_(std::move(defaultValue)) {}

  const std::string& name() const { return name_; }
  const T& defaultValue() const { return default_; }
  int key() const { return key_; }

 private:
  int key_;
  std::string name_;
  T default_;
};

// The value `widget` reads: the nearest value set at or above it, else the default. A null widget
// reads the default.
template <class T>
T environmentEntry(const QWidget* widget, const EnvironmentEntry<T>& entry) {
  using environment_entry_detail::ValueBox;
  const auto* box = environment_entry_detail::find(widget, entry.key());
  return box ? static_cast<const ValueBox<T>*>(box)->value : entry.defaultValue();
}

// Sets the entry on `widget` for itself and its descendants (nearer settings below still win).
// Nothing happens for a null widget.
template <class T>
void setEnvironmentEntry(QWidget* widget, const EnvironmentEntry<T>& entry, T value) {
  using environment_entry_detail::ValueBox;
  if (!widget) return;
  const bool same = environmentEntry(widget, entry) == value;
  environment_entry_detail::store(widget, entry.key(), std::make_unique<ValueBox<T>>(std::move(value)));
  if (!same) notifyEnvironmentChanged(widget);
}

// Removes the widget's own setting, so it reads its ancestors' value or the default again.
template <class T>
void removeEnvironmentEntry(QWidget* widget, const EnvironmentEntry<T>& entry) {
  if (!widget) return;
  const T before = environmentEntry(widget, entry);
  environment_entry_detail::store(widget, entry.key(), nullptr);
  if (!(environmentEntry(widget, entry) == before)) notifyEnvironmentChanged(widget);
}

}  // namespace vossa::design
