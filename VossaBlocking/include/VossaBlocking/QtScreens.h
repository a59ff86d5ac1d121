#pragma once
// The application's screens as Qt sees them (VossaBlockingLive), and the one place where a Qt
// panel is put at a frame of the application's window space.
//
// Qt places windows in the display server's space (origin top-left, y down), so a frame passes
// through ScreenCoordinates on its way in and out.

#include <VossaBlocking/ScreenCoordinates.h>

#include <functional>

class QWidget;

namespace vossa::blocking {

class QtScreens final : public platform::Screens {
 public:
  // `displayBounds` answers for the display when Qt lists no screen (the X root window's size).
  explicit QtScreens(std::function<std::optional<QuartzRect>()> displayBounds = {});

  // The primary screen first, then the others in Qt's order.
  std::vector<Screen> screens() const override;
  // The screen of the active window, else the primary screen.
  std::optional<Screen> mainScreen() const override;
  std::optional<QuartzRect> mainDisplayBounds() const override;

 private:
  std::function<std::optional<QuartzRect>()> displayBounds_;
};

// Puts `panel` at `frame` (the application's window space over `screens`), rounded to whole points.
void setPanelGeometry(QWidget& panel, const AppKitRect& frame, const platform::Screens* screens);

}  // namespace vossa::blocking
