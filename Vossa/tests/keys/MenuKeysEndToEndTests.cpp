// The real application's keys on a private X server with openbox and a private session bus, on a
// session's own folders: opened on its main window, Ctrl+Comma opens the settings window and the
// breathe hot key (Ctrl+Alt+Super+B) the breathe window, and Ctrl+Slash the keyboard map, pressed
// by xdotool; the settings window is 600 wide and its tabs switch by keys. And the demonstration
// run's pictures of the View and Breathe menus, of the keyboard map and of two settings tabs, kept
// in review/ (labels "x11", "dbus").

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::activate;
using demotest::Process;
using demotest::Session;
using demotest::xdotool;
using demotest::xdotoolLines;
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

// The main window of a Vossa started on it (titled by its section, "Today"), made the active window (the first-run window of a
// fresh start may come up after it); "" when none came or Vossa ended.
std::string activeMainWindow(const Session& session, const std::vector<std::string>& environment, Process& vossa) {
  std::string main;
  if (!eventually([&] { return !(main = windowTitled(session, environment, Copy::Window::today())).empty() || vossa.status(); }) ||
      vossa.status() || !activate(session, environment, main))
    return "";
  return main;
}

// Vossa started on a session of its own, opened on its main window, made the active window;
// `main` is "" when none came or Vossa ended.
struct OnMainWindow {
  OnMainWindow()
      : env(prepare(session)), vossa(session.root, {VOSSA_APP_PROGRAM, "vossa://main"}, env),
        main(activeMainWindow(session, env, vossa)) {}

  Session session;
  const std::vector<std::string> env;
  Process vossa;
  const std::string main;

 private:
  static std::vector<std::string> prepare(const Session& session) {
    std::filesystem::create_directories(session.root / "home");
    return demotest::onDisplay(session);
  }
};

// How many columns of cards a picture of the keyboard map shows: below the header, the median
// lightness of each column of pixels is the card's where the column crosses cards for most of its
// height, and the window background's in the margins and between the cards; cards are lighter
// than the background in both appearances. Counts the runs of card columns at least 200 px wide.
int cardColumns(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const int top = 130, bottom = image.height() - 10;
  if (bottom - top < 100) return 0;
  std::vector<int> medians;
  for (int x = 0; x < image.width(); ++x) {
    std::vector<int> column;
    for (int y = top; y < bottom; ++y) column.push_back(qGray(image.pixel(x, y)));
    std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
    medians.push_back(column[column.size() / 2]);
  }
  const auto [darkest, lightest] = std::minmax_element(medians.begin(), medians.end());
  const int middle = (*darkest + *lightest) / 2;
  int columns = 0, run = 0;
  for (int median : medians) {
    run = median > middle ? run + 1 : 0;
    if (run == 200) ++columns;
  }
  return columns;
}

TEST(MenuKeysEndToEnd, CtrlCommaOpensTheSettingsAndTheBreatheHotKeyTheBreatheWindow) {
  OnMainWindow run;
  auto& [session, env, vossa, main] = run;
  ASSERT_FALSE(main.empty()) << "no active main window\n" << vossa.standardError();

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

// The window's size as xdotool reports it; empty when it cannot.
QSize windowSize(const Session& session, const std::vector<std::string>& environment, const std::string& window) {
  for (const std::string& line : xdotoolLines(session, environment, {"getwindowgeometry", window})) {
    const std::string prefix = "  Geometry: ";
    if (!line.starts_with(prefix)) continue;
    const std::string size = line.substr(prefix.size());
    const auto x = size.find('x');
    if (x == std::string::npos) return {};
    return QSize(std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
  }
  return {};
}

TEST(MenuKeysEndToEnd, TheSettingsWindowIs600WideAndItsTabsSwitchByKeys) {
  OnMainWindow run;
  auto& [session, env, vossa, main] = run;
  ASSERT_FALSE(main.empty()) << "no active main window\n" << vossa.standardError();

  ASSERT_TRUE(xdotool(session, env, {"key", "ctrl+comma"}));
  std::string settings;
  ASSERT_TRUE(eventually([&] { return !(settings = windowTitled(session, env, Copy::Settings::general())).empty(); }))
      << vossa.standardError();
  ASSERT_TRUE(activate(session, env, settings));
  QSize general;
  EXPECT_TRUE(eventually([&] { return (general = windowSize(session, env, settings)).width() == 600; }))
      << "the window is " << general.width() << " wide";
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(settings)).save("review/settings-general.png"));

  // Backwards from the first tab to the last, About; the window takes the About pane's size.
  ASSERT_TRUE(xdotool(session, env, {"key", "ctrl+shift+Tab"}));
  EXPECT_TRUE(eventually([&] { return windowTitled(session, env, Copy::Settings::about()) == settings; }))
      << "no About tab after Ctrl+Shift+Tab";
  QSize about;
  EXPECT_TRUE(eventually([&] { return (about = windowSize(session, env, settings)).width() == 600; }));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(settings)).save("review/settings-about.png"));
  std::cout << "settings window: General " << general.width() << " x " << general.height() << ", About "
            << about.width() << " x " << about.height() << "\n";
  EXPECT_FALSE(vossa.status()) << vossa.standardError();
  vossa.terminate();
}

TEST(MenuKeysEndToEnd, CtrlSlashOpensTheKeyboardMapOnceAndRaisesItAgain) {
  OnMainWindow run;
  auto& [session, env, vossa, main] = run;
  ASSERT_FALSE(main.empty()) << "no active main window\n" << vossa.standardError();

  const std::string title = Copy::KeyboardMap::windowTitle();
  const std::vector<std::string> search{"search", "--onlyvisible", "--name", "^" + title + "$"};
  ASSERT_TRUE(xdotool(session, env, {"key", "ctrl+slash"}));
  std::string map;
  ASSERT_TRUE(eventually([&] { return !(map = windowTitled(session, env, title)).empty(); }))
      << "no window \"" << title << "\" after Ctrl+Slash\n"
      << vossa.standardError();
  EXPECT_TRUE(eventually([&] {
    const auto geometry = xdotoolLines(session, env, {"getwindowgeometry", map});
    return std::find(geometry.begin(), geometry.end(), "  Geometry: 1180x900") != geometry.end();
  })) << "the window is not 1180 x 900";

  // The window as the screen shows it: three columns of cards.
  QImage grab;
  EXPECT_TRUE(eventually([&] {
    grab = QApplication::primaryScreen()->grabWindow(std::stoul(map)).toImage();
    return cardColumns(grab) == 3;
  })) << "the map shows " << cardColumns(grab) << " columns";
  QDir().mkpath("review");
  EXPECT_TRUE(grab.save("review/menu-keys-keyboard-map.png"));

  // Behind the main window again, the key brings the same window forward, and no second one.
  ASSERT_TRUE(activate(session, env, main));
  ASSERT_TRUE(xdotool(session, env, {"key", "ctrl+slash"}));
  EXPECT_TRUE(eventually([&] { return xdotoolLines(session, env, {"getactivewindow"}) == std::vector<std::string>{map}; }));
  EXPECT_EQ(xdotoolLines(session, env, search), std::vector<std::string>{map});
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
  // After the windows' pictures and the screen's, before the popover's and the wide main window's
  // (the sheets' come last).
  const auto names = demotest::pictures(pictures);
  const auto glyph = std::find(names.begin(), names.end(), "running-13-menu-bar-glyph.png");
  ASSERT_GE(names.end() - glyph, 5);
  EXPECT_EQ(std::vector<std::string>(glyph, glyph + 5),
            (std::vector<std::string>{"running-13-menu-bar-glyph.png", "running-14-menu-view.png",
                                      "running-15-menu-breathe.png", "running-16-popover.png",
                                      "running-17-main-wide.png"}));
  std::filesystem::create_directories("review");
  for (const std::string name : {"running-14-menu-view.png", "running-15-menu-breathe.png"}) {
    const QImage picture(QString::fromStdString(pictures + "/" + name));
    EXPECT_GT(picture.height(), 100) << name;
    std::error_code error;
    std::filesystem::copy_file(pictures + "/" + name, "review/menu-keys-" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << name << ": " << error.message();
  }
  // The keyboard-shortcuts window shows the map.
  const auto map = std::find_if(names.begin(), names.end(),
                                [](const std::string& name) { return name.ends_with("-keyboard-shortcuts.png"); });
  ASSERT_NE(map, names.end());
  const QImage picture(QString::fromStdString(pictures + "/" + *map));
  EXPECT_EQ(picture.size(), QSize(1180, 900));
  EXPECT_EQ(cardColumns(picture), 3);
  EXPECT_TRUE(picture.save("review/menu-keys-demo-keyboard-map.png"));
}

}  // namespace VOSSA_FILE
}  // namespace
