#pragma once
// The sizes, corner radius, backdrop and durations of the veils of one blocked application.

#include <Foundation/RGBA.h>

#include <functional>

namespace vossa::blocking {

struct VeilStyle {
  struct Size {
    double width = 0;
    double height = 0;
  };

  // The smallest window that gets a veil of its own; a smaller one gets a room over its screen.
  Size minimumSize{560, 420};
  // The corner radius of a veil when the window's own shape cannot be read.
  double fallbackRadius = 16;
  // The backdrop of each new panel, asked anew for every panel (a settings change shows on the
  // next panel made).
  std::function<RGBA()> fillColor;
  std::function<bool()> blurred;
  // Seconds the pause content takes to fade in, and a lifted panel to fade out.
  double fadeInDuration = 0.4;
  double liftDuration = 0.4;
};

}  // namespace vossa::blocking
