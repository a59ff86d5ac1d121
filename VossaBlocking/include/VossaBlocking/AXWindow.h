#pragma once
// Windows of other applications through a window system: the windows and the focused window of a
// process, and what the veils read of one window. An element reads through the window system it
// came from, which outlives it; without a window system (no display) every read is absent. Every
// read is live (nothing is cached) and answers "absent" when it fails: no value, false or an empty
// list. Main thread.
//
// The window system's requests go to the display server, never to the other application, so no
// read can hang on an unresponsive program.

#include <Platform/Geometry.h>
#include <Platform/WindowSystem.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossa::blocking {

// One window element of another application: its window id, read through `system`. Equal and
// hashed by the id.
struct AXWindow {
  std::uint32_t element = 0;
  platform::WindowSystem* system = nullptr;

  // Bounds in the window server's space, decorations included.
  std::optional<platform::QuartzRect> frame() const;
  // "AXStandardWindow", "AXDialog", "AXFloatingWindow" or "AXUnknown"; none when unreadable.
  std::optional<std::string> subrole() const;
  bool isStandard() const;
  bool isMinimized() const;
  bool isFullScreen() const;
  bool hasToolbar() const;
  // The frame of the first toolbar; none without one or when its frame cannot be read.
  std::optional<platform::QuartzRect> toolbarFrame() const;

  bool operator==(const AXWindow& other) const { return element == other.element; }
};

namespace AXApp {

// How long one request to another application may take, in seconds. Requests here go to the
// display server, which answers for the application, so nothing waits this long; kept as the
// bound any request to another process must respect.
inline constexpr float messagingTimeout = 0.25f;

// The process's windows, front to back, minimised ones included; none without a window system.
std::vector<AXWindow> windows(platform::WindowSystem* system, std::int32_t pid);
std::optional<AXWindow> focusedWindow(platform::WindowSystem* system, std::int32_t pid);

}  // namespace AXApp

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::AXWindow> {
  std::size_t operator()(const vossa::blocking::AXWindow& w) const { return std::hash<std::uint32_t>{}(w.element); }
};
