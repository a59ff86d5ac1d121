#include <VossaHelperCore/AppLocation.h>
#include <VossaHelperCore/ChflagsFileFlags.h>
#include <VossaHelperCore/FakeFileFlags.h>
#include <VossaHelperCore/FakeHelperClock.h>
#include <VossaHelperCore/SystemHelperClock.h>

#include "HelperTestSupport.h"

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

// ---- Clock ---------------------------------------------------------------------------------------

TEST(SystemHelperClockTests, BootIDFromTheKernelsBytes) {
  struct Case {
    std::optional<std::string> bytes;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "unknown"},
      {std::string(), "unknown"},
      {std::string("\n"), "unknown"},
      {std::string("6a1f0c2e-8d3b-4c4f-9a51-0b7e5d1c2a90\n"), "6a1f0c2e-8d3b-4c4f-9a51-0b7e5d1c2a90"},
      {std::string("abc\0def", 7), "abc"},
      {std::string("\0abc", 4), "unknown"},
      {std::string("\xff\xfe\n"), "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemHelperClock::bootIDFromBytes(c.bytes), c.expected);
}

TEST(SystemHelperClockTests, ReadingsShareTheBootIDAndCountBootTime) {
  SystemHelperClock clock;
  auto first = clock.reading();
  auto second = SystemHelperClock().reading();
  auto fromFile = SystemHelperClock::bootIDFromBytes(readFile(SystemHelperClock::bootIDPath));
  EXPECT_EQ(first.bootID, fromFile);
  EXPECT_EQ(second.bootID, first.bootID);
  EXPECT_NE(first.bootID, "unknown");
  EXPECT_GE(second.sinceBoot, first.sinceBoot);
  // The boot-time clock counts suspend, so it is never behind the plain monotonic clock.
  timespec mono {};
  clock_gettime(CLOCK_MONOTONIC, &mono);
  EXPECT_GE(clock.reading().sinceBoot + 1e-3, static_cast<double>(mono.tv_sec) + mono.tv_nsec / 1e9);
}

TEST(FakeHelperClockTests, AdvancesRestartsAndSetsTheWallClock) {
  FakeHelperClock clock(ClockReading("A", 10, Date(100)));
  clock.advance(5);
  EXPECT_EQ(clock.reading(), ClockReading("A", 15, Date(105)));
  clock.setWall(Date(0));
  clock.restart("B", 2, 50);
  EXPECT_EQ(clock.reading(), ClockReading("B", 2, Date(50)));
  EXPECT_EQ(clock.readings(), 2);
}

// ---- File flags -----------------------------------------------------------------------------------

namespace {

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

}  // namespace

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

TEST(FakeFileFlagsTests, RecordsChangesAndFailsWhereTold) {
  FakeFileFlags fake;
  fake.states["/Applications/Vossa.app"] = LockState::unlocked;
  EXPECT_EQ(fake.state("/nowhere"), LockState::missing);
  EXPECT_TRUE(fake.setLocked(true, "/Applications/Vossa.app"));
  EXPECT_EQ(fake.state("/Applications/Vossa.app"), LockState::locked);
  fake.failing.insert("/Applications/Vossa.app");
  EXPECT_FALSE(fake.setLocked(false, "/Applications/Vossa.app"));
  EXPECT_FALSE(fake.setLocked(true, "/nowhere"));
  EXPECT_EQ(fake.changes.size(), 3u);
  EXPECT_EQ(fake.state("/Applications/Vossa.app"), LockState::locked);
}

// ---- App location ---------------------------------------------------------------------------------

TEST(AppLocationTests, BundlePaths) {
  struct Case {
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {"/Applications/Vossa.app", true},
      {"/opt/Applications/Vossa.app", true},
      {"/home/someone/Desktop/Vossa.app", true},
      {"/.app", true},
      {"Applications/Vossa.app", false},
      {"/Applications/Vossa.app/", false},
      {"/Applications//Vossa.app", false},
      {"/Applications/./Vossa.app", false},
      {"/Applications/../Vossa.app", false},
      {"/Applications/Vossa.APP", false},
      {"/Applications/Vossa", false},
      {"", false},
      {std::string("/tmp\0/Applications/Vossa.app", 28), false},
  };
  for (const auto& c : cases) EXPECT_EQ(AppLocation::isBundlePath(c.path), c.accepted) << c.path;
}

TEST(AppLocationTests, BundleOfAnExecutable) {
  struct Case {
    std::string executable;
    std::optional<std::string> bundle;
  };
  const Case cases[] = {
      {"/Applications/Vossa.app/Contents/MacOS/Vossa", "/Applications/Vossa.app"},
      {"/home/someone/Applications/Vossa.app/Contents/MacOS/VossaHelper", "/home/someone/Applications/Vossa.app"},
      {"/usr/bin/true", std::nullopt},
      {"/Applications/Vossa.app/Contents/Resources/tool", std::nullopt},
      {"/Applications/Tool/Contents/MacOS/tool", std::nullopt},
      {"/Applications/Vossa.app/contents/MacOS/Vossa", std::nullopt},
      {"Vossa.app/Contents/MacOS/Vossa", std::nullopt},
      {"/Applications/../Vossa.app/Contents/MacOS/Vossa", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AppLocation::bundlePath(c.executable), c.bundle) << c.executable;
}

TEST(AppLocationTests, MayLockOnlyABundleFolderDirectlyInAnApplicationsFolder) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  for (const char* dir : {"Applications/Vossa.app", "home/someone/Applications/Vossa.app",
                          "Applications/Utilities/Vossa.app", "home/someone/Desktop/Vossa.app"})
    ASSERT_FALSE(createDirectories(temp / dir, 0755));
  ASSERT_FALSE(writeFileAtomically(temp / "Applications/File.app", "x", 0644));
  ASSERT_EQ(symlink((temp / "home/someone/Desktop/Vossa.app").c_str(), (temp / "Applications/Link.app").c_str()), 0);

  struct Case {
    const char* path;
    bool accepted;
  };
  const Case cases[] = {
      {"Applications/Vossa.app", true},
      {"home/someone/Applications/Vossa.app", true},
      {"Applications/Utilities/Vossa.app", false},
      {"home/someone/Desktop/Vossa.app", false},
      {"Applications/Link.app", false},
      {"Applications/File.app", false},
      {"Applications/Missing.app", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AppLocation::mayLock(temp / c.path), c.accepted) << c.path;
  EXPECT_FALSE(AppLocation::mayLock(temp.path() + "/Applications/./Vossa.app"));
}
