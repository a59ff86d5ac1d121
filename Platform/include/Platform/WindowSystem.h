#pragma once
// The windows of other applications as the blocking code reads and follows them: the window
// server's list of on-screen windows, the windows of one process with their attributes, and
// notifications about them. Main thread only.
//
// A window element is named by its window id (the client window on X11); the id 0 stands for
// the application element of an observed process. Every read answers "absent" (no value, false,
// an empty list) when it fails, also for a window that vanished meanwhile.
//
// The program makes one window system at start (X11WindowSystem, none without an X display) and
// hands it to the blocking code; tests give a FakeWindowSystem.

#include <Platform/Geometry.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

// The notifications an observation can be registered for, by name.
namespace ax {
inline constexpr const char* moved = "AXMoved";
inline constexpr const char* resized = "AXResized";
inline constexpr const char* destroyed = "AXUIElementDestroyed";
inline constexpr const char* miniaturized = "AXWindowMiniaturized";
inline constexpr const char* deminiaturized = "AXWindowDeminiaturized";
inline constexpr const char* created = "AXWindowCreated";
inline constexpr const char* focusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr const char* applicationHidden = "AXApplicationHidden";
inline constexpr const char* applicationShown = "AXApplicationShown";
}  // namespace ax

// The application element of an observed process.
inline constexpr std::uint32_t applicationElement = 0;

// One entry of the window server's list as read; a field is absent when the server gave none or
// gave it in another form.
struct WindowEntry {
  std::optional<std::uint32_t> number;
  std::optional<std::int32_t> ownerPID;
  std::optional<QuartzRect> bounds;
  std::optional<std::int64_t> layer;
  std::optional<double> alpha;
  bool operator==(const WindowEntry&) const = default;
};

// Notifications for one process while it lives. Destroying it ends every registration.
class WindowObservation {
 public:
  virtual ~WindowObservation() = default;
  // Registers `notification` on `element` (a window, or applicationElement).
  virtual void add(std::uint32_t element, const std::string& notification) = 0;
  virtual void remove(std::uint32_t element, const std::string& notification) = 0;
};

class WindowSystem {
 public:
  // Called on the main thread with the element a notification concerns and its name.
  using NotificationHandler = std::function<void(std::uint32_t element, const std::string& notification)>;

  virtual ~WindowSystem() = default;

  // The on-screen windows, front to back, without desktop elements.
  virtual std::vector<WindowEntry> windowList() = 0;
  // Whether windows of other applications can be listed, followed and covered in this session.
  virtual bool isTrusted() = 0;

  // The process's windows front to back, minimised ones included.
  virtual std::vector<std::uint32_t> windows(std::int32_t pid) = 0;
  virtual std::optional<std::uint32_t> focusedWindow(std::int32_t pid) = 0;
  // The window's bounds in the window server's space, decorations included.
  virtual std::optional<QuartzRect> frame(std::uint32_t window) = 0;
  virtual std::optional<std::string> subrole(std::uint32_t window) = 0;
  virtual bool isMinimized(std::uint32_t window) = 0;
  virtual bool isFullScreen(std::uint32_t window) = 0;
  // The frames of the window's toolbars, in child order (none where toolbars cannot be seen).
  virtual std::vector<std::optional<QuartzRect>> toolbarFrames(std::uint32_t window) = 0;

  // Starts observing the process; none when it cannot be observed (it has no windows to follow).
  virtual std::unique_ptr<WindowObservation> observe(std::int32_t pid, NotificationHandler handler) = 0;
};

}  // namespace vossa::platform
