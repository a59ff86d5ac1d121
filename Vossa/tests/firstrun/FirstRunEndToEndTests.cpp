// The real application's first run on a private X server with openbox and a private session bus,
// on fresh folders, driven through X with xdotool as a person would: the 720 x 560 window
// "Welcome to Vossa" opens at the first start; Escape skips the breath, Return continues through
// setting up this computer and the browsers (window access is granted on X11), Escape says "Not now"
// to the login item (notifications are allowed: the session's bus starts a notification server),
// Return saves the first Block and Return on Done closes the window. The store then holds one
// Block "Deep Work", and the next start shows no first-run window (labels "x11", "dbus"). A picture
// of each page is kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>
#include <VossaData/DatabaseStore.h>

#include <DomainModel/Block.h>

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
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;
using namespace vossa;

class FirstRunEndToEnd : public demotest::RealProgramTest {
 protected:
  FirstRunEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {}) {}

  std::vector<std::string> firstRunWindows() { return titled(Copy::FirstRun::windowLabel()); }
  static QImage picture(const std::string& window) {
    return QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
  }
  // The window's picture once it holds still (the breath page's orb breathes: its picture is
  // taken as it is).
  static QImage still(const std::string& window) {
    const QImage held = demotest::steadyPicture([&] { return picture(window); });
    return held.isNull() ? picture(window) : held;
  }
  // The one first-run window, active (the window shows again when its close button comes, so it
  // is looked up afresh each time); "" when there is none.
  std::string window() {
    std::vector<std::string> found;
    if (!eventually([&] { return (found = firstRunWindows()).size() == 1; })) return "";
    return activate(found.front()) ? found.front() : "";
  }
  // Presses `keys` on the window; whether the page changed (the picture settles on another one)
  // within `seconds`: a patient wait where it must change, a short look where it must not.
  bool pressMovesOn(const std::string& keys, double seconds = vossa::testsupport::patientSeconds) {
    const std::string shown = window();
    if (shown.empty()) return false;
    const QImage before = still(shown);
    if (!key(keys)) return false;
    return eventually(
        [&] {
          const std::vector<std::string> now = firstRunWindows();
          return now.size() != 1 || still(now.front()) != before;
        },
        seconds);
  }
  void save(const std::string& page) {
    QDir().mkpath("review");
    const std::string shown = window();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(still(shown).save(QString::fromStdString("review/first-run-real-" + page + ".png")));
  }
  // The Blocks in the session's store.
  std::vector<domain::Block> blocks() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session.data)) {
      if (entry.path().filename() != "Vossa.store") continue;
      auto store = data::DatabaseStore::open(entry.path().string());
      if (store) return (*store)->loadBlocks();
    }
    return {};
  }
};

TEST_F(FirstRunEndToEnd, APersonWalksTheFirstRunByKeysAndItComesOnlyOnce) {
  std::vector<std::string> found;
  ASSERT_TRUE(eventually([&] { return (found = firstRunWindows()).size() == 1; }))
      << "no first-run window at the first start\n" << vossa->standardError();
  EXPECT_EQ(size(found.front()), std::pair(720, 560));
  save("1-breath");

  // Escape: Skip. The breath page goes, setting up this computer comes.
  ASSERT_TRUE(pressMovesOn("Escape")) << "Escape did not skip the breath";
  save("2-setup");
  // Escape does nothing here; Return continues to the browsers (window access is granted on X11).
  EXPECT_FALSE(pressMovesOn("Escape", 2)) << "Escape moved on from setting up";
  ASSERT_TRUE(pressMovesOn("Return")) << "Continue did nothing";
  save("3-browsers");
  ASSERT_TRUE(pressMovesOn("Return")) << "Continue did nothing on the browsers";
  save("4-login");
  // The login item: Not now. Notifications are allowed (the session's bus starts a notification
  // server), so their page is skipped and the first Block comes.
  ASSERT_TRUE(pressMovesOn("Escape")) << "Not now did nothing on the login item";
  save("5-block");
  // The first Block: Save Block, with the lists the draft suggests.
  EXPECT_TRUE(blocks().empty());
  ASSERT_TRUE(pressMovesOn("Return")) << "Save Block did nothing";
  std::vector<domain::Block> saved;
  EXPECT_TRUE(eventually([&] { return (saved = blocks()).size() == 1; })) << vossa->standardError();
  if (!saved.empty()) {
    EXPECT_EQ(saved.front().name, "Deep Work");
  }
  save("6-done");
  // Done closes the window; the application keeps running.
  ASSERT_FALSE(window().empty());
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return firstRunWindows().empty(); })) << "Done did not close the window";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(vossa->status()) << vossa->standardError();
  EXPECT_EQ(blocks().size(), 1u);

  // The next start: no first-run window.
  vossa->terminate();
  ASSERT_TRUE(demotest::waitLong(*vossa, 60));
  vossa = std::make_unique<Process>(session.root, std::vector<std::string>{VOSSA_APP_PROGRAM}, env);
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(firstRunWindows().empty()) << "the first run came again";
  EXPECT_EQ(blocks().size(), 1u);
}

}  // namespace VOSSA_FILE
}  // namespace
