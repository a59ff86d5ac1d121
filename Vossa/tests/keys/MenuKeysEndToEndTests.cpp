// The real application's keys on a private X server with openbox and a private session bus, on a
// session's own folders: opened on its main window, Ctrl+Comma opens the settings window and the
// breathe hot key (Ctrl+Alt+Super+B) the breathe window, pressed by xdotool. And the
// demonstration run's pictures of the View and Breathe menus, kept in review/ (labels "x11",
// "dbus").

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
using demotest::Session;
namespace Copy = vossa::copy::Copy;

// The id of a visible window whose title is exactly `title`; "" while there is none.
std::string windowTitled(const Session& session, const std::vector<std::string>& environment,
                         const std::string& title) {
  Process search(session.root, {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                 environment);
  if (search.wait() != 0) return "";
  const auto found = apptest::lines(search.standardOutput());
  return found.empty() ? "" : found.back();
}

bool xdotool(const Session& session, const std::vector<std::string>& environment, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/xdotool");
  Process run(session.root, arguments, environment);
  return run.wait() == 0;
}

TEST(MenuKeysEndToEnd, CtrlCommaOpensTheSettingsAndTheBreatheHotKeyTheBreatheWindow) {
  Session session;
  std::filesystem::create_directories(session.root / "home");
  const auto env = demotest::onDisplay(session);
  Process vossa(session.root, {VOSSA_APP_PROGRAM, "vossa://main"}, env);

  std::string main;
  ASSERT_TRUE(eventually([&] { return !(main = windowTitled(session, env, "Vossa")).empty() || vossa.status(); }))
      << "no main window\n"
      << vossa.standardError();
  ASSERT_FALSE(vossa.status()) << vossa.standardError();
  // The first-run window of a fresh start may come up after it: the main window is made active
  // again until it stays so, as a person would click it.
  ASSERT_TRUE(eventually([&] {
    xdotool(session, env, {"windowactivate", "--sync", main});
    Process active(session.root, {"/usr/bin/xdotool", "getactivewindow"}, env);
    return active.wait() == 0 && apptest::lines(active.standardOutput()) == std::vector<std::string>{main};
  }));

  // Each key opens its window (the settings on their first pane), found by its title.
  const std::pair<std::string, std::string> keysAndWindows[] = {
      {"ctrl+comma", Copy::Settings::general()},
      {"ctrl+alt+super+b", Copy::BreatheWindow::windowTitle()},
  };
  for (const auto& [keys, title] : keysAndWindows) {
    ASSERT_TRUE(windowTitled(session, env, title).empty()) << title;
    ASSERT_TRUE(xdotool(session, env, {"key", keys}));
    EXPECT_TRUE(eventually([&] { return !windowTitled(session, env, title).empty(); }))
        << "no window \"" << title << "\" after " << keys << "\n"
        << vossa.standardError();
  }
  EXPECT_FALSE(vossa.status()) << vossa.standardError();
  vossa.terminate();
}

TEST(MenuKeysEndToEnd, TheDemonstrationRunSavesTheViewAndBreatheMenus) {
  Session session;
  std::filesystem::create_directories(session.root / "home");
  const std::string pictures = session.root / "pictures";
  Process demo(session.root, {VOSSA_DEMO_PROGRAM, "--seed", "running", "--screenshots", pictures},
               demotest::onDisplay(session));
  ASSERT_EQ(demotest::waitLong(demo), 0) << demo.standardError();
  // After the pictures that were there before, so their numbers stay.
  const auto names = demotest::pictures(pictures);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"running-11-menu-bar-glyph.png", "running-12-menu-view.png",
                                      "running-13-menu-breathe.png"}));
  std::filesystem::create_directories("review");
  for (const std::string name : {"running-12-menu-view.png", "running-13-menu-breathe.png"}) {
    const QImage picture(QString::fromStdString(pictures + "/" + name));
    EXPECT_GT(picture.height(), 100) << name;
    std::error_code error;
    std::filesystem::copy_file(pictures + "/" + name, "review/menu-keys-" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << name << ": " << error.message();
  }
}

}  // namespace VOSSA_FILE
}  // namespace
