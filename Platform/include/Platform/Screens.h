#pragma once
// The attached screens as the application places its windows on them, in the application's window
// space (origin at the bottom-left corner of the primary screen, y up).
//
// The program makes one source at start (Qt's screens in the application) and hands it to what
// places windows; tests and demonstration runs give a FakeScreens. Callers read the list at each
// use: nothing is cached, so a change of displays shows at the next read.

#include <Platform/Geometry.h>

#include <memory>
#include <optional>
#include <vector>

namespace vossa::platform {

struct Screen {
  AppKitRect frame;         // the whole screen
  AppKitRect visibleFrame;  // without panels and docks along its edges
  bool operator==(const Screen&) const = default;
};

class Screens {
 public:
  virtual ~Screens() = default;
  // The attached screens, the primary first (its bottom-left corner is the origin).
  virtual std::vector<Screen> screens() const = 0;
  // The screen the user works on (the one holding the active window); none without screens.
  virtual std::optional<Screen> mainScreen() const = 0;
  // The main display's bounds as the display server reports them (the X root window), for when
  // the screen list is empty; none when the server cannot say.
  virtual std::optional<QuartzRect> mainDisplayBounds() const = 0;
};

// Screens as a test or a demonstration run sets them.
class FakeScreens final : public Screens {
 public:
  std::vector<Screen> list;
  std::optional<Screen> main;  // mainScreen(); the first of `list` when unset
  std::optional<QuartzRect> displayBounds;

  std::vector<Screen> screens() const override { return list; }
  std::optional<Screen> mainScreen() const override {
    if (main) return main;
    if (list.empty()) return std::nullopt;
    return list.front();
  }
  std::optional<QuartzRect> mainDisplayBounds() const override { return displayBounds; }
};

}  // namespace vossa::platform
