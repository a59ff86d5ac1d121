#pragma once
// Helpers of the demonstration run's tests and of the real programs' on a display: a build folder
// of their own that holds the bundle under test (so scripts/run writes its pictures there, never
// into the build's own folder), the environment of programs on the display, runs of scripts/run
// that may take minutes, the pictures a run left, a snapshot of every file below a folder, xdotool
// on the display, a wait for the application to answer intents, and the fixture of a test that
// drives the real application as a person would.

#include "AppProcesses.h"

#include <support/TestAppProcess.h>

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace demotest {

using apptest::Process;
using apptest::Session;

// A build folder for scripts/run: the bundle under test, linked.
struct RunBuild {
  explicit RunBuild(const vossa::testsupport::TempFolder& root) : path(root / "build") {
    std::filesystem::create_directories(path);
    std::filesystem::create_symlink(std::filesystem::path(VOSSA_DEMO_PROGRAM).parent_path().parent_path().parent_path(),
                                    path + "/Vossa.app");
  }
  std::string path;
  std::string screenshots() const { return path + "/screenshots"; }
};

// `environment` without the named variables.
inline std::vector<std::string> without(std::vector<std::string> environment, const std::vector<std::string>& names) {
  std::erase_if(environment, [&](const std::string& entry) {
    for (const auto& name : names)
      if (entry.starts_with(name + "=")) return true;
    return false;
  });
  return environment;
}

// The session's environment for the real programs on the display: Qt on X, the leak report off
// for Qt's X libraries, a home folder of the session's own, the given additions last.
inline std::vector<std::string> onDisplay(const Session& session, std::vector<std::string> more = {}) {
  auto env = without(session.environment(), {"QT_QPA_PLATFORM", "ASAN_OPTIONS", "HOME"});
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back(std::string("ASAN_OPTIONS=") + vossa::testsupport::kTestAppAsanOptions);
  env.push_back("HOME=" + (session.root / "home"));
  env.push_back("XDG_SESSION_TYPE=x11");
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// Waits up to `seconds` for a process to end; its status, none while it still runs.
inline std::optional<int> waitLong(Process& process, int seconds = 600) {
  vossa::testsupport::eventually([&] { return process.status().has_value(); }, seconds,
                                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
  return process.status();
}

// The names of the PNG files in a folder, sorted.
inline std::vector<std::string> pictures(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return {names.begin(), names.end()};
}

// Every entry below a folder (relative path) with the contents of the regular files and the kind
// of the others (folders, sockets). Times are left out: a program may write a file again with the
// same contents.
inline std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = std::filesystem::relative(it->path(), folder).string();
    if (it->is_regular_file()) {
      out[name] = apptest::readText(it->path().string());
    } else {
      out[name] = it->is_directory() ? "<folder>" : "<other>";
    }
  }
  return out;
}

// xdotool run on the display with these arguments; whether it ended with 0.
inline bool xdotool(const Session& session, const std::vector<std::string>& environment,
                    std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/xdotool");
  Process run(session.root, arguments, environment);
  return run.wait() == 0;
}

// What xdotool prints, line by line; nothing when it fails.
inline std::vector<std::string> xdotoolLines(const Session& session, const std::vector<std::string>& environment,
                                             std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/xdotool");
  Process run(session.root, arguments, environment);
  if (run.wait() != 0) return {};
  return apptest::lines(run.standardOutput());
}

// Makes `window` the active window, again until it stays so, as a person would click it (a window
// coming up meanwhile, as the first-run window of a fresh start, may take the focus).
// A window's width and height, as xdotool reads them; (0, 0) when it cannot.
inline std::pair<int, int> windowSize(const Session& session, const std::vector<std::string>& environment,
                                      const std::string& window) {
  int width = 0, height = 0;
  for (const std::string& line : xdotoolLines(session, environment, {"getwindowgeometry", "--shell", window})) {
    if (line.starts_with("WIDTH=")) width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) height = std::stoi(line.substr(7));
  }
  return {width, height};
}

// The first run of `fill` at least 10 pixels long down the column `x` of a picture, as a vertical
// range: in the settings window's General tab, the breathe shortcut's field is the first such run
// of the field colour under the tab's trailing edge.
inline std::optional<std::pair<int, int>> firstFill(const QImage& image, int x, QRgb fill) {
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixel(x, y) != fill) continue;
    int end = y;
    while (end + 1 < image.height() && image.pixel(x, end + 1) == fill) ++end;
    if (end - y >= 10) return std::pair(y, end);
    y = end;
  }
  return std::nullopt;
}

inline bool activate(const Session& session, const std::vector<std::string>& environment, const std::string& window) {
  return apptest::eventually([&] {
    xdotool(session, environment, {"windowactivate", "--sync", window});
    return xdotoolLines(session, environment, {"getactivewindow"}) == std::vector<std::string>{window};
  });
}

// Whether the application answers intents on the bus (the intent client `client` lists its
// lists), asked again until it does or ends.
inline bool answersIntents(const Session& session, const std::vector<std::string>& environment, Process& vossa,
                           const std::string& client) {
  bool answered = false;
  for (int round = 0; round < 3 && !answered && !vossa.status(); ++round)
    answered = apptest::eventually([&] {
      if (vossa.status()) return true;
      Process lists(session.root, {client, "lists"}, environment);
      if (lists.wait() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      return false;
    }) && !vossa.status();
  return answered;
}

// A picture of something on the screen once it holds still: two grabs 200 ms apart that agree.
// A grab taken while the window is still repainting (after a resize, a key, a fade) is no
// reference to compare later grabs with. Empty when it kept changing for the whole wait.
inline QImage steadyPicture(const std::function<QImage()>& grab) {
  QImage last = grab();
  const bool held = apptest::eventually(
      [&] {
        QImage next = grab();
        const bool same = next == last;
        last = std::move(next);
        return same;
      },
      vossa::testsupport::patientSeconds, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  return held ? last : QImage();
}

// A file's contents and modification time; "<absent>" when there is none.
inline std::string stamped(const std::string& path) {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return "<absent>";
  return apptest::readText(path) + "\n@" + std::to_string(time.time_since_epoch().count());
}

// A test of the real application on the private display: a session of its own, vossa-fixture run
// first with `fixture` (its program and arguments; none when empty), then `app` started on it;
// the test fails when Vossa ended before the test did. Keys, clicks and searches go through
// xdotool, as a person would drive it.
class RealProgramTest : public ::testing::Test {
 protected:
  RealProgramTest(std::string app, std::vector<std::string> fixture)
      : app_(std::move(app)), fixture_(std::move(fixture)) {}

  void SetUp() override {
    std::filesystem::create_directories(session.root / "home");
    env = onDisplay(session);
    if (!fixture_.empty()) {
      Process fixture(session.root, fixture_, env);
      ASSERT_EQ(fixture.wait(), 0) << fixture.standardError();
    }
    vossa = std::make_unique<Process>(session.root, std::vector<std::string>{app_}, env);
  }
  void TearDown() override {
    if (vossa) {
      EXPECT_FALSE(vossa->status()) << "Vossa ended\n" << vossa->standardError();
      vossa->terminate();
    }
  }

  // What xdotool prints with these arguments, line by line; nothing when it fails.
  std::vector<std::string> xdotool(std::vector<std::string> arguments) {
    return xdotoolLines(session, env, std::move(arguments));
  }
  bool key(const std::string& keys) { return demotest::xdotool(session, env, {"key", keys}); }
  bool activate(const std::string& window) { return demotest::activate(session, env, window); }
  // Where a window's top left corner is on the screen, as xdotool reads it; (0, 0) when it cannot.
  std::pair<int, int> origin(const std::string& window) {
    int x = 0, y = 0;
    for (const std::string& line : xdotool({"getwindowgeometry", "--shell", window})) {
      if (line.starts_with("X=")) x = std::stoi(line.substr(2));
      if (line.starts_with("Y=")) y = std::stoi(line.substr(2));
    }
    return {x, y};
  }
  // The visible windows of the application under test.
  std::vector<std::string> windows() {
    return xdotool({"search", "--onlyvisible", "--pid", std::to_string(vossa->pid())});
  }
  // A window's width and height, as xdotool reads them; (0, 0) when it cannot.
  std::pair<int, int> size(const std::string& window) { return windowSize(session, env, window); }
  // The visible windows titled exactly `title`.
  std::vector<std::string> titled(const std::string& title) {
    return xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
  }
  // The main window opened on `view` by `vossa-intent open --view` (the program `intentClient`),
  // once exactly one window shows titled `title`, sized 1280 x 800, active and settled; "" when it
  // did not come up.
  std::string openMainWindow(const std::string& intentClient, const std::string& view, const std::string& title) {
    Process open(session.root, {intentClient, "open", "--view", view}, env);
    if (open.wait() != 0) return "";
    std::vector<std::string> found;
    if (!apptest::eventually([&] { return (found = titled(title)).size() == 1; })) return "";
    const std::string main = found.front();
    if (!demotest::xdotool(session, env, {"windowsize", "--sync", main, "1280", "800"}) || !activate(main)) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return main;
  }
  // The settings window opened by the "vossa://settings" link, once it shows titled `title` (the
  // label of the tab it opens on) and is active; "" when it did not come up.
  std::string openSettings(const std::string& title) {
    Process link(session.root, {app_, "vossa://settings"}, env);
    if (link.wait() != 0) return "";
    std::vector<std::string> found;
    if (!apptest::eventually([&] { return (found = titled(title)).size() == 1; })) return "";
    return activate(found.front()) ? found.front() : "";
  }

  Session session;
  std::vector<std::string> env;
  std::unique_ptr<Process> vossa;

 private:
  std::string app_;
  std::vector<std::string> fixture_;
};

}  // namespace demotest
