/*
 * Puts Qt's quit event and the watched signals through the delegate's handleTerminate(), and ends
 * the event loop with 0 once it answers "now"; quitting_, shared by both paths, keeps the delegate
 * from being asked again.
 */
#include "QuitRequests.h"

#include <QCoreApplication>
#include <QEvent>

namespace vossa::app {

QuitRequests::QuitRequests(AppDelegate& delegate, MainExecutor& executor, std::function<void(int)> endAtOnce)
    : delegate_(delegate), endAtOnce_(std::move(endAtOnce)) {
  executor.assertMainThread();
  QCoreApplication::instance()->installEventFilter(this);
  signals_ = std::make_unique<QuitSignalWatch>(executor, [this](int signal) { signalReceived(signal); });
}

QuitRequests::~QuitRequests() {
  if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void QuitRequests::signalReceived(int signal) {
  if (quitting_) return;
  const auto reply = delegate_.handleTerminate([&](const std::string&) { endAtOnce_(signal); });
  if (reply == AppDelegate::TerminateReply::now) {
    quitting_ = true;
    QCoreApplication::exit(0);
  }
}

bool QuitRequests::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object sees events for other objects too, hence the check of the
  // target.
  if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
  if (quitting_) return false;  // the loop is ending already
  if (delegate_.handleTerminate() == AppDelegate::TerminateReply::now) {
    quitting_ = true;
    event->accept();
    QCoreApplication::exit(0);
  } else {
    event->ignore();
  }
  // Stops Qt's own handling, which would end the loop even after a refusal.
  return true;
}

}  // namespace vossa::app
