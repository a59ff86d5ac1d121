/*
 * Tests the system clock, the fakes for clock and file flags, and the path rules of AppLocation.
 * Most of them run a table of inputs against expected results, and the path tables print the
 * failing path. The clock test reads the real boot id and clocks of the machine, and the mayLock
 * test builds real folders, a file and a link in a temporary folder, because its answer depends on
 * what is on disk.
 */
#include <VossaHelperCore/AppLocation.h>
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
  // The explicit lengths 7 and 4 keep the null bytes inside the strings, which a plain literal
  // would end at. "abc" is what stands before the null; with the null in front nothing is left, so
  // the result is "unknown", as it is for bytes that are not UTF-8.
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
  // Uses a second instance on purpose, to show that the boot id does not depend on the object.
  auto second = SystemHelperClock().reading();
  auto fromFile = SystemHelperClock::bootIDFromBytes(readFile(SystemHelperClock::bootIDPath));
  EXPECT_EQ(first.bootID, fromFile);
  EXPECT_EQ(second.bootID, first.bootID);
  // Needs a machine where the boot id file can be read; otherwise both sides above would be
  // "unknown" and still agree.
  EXPECT_NE(first.bootID, "unknown");
  EXPECT_GE(second.sinceBoot, first.sinceBoot);
  // The boot-time clock counts suspend, so it is never behind the plain monotonic clock.
  timespec mono {};
  // Read before the boot-time clock, so the time that passes between the two calls can only help
  // the comparison. The added millisecond leaves room for rounding.
  clock_gettime(CLOCK_MONOTONIC, &mono);
  EXPECT_GE(clock.reading().sinceBoot + 1e-3, static_cast<double>(mono.tv_sec) + mono.tv_nsec / 1e9);
}

TEST(FakeHelperClockTests, AdvancesRestartsAndSetsTheWallClock) {
  FakeHelperClock clock(ClockReading("A", 10, Date(100)));
  clock.advance(5);
  // Advancing by 5 moves both clocks: 10 becomes 15 since boot, and the wall clock goes from 100
  // to 105.
  EXPECT_EQ(clock.reading(), ClockReading("A", 15, Date(105)));
  clock.setWall(Date(0));
  // A restart sets the boot id and the time since boot anew but moves the wall clock on from where
  // it was: 0 plus 50 gives 50.
  clock.restart("B", 2, 50);
  EXPECT_EQ(clock.reading(), ClockReading("B", 2, Date(50)));
  // Counts the two calls of reading above; advance, setWall and restart do not add to it.
  EXPECT_EQ(clock.readings(), 2);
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
  // All three setLocked calls are recorded, including the two that failed, while the state below
  // stays as the one successful call left it.
  EXPECT_EQ(fake.changes.size(), 3u);
  EXPECT_EQ(fake.state("/Applications/Vossa.app"), LockState::locked);
}

// ---- App location ---------------------------------------------------------------------------------

TEST(AppLocationTests, BundlePaths) {
  struct Case {
    std::string path;
    bool accepted;
  };
  // Only the form of the path is judged: absolute, ending in ".app" in lower case, with no empty,
  // "." or ".." component and no trailing slash. The length 28 carries the null byte and the text
  // after it into the string, so the case really tests an embedded null.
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
  // The bundle is found only for an executable under Contents/MacOS, with exact case, inside an
  // absolute ".app" path. The test creates none of these paths, so the text alone has to decide.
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
  // createDirectories and writeFileAtomically give back something that is true on error, hence
  // ASSERT_FALSE for success.
  for (const char* dir : {"Applications/Vossa.app", "home/someone/Applications/Vossa.app",
                          "Applications/Utilities/Vossa.app", "home/someone/Desktop/Vossa.app"})
    ASSERT_FALSE(createDirectories(temp / dir, 0755));
  ASSERT_FALSE(writeFileAtomically(temp / "Applications/File.app", "x", 0644));
  // The link lies directly in an Applications folder and leads to a real bundle folder, so its
  // location alone would not rule it out.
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
  // The same folder is accepted in the table above; spelled with a "." component it must be
  // refused.
  EXPECT_FALSE(AppLocation::mayLock(temp.path() + "/Applications/./Vossa.app"));
}
