// The immutable-flag adapter on a real file system: root only.
#include <VossaHelperCore/ChflagsFileFlags.h>

#include "../HelperTestSupport.h"

#include <Foundation/Files.h>
#include <Foundation/Logger.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace vossa;
using namespace vossa::helper;
using helpertest::TempFolder;

namespace {
namespace VOSSA_FILE {

// lsattr's flag letters for a path, e.g. "----i---------e-------"; empty on failure.
std::string lsattr(const std::string& path) {
  std::string command = "lsattr -d '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  char buf[4096] = {};
  if (!fgets(buf, sizeof buf, pipe.get())) return {};
  std::string line = buf;
  return line.substr(0, line.find(' '));
}

bool shows(const std::string& flags, char letter) { return flags.find(letter) != std::string::npos; }

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }


class ChflagsFileFlagsTests : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "setting the immutable flag needs root";
    auto root = helpertest::immutableCapableRoot();
    if (!root) GTEST_SKIP() << "neither /tmp nor /var/tmp keeps the immutable inode flag";
    temp = std::make_unique<TempFolder>(*root);
    ASSERT_FALSE(temp->path().empty());
    apps = *temp / "Applications";
    bundle = apps + "/Vossa.app";
    ASSERT_FALSE(createDirectories(bundle + "/Contents/MacOS", 0755));
  }
  // The folder's destructor clears the flag before removing it, also when a test fails.
  std::unique_ptr<TempFolder> temp;
  std::string apps;
  std::string bundle;
  ChflagsFileFlags flags{ChflagsFileFlags::systemImmutable};
};

TEST_F(ChflagsFileFlagsTests, LockingSetsOnlyTheImmutableFlagAndUnlockingClearsOnlyIt) {
  run("chattr +d '" + bundle + "'");  // another flag that must survive both changes
  ASSERT_EQ(chmod(bundle.c_str(), 0555), 0);  // the user-immutable stand-in of the app's own guard
  LogCapture logs;
  EXPECT_EQ(flags.state(bundle), LockState::unlocked);

  EXPECT_TRUE(flags.setLocked(true, bundle));
  auto locked = lsattr(bundle);
  EXPECT_TRUE(shows(locked, 'i')) << locked;
  EXPECT_TRUE(shows(locked, 'd')) << locked;
  EXPECT_EQ(flags.state(bundle), LockState::locked);
  EXPECT_NE(mkdir((bundle + "/new").c_str(), 0700), 0);  // the kernel enforces it, even for root

  // Setting it again changes nothing and says nothing.
  EXPECT_TRUE(flags.setLocked(true, bundle));

  EXPECT_TRUE(flags.setLocked(false, bundle));
  auto unlocked = lsattr(bundle);
  EXPECT_FALSE(shows(unlocked, 'i')) << unlocked;
  EXPECT_TRUE(shows(unlocked, 'd')) << unlocked;
  EXPECT_EQ(helpertest::permissions(bundle), 0555);
  EXPECT_EQ(ChflagsFileFlags::user().state(bundle), LockState::locked);
  EXPECT_EQ(flags.state(bundle), LockState::unlocked);
  EXPECT_TRUE(flags.setLocked(false, bundle));
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(ChflagsFileFlagsTests, AMissingPathIsMissingAndFailsWithoutAMessage) {
  LogCapture logs;
  std::string missing = apps + "/Gone.app";
  EXPECT_EQ(flags.state(missing), LockState::missing);
  EXPECT_FALSE(flags.setLocked(true, missing));
  EXPECT_FALSE(flags.setLocked(false, missing));
  EXPECT_EQ(flags.state(std::string("/tmp\0/x", 7)), LockState::missing);
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(ChflagsFileFlagsTests, SymbolicLinksAreNeverFollowed) {
  std::string link = apps + "/Link.app";
  ASSERT_EQ(symlink(bundle.c_str(), link.c_str()), 0);
  LogCapture logs;
  // The link itself carries no flag; clearing is a no-op, setting is refused and logged.
  EXPECT_EQ(flags.state(link), LockState::unlocked);
  EXPECT_TRUE(flags.setLocked(false, link));
  EXPECT_FALSE(flags.setLocked(true, link));
  EXPECT_FALSE(shows(lsattr(bundle), 'i'));
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].level, LogLevel::error);
  EXPECT_EQ(logs.records()[0].subsystem, "app.vossa");
  EXPECT_EQ(logs.records()[0].category, "Helper");
  EXPECT_EQ(logs.messages()[0], "Couldn't lock Vossa: errno " + std::to_string(ELOOP));

  // A link in a folder on the way is refused as well.
  std::string viaLink = *temp / "Apps";
  ASSERT_EQ(symlink(apps.c_str(), viaLink.c_str()), 0);
  EXPECT_FALSE(flags.setLocked(true, viaLink + "/Vossa.app"));
  EXPECT_FALSE(shows(lsattr(bundle), 'i'));
  EXPECT_EQ(flags.state(viaLink + "/Vossa.app"), LockState::missing);
}

TEST_F(ChflagsFileFlagsTests, AFolderSwappedInAtTheLockedPathIsLeftAlone) {
  ASSERT_TRUE(flags.setLocked(true, bundle));
  // Somebody with root clears the flag and puts another folder at the path.
  run("chattr -i '" + bundle + "'");
  ASSERT_EQ(rename(bundle.c_str(), (apps + "/Old.app").c_str()), 0);
  ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
  run("chattr +i '" + bundle + "'");

  LogCapture logs;
  EXPECT_FALSE(flags.setLocked(false, bundle));
  EXPECT_TRUE(shows(lsattr(bundle), 'i'));
  EXPECT_EQ(logs.messages(), std::vector<std::string>{"Couldn't unlock Vossa: errno " + std::to_string(ESTALE)});
}

TEST_F(ChflagsFileFlagsTests, TheUserPresetIsTheOwnerWriteBit) {
  auto user = ChflagsFileFlags::user();
  ASSERT_EQ(chmod(bundle.c_str(), 0755), 0);
  EXPECT_EQ(user.state(bundle), LockState::unlocked);
  EXPECT_TRUE(user.setLocked(true, bundle));
  EXPECT_EQ(helpertest::permissions(bundle), 0555);
  EXPECT_EQ(user.state(bundle), LockState::locked);
  EXPECT_EQ(flags.state(bundle), LockState::unlocked);
  EXPECT_TRUE(user.setLocked(false, bundle));
  EXPECT_EQ(helpertest::permissions(bundle), 0755);
}

}  // namespace VOSSA_FILE
}  // namespace
