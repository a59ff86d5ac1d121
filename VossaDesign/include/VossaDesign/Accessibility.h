#pragma once
// The user's display preferences the interface adapts to, carried down the widget tree as one
// small record (see Environment.h).

namespace vossa {
class UserDefaults;
}

namespace vossa::design {

struct VossaAccessibility {
  bool reduceMotion = false;        // the user asked for less motion
  bool reduceTransparency = false;  // the user asked for less transparency
  bool increaseContrast = false;    // the user asked for more contrast
  bool usesPersonalAccent = false;  // the user picked an accent colour of their own

  // The grain texture is drawn only when neither transparency nor contrast adaptations apply.
  constexpr bool showsTexture() const { return !reduceTransparency && !increaseContrast; }

  friend constexpr bool operator==(const VossaAccessibility&, const VossaAccessibility&) = default;
};

// True when the defaults hold any value for "AppleAccentColor"; the value is not looked at.
bool usesPersonalAccent(const UserDefaults& defaults);

}  // namespace vossa::design
