// The move on real mounts (label "root"): a target on a small tmpfs that fills up during the copy,
// and a bundle on a read-only bind mount. The mounts are made in a mount namespace of the test
// process alone, so they end with it.

#include "move/MoveFixture.h"
#include "move/MoveProcessFixture.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using namespace movetest;
using namespace ::moveprocesstest;

// This test process gets mounts of its own, which end with it.
void enterPrivateMountNamespace() {
  ASSERT_EQ(::geteuid(), 0u) << "the mounts need root";
  ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
}

class MoveRootTest : public MoveTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterPrivateMountNamespace()); }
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

// The same with real processes: the running bundle on the read-only mount moves home, the copy
// becomes the primary, and the mounted bundle stays.
class MoveProcessRootTest : public MoveProcessTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterPrivateMountNamespace()); }
};

TEST_F(MoveProcessRootTest, ARunningBundleOnAReadOnlyMountIsCopiedAndOpenedAndStays) {
  const std::string image = session.root / "image";
  const std::string mounted = session.root / "Volumes/Vossa";
  fs::create_directories(image);
  fs::create_directories(mounted);
  fs::rename(bundle, image + "/Vossa.app");
  ASSERT_EQ(::mount(image.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, mounted.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  bundle = mounted + "/Vossa.app";
  executable = bundle + "/Contents/MacOS/Vossa";

  std::ofstream(answer) << "move";
  Process old(session.root, {executable}, environment());
  ASSERT_EQ(old.wait(), 0) << old.standardError();
  ASSERT_TRUE(waitForMovedCopy()) << old.standardError();
  EXPECT_TRUE(fs::exists(executable));
  EXPECT_FALSE(fs::exists(session.data + "/Trash/files"));
  Process later(session.root, {target + "/Contents/MacOS/Vossa"}, environment());
  EXPECT_EQ(later.wait(), 0) << later.standardError();
  EXPECT_TRUE(eventually([&] { return recorded("window main"); }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
