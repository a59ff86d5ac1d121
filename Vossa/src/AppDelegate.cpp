#include "AppDelegate.h"

#include <Foundation/Fatal.h>
#include <VossaBlocking/SessionEnd.h>
#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace vossa::app {

AppDelegate::AppDelegate(MainExecutor& executor, const UserDefaults& defaults)
    : executor_(executor), defaults_(defaults) {}

void AppDelegate::launchingFinished(const std::vector<std::string>& ownLinks) {
  executor_.assertMainThread();
  if (launchOptions_) return;
  launchOptions_ = LaunchOptions::atLaunch(defaults_);
  if (startUp) startUp(*this);
  openURLs(ownLinks);
  for (const auto& arguments : std::exchange(earlyHandOvers_, {})) handOver(arguments);
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
  executor_.assertMainThread();
  for (const auto& url : urls) open(shared::VossaLink(url));
}

void AppDelegate::open(const shared::VossaLink& link) {
  using Router = appcore::Router;
  std::visit(
      [&](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, shared::VossaLink::Focus>) {
          router.show(Router::Section::today, Router::Sheet::focus());
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Today>) {
          router.show(Router::Section::today);
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Settings>) {
          router.show(Router::Window::settings());
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Main>) {
          router.show(Router::Window::main());
        } else {
          router.show(Router::Window::breathe(breatheSession ? breatheSession(value) : std::nullopt));
        }
      },
      link.value());
}

bool AppDelegate::shouldHandleReopen(bool visibleWindows) {
  executor_.assertMainThread();
  if (!visibleWindows) router.show(appcore::Router::Window::main());
  return true;
}

void AppDelegate::handOver(const std::vector<std::string>& arguments) {
  executor_.assertMainThread();
  if (!launchOptions_) {
    earlyHandOvers_.push_back(arguments);  // taken in order once the start-up has run
    return;
  }
  auto launch = LaunchArguments::parse(arguments);
  if (!launch.links.empty()) {
    openURLs(launch.links);
  } else if (!launch.relaunchedAfterQuit) {
    shouldHandleReopen(hasVisibleWindows && hasVisibleWindows());
  }
}

// ---- Quitting --------------------------------------------------------------------------------

AppDelegate::TerminateReply AppDelegate::handleTerminate(
    const std::function<void(const std::string& refusal)>& refused) {
  executor_.assertMainThread();
  if (!model) return TerminateReply::now;
  const bool ending = sessionEnding || (sessionEvents_ && blocking::SessionEnd::currentQuitIsSessionEnding(*sessionEvents_));
  if (ending) {
    model->sessionIsEnding();
  } else if (model->quitDecision().isRefused()) {
    if (refused) refused(model->quitRefusalText().value_or(""));
    return TerminateReply::cancel;
  }
  model->prepareToQuit();
  if (widgetFeed) widgetFeed->publishQuit();
  return TerminateReply::now;
}

AppDelegate::TerminateReply AppDelegate::handleTerminate() {
  return handleTerminate([this](const std::string& refusal) { showQuitRefusal(refusal); });
}

void AppDelegate::showQuitRefusal(const std::string& text) {
  executor_.assertMainThread();
  if (!qApp) fatal("the refusal alert needs the application object");
  // One alert at a time: a second quit request while it is up is refused quietly.
  if (showingQuitRefusal_) return;
  showingQuitRefusal_ = true;
  // The application comes forward, so the alert is seen over its own windows.
  QWidget* front = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->isMinimized()) continue;
    window->raise();
    if (!front || window == QApplication::activeWindow()) front = window;
  }
  if (front) front->activateWindow();

  QMessageBox alert(front);
  alert.setObjectName(QStringLiteral("quitRefusal"));
  alert.setIcon(QMessageBox::NoIcon);
  alert.setWindowTitle(QString::fromStdString(copy::Copy::Menus::vossa()));
  alert.setText(QString::fromStdString(copy::Copy::Shell::quitRefusalTitle()));
  alert.setInformativeText(QString::fromStdString(text));
  QPushButton* ok = alert.addButton(QString::fromStdString(copy::Copy::Shell::ok()), QMessageBox::AcceptRole);
  alert.setDefaultButton(ok);
  alert.setEscapeButton(ok);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.exec();
  showingQuitRefusal_ = false;
}

void AppDelegate::observePowerOff(platform::Workspace& workspace, platform::SessionEvents& session) {
  executor_.assertMainThread();
  sessionEvents_ = &session;
  powerOff_ = workspace.willPowerOff.connect([this] {
    executor_.assertMainThread();
    sessionEnding = true;
  });
  // Logind called the power off off: quitting is the model's decision again.
  shutdownCancelled_ = session.shutdownCancelled.connect([this] {
    executor_.assertMainThread();
    sessionEnding = false;
  });
}

}  // namespace vossa::app
