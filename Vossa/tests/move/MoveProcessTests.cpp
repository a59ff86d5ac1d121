// The move with real processes: a bundle of the move entry in a temporary home, a root whose
// Applications folder cannot be made, the copy started as a real new primary, and a copy whose
// executable cannot start.

#include "move/MoveProcessFixture.h"

#include <Platform/Trash.h>

namespace {
namespace VOSSA_FILE {

using namespace moveprocesstest;

TEST_F(MoveProcessTest, TheCopyInTheHomeApplicationsFolderBecomesThePrimaryAndTheOldOneEndsInTheBin) {
  std::ofstream(answer) << "move";
  Process old(session.root, {executable}, environment());
  ASSERT_EQ(old.wait(), 0) << old.standardError();

  ASSERT_TRUE(waitForMovedCopy()) << old.standardError();
  EXPECT_EQ(::kill(moved.pid, 0), 0);
  EXPECT_EQ(count("offer"), 1u);  // the copy, in an Applications folder, offers nothing
  // The old bundle is in the Bin, its information naming where it was.
  EXPECT_FALSE(fs::exists(bundle));
  const std::string trash = session.data + "/Trash";
  EXPECT_TRUE(fs::exists(trash + "/files/Vossa.app/Contents/MacOS/Vossa"));
  EXPECT_NE(apptest::readText(trash + "/info/Vossa.app.trashinfo")
                .find("\nPath=" + vossa::platform::trashInfoEscape(bundle) + "\n"),
            std::string::npos);
  // No hidden copy left behind.
  for (const auto& entry : fs::directory_iterator(home + "/Applications"))
    EXPECT_EQ(entry.path().filename(), "Vossa.app");

  // The copy is the primary: a later launch hands over to it.
  Process later(session.root, {target + "/Contents/MacOS/Vossa"}, environment());
  EXPECT_EQ(later.wait(), 0) << later.standardError();
  EXPECT_TRUE(eventually([&] { return recorded("window main"); }));
}

TEST_F(MoveProcessTest, ACopyThatCannotStartLeavesTheOldProcessRunningAsThePrimary) {
  Process old(session.root, {executable}, environment());
  ASSERT_TRUE(eventually([&] { return recorded("offer"); })) << old.standardError();
  // From now on the bundle's executable, and so its copy, cannot be executed.
  ::chmod(executable.c_str(), 0644);
  std::ofstream(answer) << "move";
  ASSERT_TRUE(eventually([&] { return recorded("alert manualMove"); })) << old.standardError();

  EXPECT_FALSE(old.status().has_value());
  EXPECT_TRUE(fs::exists(executable));
  EXPECT_FALSE(fs::exists(session.data + "/Trash/files/Vossa.app"));
  EXPECT_TRUE(fs::exists(target + "/Contents/MacOS/Vossa"));  // the copy stays where it was put
  // The old process holds the lock again: a third launch hands over to it.
  ::chmod(executable.c_str(), 0755);
  Process later(session.root, {executable}, environment());
  EXPECT_EQ(later.wait(), 0) << later.standardError();
  EXPECT_TRUE(eventually([&] { return recorded("window main"); }));
  EXPECT_FALSE(old.status().has_value());
  old.terminate();
}

TEST_F(MoveProcessTest, TheLoginItemAndTheAgentFollowTheMovedCopy) {
  // The application's own start-up needs the bundle's resources and carries the agent's unit.
  const fs::path built = fs::path(VOSSA_APP_PROGRAM).parent_path().parent_path();
  fs::create_directory_symlink(built / "Resources", bundle + "/Contents/Resources");
  fs::copy(built / "Library", bundle + "/Contents/Library", fs::copy_options::recursive);
  const std::string autostart = session.config + "/autostart/app.vossa.Vossa.desktop";
  const std::string unit = session.config + "/systemd/user/app.vossa.Vossa.keepalive.service";

  auto prepare = environment();
  prepare.push_back("VOSSA_MOVE_START_UP=prepare");
  Process first(session.root, {executable}, prepare);
  ASSERT_EQ(first.wait(), 0) << first.standardError();
  ASSERT_TRUE(recorded("prepared")) << first.standardError();
  ASSERT_NE(apptest::readText(autostart).find(executable), std::string::npos) << apptest::readText(autostart);
  ASSERT_NE(apptest::readText(unit).find(bundle + "/"), std::string::npos) << apptest::readText(unit);

  std::ofstream(answer) << "move";
  auto live = environment();
  live.push_back("VOSSA_MOVE_START_UP=live");
  Process old(session.root, {executable}, live);
  ASSERT_EQ(old.wait(), 0) << old.standardError();
  ASSERT_TRUE(waitForMovedCopy()) << old.standardError();
  // The copy registers both again for its own path and forgets the note.
  EXPECT_TRUE(eventually([&] {
    return apptest::readText(autostart).find(target + "/Contents/MacOS/Vossa") != std::string::npos &&
           apptest::readText(unit).find(target + "/") != std::string::npos;
  })) << apptest::readText(autostart)
      << apptest::readText(unit) << old.standardError();
  EXPECT_EQ(apptest::readText(autostart).find(bundle + "/"), std::string::npos);
  EXPECT_EQ(apptest::readText(unit).find(bundle + "/"), std::string::npos);
  EXPECT_TRUE(eventually([&] {
    return apptest::readText(session.config + "/app.vossa.Vossa/defaults.json").find("moveToApplications.reregister") ==
           std::string::npos;
  }));
  EXPECT_FALSE(fs::exists(bundle));
  // The copy writes to the old process's standard error.
  EXPECT_NE(old.standardError().find("Registering again after the move: loginItem keepAliveAgent"), std::string::npos)
      << old.standardError();
}

}  // namespace VOSSA_FILE
}  // namespace
