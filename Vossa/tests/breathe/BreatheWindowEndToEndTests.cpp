// The real application's breathe window on a private X server with openbox and a private session
// bus, on a session's own folders, driven through X with xdotool as a person would: a breathe link
// opens it on the player, Space pauses the breath (the picture stands still), Escape ends it and
// shows the done step, Return closes the window, and the store holds the breath as not completed
// with the entry "breathe". A link's style or length that is no choice is taken from the settings.
// Ctrl+Shift+M during a breath shrinks the window into the floating orb, where the breath runs on
// and the card drags the panel, and the orb's expand button brings the window back on the same breath.
// The main window's Breathe section, reached with Ctrl+4, begins the remembered breath on Return
// (labels "x11", "dbus").
// Pictures are kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>
#include <VossaData/DatabaseStore.h>

#include <DomainModel/ActivityEvent.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
using demotest::Session;
namespace Copy = vossa::copy::Copy;
using namespace vossa;

class BreatheWindowEndToEnd : public demotest::RealProgramTest {
 protected:
  BreatheWindowEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {}) {}

  // Opens a link in the running application, as a click on it in another program would.
  void open(const std::string& link) {
    Process opener(session.root, {VOSSA_APP_PROGRAM, link}, env);
    ASSERT_EQ(opener.wait(), 0) << opener.standardError();
  }
  // The one visible breathe window, once it shows; "" when none comes.
  std::string breatheWindow() {
    std::vector<std::string> found;
    eventually([&] {
      found = xdotool({"search", "--onlyvisible", "--name", "^" + Copy::BreatheWindow::windowTitle() + "$"});
      return found.size() == 1;
    });
    return found.size() == 1 ? found.front() : std::string();
  }
  bool gone(const std::string& window) {
    return eventually([&] {
      return xdotool({"search", "--onlyvisible", "--name", "^" + Copy::BreatheWindow::windowTitle() + "$"}).empty();
    });
  }
  // The window's size as "520x560".
  std::string size(const std::string& window) {
    for (const std::string& line : xdotool({"getwindowgeometry", window}))
      if (const auto at = line.find("Geometry: "); at != std::string::npos) return line.substr(at + 10);
    return "";
  }
  static QImage picture(const std::string& window) {
    return QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
  }
  // Whether the window's picture stays the same over half a second (nothing moves).
  static bool standsStill(const std::string& window) {
    const QImage before = picture(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return picture(window) == before;
  }
  // The breaths in the session's store.
  std::vector<domain::BreathRecord> breaths() {
    std::vector<domain::BreathRecord> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session.data)) {
      if (entry.path().filename() != "Vossa.store") continue;
      auto store = data::DatabaseStore::open(entry.path().string());
      if (!store) return out;
      for (const domain::ActivityEvent& event : (*store)->events(Date(0)))
        if (const auto* breath = event.as<domain::ActivityEvent::Breath>()) out.push_back(breath->record);
    }
    return out;
  }
  // Focuses the window the way a click on it would.
  bool activate(const std::string& window) { return demotest::activate(session, env, window); }
};

TEST_F(BreatheWindowEndToEnd, ALinkOpensThePlayerSpacePausesEscapeEndsReturnCloses) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  open("vossa://breathe?style=ground&minutes=1");
  const std::string window = breatheWindow();
  ASSERT_FALSE(window.empty()) << vossa->standardError();
  EXPECT_EQ(size(window), "520x560");
  ASSERT_TRUE(activate(window));
  // The breath runs: the ring and the orb move.
  EXPECT_TRUE(eventually([&] { return !standsStill(window); })) << "the breath does not move";
  QDir().mkpath("review");
  EXPECT_TRUE(picture(window).save("review/breathe-window-real-player.png"));

  // Space pauses: the breath stands still under "Space resumes".
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(eventually([&] { return standsStill(window); })) << "Space did not pause the breath";
  EXPECT_TRUE(picture(window).save("review/breathe-window-real-paused.png"));

  // Escape ends the breath early: it is logged at once as not completed, and the done step shows.
  const QImage paused = picture(window);
  ASSERT_TRUE(key("Escape"));
  std::vector<domain::BreathRecord> logged;
  ASSERT_TRUE(eventually([&] { return (logged = breaths()).size() == 1; })) << vossa->standardError();
  EXPECT_FALSE(logged[0].completed);
  EXPECT_EQ(logged[0].session, (domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::one}));
  EXPECT_EQ(logged[0].entry, domain::BreathEntry::breathe);
  EXPECT_TRUE(eventually([&] { return picture(window) != paused && standsStill(window); }));
  EXPECT_TRUE(picture(window).save("review/breathe-window-real-done.png"));

  // Return presses Done: the window closes, the application keeps running.
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(gone(window)) << "Return did not close the window";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(vossa->status()) << vossa->standardError();
}

TEST_F(BreatheWindowEndToEnd, LinksWithBadChoicesBreatheTheRememberedBreath) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  QDir().mkpath("review");
  int shown = 0;
  for (const std::string& link : std::vector<std::string>{"vossa://breathe?style=loud&minutes=7",
                                                          "vossa://breathe?style=ground&minutes=" + std::string(30, '9')}) {
    SCOPED_TRACE(link);
    open(link);
    const std::string window = breatheWindow();
    ASSERT_FALSE(window.empty()) << vossa->standardError();
    ASSERT_TRUE(activate(window));
    // What the link cannot name comes from the settings: a calm minute, as nothing else was chosen
    // (the second link's style is good, its length is not).
    EXPECT_TRUE(eventually([&] { return !standsStill(window); })) << "no breath runs";
    EXPECT_TRUE(picture(window).save(QString("review/breathe-window-real-link-%1.png").arg(++shown)));
    const std::size_t before = breaths().size();
    ASSERT_TRUE(key("Escape"));
    std::vector<domain::BreathRecord> logged;
    ASSERT_TRUE(eventually([&] { return (logged = breaths()).size() == before + 1; })) << vossa->standardError();
    const domain::BreathStyle style = shown == 1 ? domain::BreathStyle::calm : domain::BreathStyle::ground;
    EXPECT_EQ(logged.back().session, (domain::SessionKey{style, domain::BreathLength::one}));
    EXPECT_FALSE(logged.back().completed);
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(gone(window));
  }
}

TEST_F(BreatheWindowEndToEnd, CtrlShiftMShrinksTheBreathIntoTheOrbAndExpandBringsTheWindowBack) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  open("vossa://breathe?style=ground&minutes=5");
  const std::string window = breatheWindow();
  ASSERT_FALSE(window.empty()) << vossa->standardError();
  ASSERT_TRUE(activate(window));
  EXPECT_TRUE(eventually([&] { return !standsStill(window); })) << "the breath does not move";

  // The floating-orb command: the window goes, a 160 x 160 panel above the others shows the breath.
  ASSERT_TRUE(key("ctrl+shift+m"));
  EXPECT_TRUE(gone(window)) << "the breathe window stayed";
  std::string orb;
  ASSERT_TRUE(eventually([&] {
    for (const std::string& found : xdotool({"search", "--onlyvisible", "--classname", "."}))
      if (size(found) == "160x160") orb = found;
    return !orb.empty();
  })) << "no floating orb";
  Process above(session.root, {"/usr/bin/xprop", "-id", orb, "_NET_WM_STATE"}, env);
  ASSERT_EQ(above.wait(), 0);
  EXPECT_NE(above.standardOutput().find("_NET_WM_STATE_ABOVE"), std::string::npos) << above.standardOutput();
  // The live face: the ring, the orb and the time left move on.
  EXPECT_TRUE(eventually([&] { return !standsStill(orb); })) << "the orb's breath stands still";
  QDir().mkpath("review");
  EXPECT_TRUE(picture(orb).save("review/breathe-window-real-orb.png"));

  // A drag from a corner outside the rounded card does not move it: the press is not the panel's.
  const auto drag = [&](int fromX, int fromY) {
    ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", std::to_string(fromX), std::to_string(fromY)}));
    ASSERT_TRUE(demotest::xdotool(session, env, {"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", std::to_string(fromX - 15 * step),
                                                   std::to_string(fromY - 10 * step)}));
    }
    ASSERT_TRUE(demotest::xdotool(session, env, {"mouseup", "1"}));
  };
  const auto [x0, y0] = origin(orb);
  drag(x0 + 159, y0 + 159);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(origin(orb), std::pair(x0, y0)) << "a drag from the corner moved the orb";
  // Dragged by its card (below the orb), the panel moves with the pointer.
  drag(x0 + 80, y0 + 140);
  EXPECT_TRUE(eventually([&] { return origin(orb) == std::pair(x0 - 60, y0 - 40); }))
      << "the orb is at " << origin(orb).first << ", " << origin(orb).second << ", not moved from " << x0 << ", " << y0;

  // The pointer on the card brings the controls; the expand button (top left) brings the window
  // back at 520 x 560 on the same breath, still running.
  const auto [x, y] = origin(orb);
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", std::to_string(x + 80), std::to_string(y + 80)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(picture(orb).save("review/breathe-window-real-orb-hover.png"));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", std::to_string(x + 20), std::to_string(y + 20)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  const std::string back = breatheWindow();
  ASSERT_FALSE(back.empty()) << "the window did not come back\n" << vossa->standardError();
  EXPECT_EQ(size(back), "520x560");
  EXPECT_TRUE(eventually([&] { return !standsStill(back); })) << "the breath stopped";
  EXPECT_TRUE(picture(back).save("review/breathe-window-real-expanded.png"));
  EXPECT_TRUE(breaths().empty()) << "the breath ended on the way";

  // Still the same five-minute breath: Escape ends it early, and it is logged so.
  ASSERT_TRUE(activate(back));
  ASSERT_TRUE(key("Escape"));
  std::vector<domain::BreathRecord> logged;
  ASSERT_TRUE(eventually([&] { return (logged = breaths()).size() == 1; })) << vossa->standardError();
  EXPECT_EQ(logged[0].session, (domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::five}));
  EXPECT_FALSE(logged[0].completed);
  EXPECT_GT(logged[0].secondsBreathed, 2.0);
}

// The main window's Breathe section: a breath of a link remembers its style and length, the View
// menu's Ctrl+4 shows the section (with that breath in its recent list), and Return there opens
// the breathe window on the remembered breath.
TEST_F(BreatheWindowEndToEnd, TheMainWindowsBreatheSectionBeginsTheRememberedBreathOnReturn) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  open("vossa://breathe?style=ground&minutes=5");
  const std::string first = breatheWindow();
  ASSERT_FALSE(first.empty()) << vossa->standardError();
  ASSERT_TRUE(activate(first));
  ASSERT_TRUE(key("Escape"));
  ASSERT_TRUE(eventually([&] { return breaths().size() == 1; })) << vossa->standardError();
  ASSERT_TRUE(key("Return"));
  ASSERT_TRUE(gone(first));

  // The main window, switched to Breathe by its View menu's key.
  Process openMain(session.root, {VOSSA_INTENT_CLIENT, "open", "--view", "blocks"}, env);
  ASSERT_EQ(openMain.wait(), 0) << openMain.standardError();
  std::vector<std::string> found;
  ASSERT_TRUE(eventually([&] { return (found = titled(Copy::Window::blocks())).size() == 1; }))
      << vossa->standardError();
  const std::string main = found.front();
  ASSERT_TRUE(activate(main));
  ASSERT_TRUE(key("ctrl+4"));
  ASSERT_TRUE(eventually([&] { return !titled(Copy::Window::breathe()).empty(); })) << vossa->standardError();
  const QImage section = demotest::steadyPicture([&] { return picture(main); });
  QDir().mkpath("review");
  EXPECT_TRUE(section.save("review/breathe-section-real.png"));

  // Return presses Begin: the breathe window (titled as the section is) opens on ground, five
  // minutes, and runs.
  ASSERT_TRUE(key("Return"));
  std::string window;
  ASSERT_TRUE(eventually([&] {
    for (const std::string& found : titled(Copy::BreatheWindow::windowTitle()))
      if (found != main) window = found;
    return !window.empty();
  })) << "no breathe window after Return\n" << vossa->standardError();
  ASSERT_TRUE(activate(window));
  EXPECT_TRUE(picture(window).save("review/breathe-section-real-window.png"));
  EXPECT_TRUE(eventually([&] { return !standsStill(window); })) << "the breath does not move";
  ASSERT_TRUE(key("Escape"));
  std::vector<domain::BreathRecord> logged;
  ASSERT_TRUE(eventually([&] { return (logged = breaths()).size() == 2; })) << vossa->standardError();
  EXPECT_EQ(logged.back().session, (domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::five}));
  EXPECT_EQ(logged.back().entry, domain::BreathEntry::breathe);
}

}  // namespace VOSSA_FILE
}  // namespace
