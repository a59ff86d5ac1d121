#pragma once
// What the design benchmarks (and the features' ones) share: one application object for the
// process, on the offscreen platform, with the design's faces registered (the benchmark finds them
// beside itself); a hidden window to build a view in, and its first frame.

#include <VossaDesign/Environment.h>
#include <VossaDesign/LanguageType.h>

#include <QApplication>
#include <QImage>
#include <QSize>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace vossa::design::bench {

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "VossaDesignBench";
  static char* argv[] = {name, nullptr};
  static const bool made = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
    registerSystemFonts();
    return true;
  }();
  (void)made;
}

// A top-level window of `size` points that is never put on a screen, at a system text scale of 1.
inline std::unique_ptr<QWidget> hiddenWindow(QSize size) {
  auto window = std::make_unique<QWidget>();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  setVossaSystemTextScale(window.get(), 1.0);
  window->resize(size);
  return window;
}

// Shows the window and paints it with its children once, over a clear ground: its first frame.
inline QImage firstFrame(QWidget& window) {
  window.show();
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace vossa::design::bench
