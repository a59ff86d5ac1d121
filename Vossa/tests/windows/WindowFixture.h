#pragma once
// A window coordinator over a model on virtual time, with recording models and counted views in
// its windows, and its frames kept in a defaults file of a temporary folder.

#include "WindowCoordinator.h"
#include "shell/ShellFixture.h"

#include <support/QtRunUntil.h>
#include <support/TempFolder.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vossa::app::windowtest {

class RecordingBreatheModel final : public BreatheWindowControl {
 public:
  RecordingBreatheModel(std::vector<std::string>& log, int number, BreatheWindowStep step)
      : log_(log), number_(number), step_(step) {}
  BreatheWindowStep step() const override { return step_; }
  void windowClosed() override { log_.push_back("breathe " + std::to_string(number_) + " windowClosed"); }

 private:
  std::vector<std::string>& log_;
  int number_;

 public:
  BreatheWindowStep step_;  // the tests move it on
};

class RecordingFirstRunModel final : public FirstRunControl {
 public:
  RecordingFirstRunModel(std::vector<std::string>& log, bool canClose) : log_(log), canClose_(canClose) {}
  bool canClose() const override { return canClose_; }
  void windowClosed() override { log_.push_back("firstRun windowClosed"); }
  void finish() override { log_.push_back("firstRun finish"); }

 private:
  std::vector<std::string>& log_;
  bool canClose_;
};

struct WindowFixture : shelltest::ShellFixture {
  WindowFixture() { remake(); }
  ~WindowFixture() {
    coordinator.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A new coordinator (as in a new run) over the same model, router and defaults.
  void remake() {
    coordinator.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults, recordingContents());
    coordinator->onVisibilityChange = [this] { ++visibilityChanges; };
    router.openWindow = [this](const appcore::Router::Window& w) { coordinator->open(w); };
  }

  WindowContents recordingContents() {
    WindowContents c = WindowContents::placeholders();
    c.breatheModel = [this](appcore::AppModel&, std::optional<domain::SessionKey> start) {
      const int number = ++breatheModels;
      log.push_back("breathe " + std::to_string(number) + (start ? " with a key" : " on the picker"));
      auto made = std::make_unique<RecordingBreatheModel>(
          log, number, start ? BreatheWindowStep::player : BreatheWindowStep::picker);
      lastBreatheModel = made.get();
      return made;
    };
    c.firstRunModel = [this](appcore::AppModel&) {
      return std::make_unique<RecordingFirstRunModel>(log, firstRunCanClose);
    };
    c.firstRunView = [this](FirstRunControl& model, appcore::AppModel&, appcore::Router&,
                            std::function<void()> finish) {
      firstRunViewModel = &model;
      onFinish = std::move(finish);
      return new QLabel("first run");
    };
    c.mainView = [this](appcore::AppModel&, appcore::Router&) {
      ++mainViews;
      return new QLabel("main");
    };
    c.breatheView = [this](BreatheWindowControl&, appcore::AppModel&, appcore::Router&) {
      ++breatheViews;
      lastBreatheView = new QLabel("breathe");
      return lastBreatheView;
    };
    return c;
  }

  // Runs what was posted to the event loop.
  static void turn() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Pumps the event loop until `done` holds, waiting generously for a real display (the machine
  // may be busy); gives `done()`.
  static bool eventually(const std::function<bool()>& done) { return testsupport::runEventsUntil(done); }

  testsupport::TempFolder folder;
  UserDefaults defaults{folder / "defaults.json"};
  std::unique_ptr<WindowCoordinator> coordinator;
  std::vector<std::string> log;
  int visibilityChanges = 0;
  int mainViews = 0;
  int breatheViews = 0;
  int breatheModels = 0;
  bool firstRunCanClose = false;
  RecordingBreatheModel* lastBreatheModel = nullptr;
  QWidget* lastBreatheView = nullptr;
  FirstRunControl* firstRunViewModel = nullptr;
  std::function<void()> onFinish;
};

}  // namespace vossa::app::windowtest
