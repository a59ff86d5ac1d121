#pragma once
// Waiting for and finding things in a Qt program's real windows, for tests on the private X server
// that drive them as a person would. Header-only: include it from test executables that link Qt
// Widgets (the support library itself builds without Qt).

#include <QAccessible>
#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>

namespace vossa::testsupport {

// Runs Qt's event loop until `done` holds or 20 s have passed (generous: the machine may be busy);
// gives `done()`.
inline bool eventually(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return done();
}

// The first element named `name` at or under `root`, depth first, that is not invisible.
inline QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name) {
  if (!root) return nullptr;
  if (root->text(QAccessible::Name) == name && !root->state().invisible) return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* found = findAccessible(root->child(i), name)) return found;
  return nullptr;
}

}  // namespace vossa::testsupport
