#pragma once
// The one conversion between the window server's space (QuartzRect: origin top-left of the main
// display, y down) and the application's window space (AppKitRect: origin bottom-left, y up), and
// the choice of a screen for a rectangle. Screens come from the caller's platform::Screens (none:
// no screens) and are read at every call, so a change of displays takes effect at once. Main
// thread.

#include <Platform/Geometry.h>
#include <Platform/Screens.h>

#include <optional>

namespace vossa::blocking {

using platform::AppKitRect;
using platform::QuartzRect;
using platform::Screen;

namespace ScreenCoordinates {

// The height of the first screen's frame; without screens, the height of the main display's
// bounds as the display server reports them (0 when it cannot say).
double mainDisplayHeight(const platform::Screens* screens);
// y becomes mainDisplayHeight minus the rectangle's maximum y; x and the size stay.
AppKitRect appKitRect(const QuartzRect& quartz, const platform::Screens* screens);  // appKitRect(fromQuartz:)
QuartzRect quartzRect(const AppKitRect& appKit, const platform::Screens* screens);  // quartzRect(fromAppKit:)
// The same flip over a given main display height (for a screen list being built).
AppKitRect appKitRect(const QuartzRect& quartz, double mainDisplayHeight);
QuartzRect quartzRect(const AppKitRect& appKit, double mainDisplayHeight);
// The screen holding the largest part of `rect`: the first screen unless a later one holds a
// strictly larger part (so ties and a rectangle on no screen go to the first); without screens,
// the main screen, which may be absent too.
std::optional<Screen> screenContaining(const AppKitRect& rect,
                                       const platform::Screens* screens);  // screen(containing:)

}  // namespace ScreenCoordinates

}  // namespace vossa::blocking
