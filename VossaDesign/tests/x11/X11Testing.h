#pragma once
// What the design module's tests on the private X server share: waiting for what a real server
// and window manager do in their own time, finding an element as a screen reader would, and
// driving the pointer and keyboard with xdotool.

#include <support/OtherXClient.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::design::x11_testing {

// Pumps the event loop until `done` holds or `patience` runs out, waiting generously (the
// machine may be busy); whether it holds.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds patience = std::chrono::seconds(20)) {
  const auto giveUp = std::chrono::steady_clock::now() + patience;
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

inline bool xdotool(const std::vector<std::string>& arguments) { return vossa::testsupport::xdotool(arguments); }

// Makes a shown top-level window the active one through the window manager, and waits until Qt
// knows it; whether it became active.
inline bool activate(QWidget& window) {
  return xdotool({"windowactivate", "--sync", std::to_string(window.winId())}) &&
         eventually([&] { return window.isActiveWindow(); });
}

// Runs `step` from the event loop once the widget is shown (a menu shows inside a loop of its own,
// so a test's next click on it is made from there).
class WhenShown final : public QObject {
 public:
  WhenShown(QWidget* widget, std::function<void()> step) : step_(std::move(step)) { widget->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && step_)
      QMetaObject::invokeMethod(this, [step = std::exchange(step_, nullptr)] { step(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  std::function<void()> step_;
};

}  // namespace vossa::design::x11_testing
