// The move on real mounts (label "root"): a target on a small tmpfs that fills up during the copy,
// and a bundle on a read-only bind mount. The mounts are made in a mount namespace of the test
// process alone, so they end with it.

#include "move/MoveFixture.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using namespace movetest;

class MoveRootTest : public MoveTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "the mounts need root";
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  }
};

TEST_F(MoveRootTest, ACopyThatFillsItsTargetLeavesTheOlderCopyAndNoTemporaryFolder) {
  const std::string applications = root + "/Applications";
  fs::create_directories(applications);
  ASSERT_EQ(::mount("tmpfs", applications.c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
  makeBundle(applications + "/Vossa.app", "old");
  // More than the tmpfs holds.
  writeText(bundle + "/Contents/Resources/large", std::string(1024 * 1024, 'x'));
  // The home target fails too (a file where its folder must go), so only the tmpfs is tried.
  writeText(home + "/Applications", "a file");
  answers = {{true, false}};
  make().moveToApplicationsIfNeeded();

  EXPECT_EQ(events, (std::vector<std::string>{"offer", "manualMove"}));
  EXPECT_EQ(readText(applications + "/Vossa.app/Contents/Resources/version"), "old");
  EXPECT_TRUE(leftovers(applications).empty());
  EXPECT_TRUE(fs::exists(bundle + "/Contents/Resources/large"));
  ::umount(applications.c_str());
}

TEST_F(MoveRootTest, ABundleOnAReadOnlyVolumeIsCopiedOpenedAndLeftAlone) {
  const std::string image = folder / "image";
  const std::string mounted = folder / "Volumes/Vossa";
  makeBundle(image + "/Vossa.app", "image");
  fs::create_directories(mounted);
  ASSERT_EQ(::mount(image.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, mounted.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const std::string onImage = mounted + "/Vossa.app";
  answers = {{true, false}};
  make(onImage).moveToApplicationsIfNeeded();

  EXPECT_EQ(events,
            (std::vector<std::string>{"offer", "giveUp",
                                      "start " + root + "/Applications/Vossa.app/Contents/MacOS/Vossa", "exit 0"}));
  EXPECT_EQ(readText(root + "/Applications/Vossa.app/Contents/Resources/version"), "image");
  EXPECT_TRUE(fs::exists(onImage + "/Contents/MacOS/Vossa"));
  EXPECT_FALSE(fs::exists(data + "/Trash"));
  ::umount(mounted.c_str());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
