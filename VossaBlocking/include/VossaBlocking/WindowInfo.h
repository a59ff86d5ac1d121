#pragma once
// The on-screen windows as the window server lists them, and the ordinary windows of one process
// among them (the ones a veil covers).

#include <Platform/Geometry.h>
#include <Platform/WindowSystem.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vossa::blocking {

using platform::AppKitRect;
using platform::QuartzRect;

// One on-screen window. Equal when all six fields are equal.
struct WindowInfo {
  std::uint32_t id = 0;    // the window server's window number
  std::int32_t pid = 0;    // the owner's process
  QuartzRect frame;        // bounds in the window server's space
  std::int64_t layer = 0;  // 0 for ordinary application windows
  double alpha = 1.0;      // opacity, 0 to 1
  std::int64_t order = 0;  // position in the front-to-back list it was read from, 0 frontmost

  bool operator==(const WindowInfo&) const = default;
};

namespace WindowList {

// Every on-screen window, front to back, as the window system lists them; empty without one.
std::vector<WindowInfo> onScreen(platform::WindowSystem* system);
// The list made from the window server's entries: an entry without a number, an owner or bounds
// is skipped; a missing layer is 0 and a missing alpha 1.0; `order` is the index in `entries`,
// so skipped entries leave gaps.
std::vector<WindowInfo> fromEntries(const std::vector<platform::WindowEntry>& entries);
// The entries of `windows`, in order, that belong to `pid`, lie on layer 0, have alpha above
// 0.01 and are more than 1 point wide and high (appWindows(pid:in:)).
std::vector<WindowInfo> appWindows(std::int32_t pid, const std::vector<WindowInfo>& windows);

}  // namespace WindowList

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::WindowInfo> {
  std::size_t operator()(const vossa::blocking::WindowInfo& w) const;
};
