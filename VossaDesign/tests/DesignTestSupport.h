#pragma once
// What the design tests share: comparing pixels of offscreen pictures, a fixture that starts each
// test from the default system settings, and, for the tests on the private X server, waiting in
// the real event loop and finding elements by their accessible names.

#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Tween.h>

#include <QAccessible>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace vossa::design::testsupport {

// A colour as a picture holds it over a clear ground (premultiplied), to compare pixels with.
inline QRgb premultiplied(const QColor& color) {
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(color);
  return one.pixel(0, 0);
}

// Whether every channel of two pixels differs by at most `tolerance`.
inline bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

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

// Pumps the event loop until `done` holds, waiting generously (the machine may be busy).
inline bool eventually(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return done();
}

// The first element named `name` under `root`, depth first.
inline QAccessibleInterface* findByName(QAccessibleInterface* root, const QString& name) {
  if (!root) return nullptr;
  if (root->text(QAccessible::Name) == name) return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* found = findByName(root->child(i), name)) return found;
  return nullptr;
}

}  // namespace vossa::design::testsupport
