/*
 * Reports Qt's screens in AppKit coordinates and places widgets from AppKit frames. Qt counts y
 * downwards and AppKit upwards, so the conversion needs the height of the primary screen. The
 * ordered list puts that screen first, and its front element supplies the height.
 */
#include <VossaBlocking/QtScreens.h>

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

QuartzRect quartz(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

// The screens in order, the primary first, in Qt's own (display server) space.
std::vector<QScreen*> orderedScreens() {
  std::vector<QScreen*> out;
  // Null when there is no screen; the list is then empty, and callers check for that before they
  // use front().
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return out;
  out.push_back(primary);
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) out.push_back(s);
  return out;
}

// primaryHeight belongs to the primary screen, not to this one: a 1200-high second screen beside a
// 1080-high primary is converted with 1080.
Screen appKitScreen(QScreen* screen, double primaryHeight) {
  // Over the height of the list being built.
  return {ScreenCoordinates::appKitRect(quartz(screen->geometry()), primaryHeight),
          ScreenCoordinates::appKitRect(quartz(screen->availableGeometry()), primaryHeight)};
}

}  // namespace VOSSA_FILE
}  // namespace

QtScreens::QtScreens(std::function<std::optional<QuartzRect>()> displayBounds)
    : displayBounds_(std::move(displayBounds)) {}

std::vector<Screen> QtScreens::screens() const {
  std::vector<Screen> out;
  auto list = VOSSA_FILE::orderedScreens();
  if (list.empty()) return out;
  const double height = list.front()->geometry().height();
  for (QScreen* s : list) out.push_back(VOSSA_FILE::appKitScreen(s, height));
  return out;
}

std::optional<Screen> QtScreens::mainScreen() const {
  auto list = VOSSA_FILE::orderedScreens();
  if (list.empty()) return std::nullopt;
  // The active window's screen counts as main, otherwise the primary. The height comes from the
  // primary in both cases.
  QScreen* main = list.front();
  if (QWidget* active = QApplication::activeWindow())
    if (QScreen* s = active->screen()) main = s;
  return VOSSA_FILE::appKitScreen(main, list.front()->geometry().height());
}

std::optional<QuartzRect> QtScreens::mainDisplayBounds() const {
  return displayBounds_ ? displayBounds_() : std::nullopt;
}

void setPanelGeometry(QWidget& panel, const AppKitRect& frame, const platform::Screens* screens) {
  const QuartzRect r = ScreenCoordinates::quartzRect(frame, screens);
  // Rounds to the nearest whole number where a plain cast would truncate: 99.6 becomes 100.
  panel.setGeometry(int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)),
                    int(std::lround(r.height)));
}

}  // namespace vossa::blocking
