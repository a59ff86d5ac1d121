#pragma once
// Every way a quit request reaches the running application, answered by the delegate's quit path:
//
// - the application's quit action, QCoreApplication::quit() (the menus' Quit items, a veil's
//   Ctrl+Q) and the platform's own termination request, which all arrive as the application's
//   Quit event: on "now" the event loop ends with 0; on "cancel" the event is refused, after
//   the refusal alert;
// - SIGTERM, SIGINT and SIGHUP (when main() blocked them): on "now" the event loop ends with 0;
//   on a refusal the process ends at once (`endAtOnce`, by default as the signal would have
//   ended it), without the quit path and without an alert.
//
// Made by the entry after the QApplication, the executor and the delegate, and kept while the
// event loop runs. Once a request was answered "now", later ones change nothing. Main thread only.

#include "AppDelegate.h"
#include "QuitSignals.h"

#include <QObject>

#include <functional>
#include <memory>

namespace vossa::app {

class QuitRequests final : public QObject {
 public:
  QuitRequests(AppDelegate& delegate, MainExecutor& executor,
               std::function<void(int signal)> endAtOnce = [](int signal) { endAsKilledBy(signal); });
  ~QuitRequests() override;
  QuitRequests(const QuitRequests&) = delete;
  QuitRequests& operator=(const QuitRequests&) = delete;

  // Whether a quit request was answered "now".
  bool isQuitting() const { return quitting_; }
  // A signal's quit request, as the signal watch hands it over.
  void signalReceived(int signal);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppDelegate& delegate_;
  std::function<void(int)> endAtOnce_;
  std::unique_ptr<QuitSignalWatch> signals_;
  bool quitting_ = false;
};

}  // namespace vossa::app
