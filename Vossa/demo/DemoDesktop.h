#pragma once
// The desktop a demonstration run works through: nothing of it reaches the machine's own.
//
// The seeded blocking service draws its pretend applications' windows and its veils as real
// windows on the screens Qt reports. Nothing scripts a browser: a seeded run has no browser
// watcher and no script host, so no real browser is ever scripted.
// The keyboard, the workspace and the login session are pretend ones: the hot keys are held on
// a pretend keyboard, so a real Vossa beside the run keeps its own, and no power off is ever
// announced.
//
// Made after the QApplication, on the main thread; it must outlive every environment made over it.

#include <Platform/FakeInput.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <memory>

namespace vossa::demo {

class DemoDesktop {
 public:
  DemoDesktop();
  ~DemoDesktop();
  DemoDesktop(const DemoDesktop&) = delete;
  DemoDesktop& operator=(const DemoDesktop&) = delete;

  // Where the seeded blocking service draws: the Qt veil panels (their Ctrl+Q is the
  // application's quit action), placeholder windows and the screens.
  appcore::SeededPorts ports() const { return ports_; }

  platform::FakeInput input;
  platform::FakeWorkspace workspace;
  platform::FakeSessionEvents session;

 private:
  appcore::SeededPorts ports_;
};

}  // namespace vossa::demo
