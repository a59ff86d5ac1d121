#pragma once
// What the components' tests share: a fixture that starts each test from the default system
// settings, a host window at a fixed text scale, laying a component out in an offered width,
// pictures at 4 device pixels per point, pages of pictures saved for review, pixel comparisons, what assistive technologies read of a
// widget's children, and a key pressed in a window as the window system delivers it. The tests on
// the private X server share x11/X11Testing.h.

#include <VossaDesign/Environment.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Tween.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vossa::design::testing_support {

inline constexpr int scale = 4;  // device pixels per point in the pictures

// Each test starts from the default system settings and no motion executor, and leaves the
// process's settings as it found them.
class DesignTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = SystemSettings::current();
    SystemSettings::setCurrent(SystemSettings{});
  }
  void TearDown() override {
    setMotionExecutor(nullptr);
    SystemSettings::setCurrent(saved_);
  }

 private:
  SystemSettings saved_;
};

// A hidden top-level window in an appearance, at the actual text size and a system scale of 1.
inline std::unique_ptr<QWidget> host(bool dark = false) {
  auto window = std::make_unique<QWidget>();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(window.get(), dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(window.get(), 1.0);
  window->resize(1000, 1000);
  window->show();
  return window;
}

// Gives the widget `width` and the height its width asks for, at (x, y), and lets it lay out.
inline void lay(QWidget& widget, int width, int x = 0, int y = 0) {
  widget.show();
  QApplication::processEvents();
  widget.setGeometry(x, y, width, widget.heightForWidth(width));
  QApplication::processEvents();
}

// The widget and its children at `pixelsPerPoint` device pixels per point, over a clear ground.
inline QImage picture(QWidget& widget, int pixelsPerPoint = scale) {
  QImage image(widget.size() * pixelsPerPoint, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelsPerPoint);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Pictures of one device pixel ratio (pages in the light and the dark appearance, say), one under
// another on white, saved as review/<file> for a person to look at; whether it was saved.
inline bool saveReview(const std::vector<QImage>& pages, const QString& file) {
  if (pages.empty()) return false;
  const double ratio = pages.front().devicePixelRatio();
  int width = 0;
  int height = 0;
  for (const QImage& page : pages) {
    width = std::max(width, page.width());
    height += page.height();
  }
  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(ratio);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    double y = 0;
    for (const QImage& page : pages) {
      painter.drawImage(QPointF(0, y), page);
      y += page.height() / ratio;
    }
  }
  return QDir().mkpath(QStringLiteral("review")) && sheet.save(QStringLiteral("review/") + file);
}
inline bool saveReview(const QImage& top, const QImage& bottom, const QString& file) {
  return saveReview(std::vector<QImage>{top, bottom}, file);
}

// A colour as a picture holds it over a clear ground (premultiplied), to compare pixels with.
inline QRgb premultiplied(const QColor& color) {
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(color);
  return one.pixel(0, 0);
}

inline bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The largest difference of any channel between two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift : {0, 8, 16, 24})
        largest = std::max(largest, std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF)));
  return largest;
}

// The widgets of a kind under `root`, in creation order. The components have no meta-object of
// their own, so QObject::findChild cannot tell their kinds apart.
template <class T>
QList<T*> descendants(const QWidget& root) {
  QList<T*> found;
  for (QWidget* w : root.findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w)) found << t;
  return found;
}
template <class T>
T* descendant(const QWidget& root) {
  const QList<T*> found = descendants<T>(root);
  return found.isEmpty() ? nullptr : found.first();
}

// The names assistive technologies read for the widget's elements, in order, skipping what
// reports itself invisible.
inline QStringList readElements(QWidget& widget) {
  QStringList names;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
  for (int i = 0; iface && i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (child && !child->state().invisible) names << child->text(QAccessible::Name);
  }
  return names;
}

// Presses and releases `key` (with `modifiers` held) in `window` as a key from the window system
// arrives: the window's and the application's shortcuts are tried first, then the focus widget
// gets the key. The window must be the active one (QApplication::setActiveWindow) for window
// shortcuts to match.
inline void pressKey(QWidget& window, Qt::Key key, const QString& text = QString(),
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* handle = window.windowHandle();
  if (QWindowSystemInterface::handleShortcutEvent(handle, 0, key, modifiers, 0, 0, 0, text)) return;
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace vossa::design::testing_support
