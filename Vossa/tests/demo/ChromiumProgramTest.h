// A test of the real application while a Chromium without Vossa's extension runs: vossa-testapp's
// windows are Chromium's, through a desktop entry under Chromium's desktop id "chromium" written
// before the application starts. Shared by the tests that ask Chromium's consent from a window.

#pragma once

#include "DemoFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace demotest {

class ChromiumProgramTest : public RealProgramTest {
 protected:
  using RealProgramTest::RealProgramTest;

  void SetUp() override {
    std::filesystem::create_directories(session.data + "/applications");
    std::ofstream(session.data + "/applications/chromium.desktop")
        << "[Desktop Entry]\nType=Application\nName=Chromium\nExec=vossa-testapp --id chromium\n";
    RealProgramTest::SetUp();
  }

  // What the screen shows of `window` now.
  static QImage picture(const std::string& window) {
    return QGuiApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
  }
  // The active window; "" when there is none.
  std::string active() {
    const auto lines = xdotool({"getactivewindow"});
    return lines.empty() ? "" : lines.front();
  }
};

}  // namespace demotest
