// The application's entry with a router that records: every window request is appended as one
// line to the file named by VOSSA_RECORD ("window <kind>[ <detail>] section=<section>
// sheet=<sheet id or none>") and shown as a plain titled window; the start-up appends
// "started relaunchedAfterQuit=<YES|NO>".

#include "Program.h"
#include "ToolRecord.h"

#include <DomainModel/RawValue.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <list>
#include <memory>

namespace vossa {
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace {

using vossa::appcore::Router;

using apptest::record;

std::string describe(const Router::Window& window) {
  if (auto* settings = window.as<Router::Window::Settings>())
    return settings->pane ? "settings " + std::string(vossa::domain::rawValue(*settings->pane)) : "settings";
  if (auto* breathe = window.as<Router::Window::Breathe>())
    return breathe->session ? "breathe " + breathe->session->fileStem() : "breathe session=none";
  if (window.as<Router::Window::Main>()) return "main";
  if (window.as<Router::Window::FirstRun>()) return "firstRun";
  return "keyboardShortcuts";
}

}  // namespace

int main(int argc, char** argv) {
  std::list<std::unique_ptr<QWidget>> windows;
  vossa::app::ProgramHooks hooks;
  hooks.delegateMade = [&windows](vossa::app::AppDelegate& delegate, vossa::MainExecutor&) {
    // The windows go before the application does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&windows] { windows.clear(); });
    Router& router = delegate.router;
    router.openWindow = [&windows, &router](const Router::Window& window) {
      const std::string kind = describe(window);
      record("window " + kind + " section=" + std::string(vossa::domain::rawValue(router.section.get())) +
             " sheet=" + (router.sheet.get() ? router.sheet.get()->id() : "none"));
      auto widget = std::make_unique<QWidget>();
      widget->setWindowTitle(QString::fromStdString(kind));
      widget->resize(200, 120);
      widget->show();
      windows.push_back(std::move(widget));
    };
    delegate.startUp = [](vossa::app::AppDelegate& started) {
      record(std::string("started relaunchedAfterQuit=") +
             (started.launchOptions()->relaunchedAfterQuit ? "YES" : "NO"));
    };
  };
  return vossa::app::runApplication(argc, argv, vossa::embeddedInfoJSON(), hooks);
}
