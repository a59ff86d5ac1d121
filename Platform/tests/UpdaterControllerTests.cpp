// What every updater promises, over each implementation; then what the standard one keeps in the
// user-defaults file.

#include <Platform/FakeUpdaterController.h>
#include <Platform/UpdaterController.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

// Members are built in the order declared: the folder exists before the defaults are opened at a
// path inside it, and the defaults before the controller takes them. Destruction runs in reverse,
// so the folder goes last.
struct StandardDriver {
  testsupport::TempFolder folder;
  UserDefaults defaults{folder / "defaults.json"};
  StandardUpdaterController controller{defaults};
};

struct FakeDriver {
  FakeUpdaterController controller;
};

// gtest builds a new fixture, and so a new driver, for each test and each driver type. The tests
// reach the controller only as an UpdaterController reference, so an implementation joins the
// contract by adding its driver to the list.
template <typename Driver>
class UpdaterControllerContract : public ::testing::Test {
 protected:
  UpdaterController& updater() { return driver_.controller; }
  Driver driver_;
};

using Drivers = ::testing::Types<StandardDriver, FakeDriver>;
TYPED_TEST_SUITE(UpdaterControllerContract, Drivers);

TYPED_TEST(UpdaterControllerContract, anUnstartedUpdaterHasNeverCheckedAndCannotCheck) {
  auto& updater = this->updater();
  EXPECT_FALSE(updater.isStarted());
  EXPECT_FALSE(updater.canCheckForUpdates());
  updater.checkForUpdates();
  EXPECT_EQ(updater.lastUpdateCheckDate(), std::nullopt);
}

TYPED_TEST(UpdaterControllerContract, itsSwitchesReadBackWhatWasWrittenAndStartingTwiceIsOnce) {
  auto& updater = this->updater();
  EXPECT_TRUE(updater.automaticallyChecksForUpdates());
  // False is written first because true is the starting value: writing true at once could not tell
  // a working setter from one that does nothing.
  updater.setAutomaticallyChecksForUpdates(false);
  EXPECT_FALSE(updater.automaticallyChecksForUpdates());
  updater.setAutomaticallyChecksForUpdates(true);
  EXPECT_TRUE(updater.automaticallyChecksForUpdates());

  updater.setSendsSystemProfile(false);
  EXPECT_FALSE(updater.sendsSystemProfile());

  updater.startUpdater();
  updater.startUpdater();
  EXPECT_TRUE(updater.isStarted());
}

// The inner scope destroys the first controller and its defaults before the file is opened again,
// so the switch read back must have come from the disk. The missing key shows that neither the
// start nor the check request stored a date.
TEST(StandardUpdaterController, keepsTheSwitchInTheDefaultsFileAndNeverChecks) {
  testsupport::TempFolder folder;
  {
    UserDefaults defaults(folder / "defaults.json");
    StandardUpdaterController controller(defaults);
    controller.setAutomaticallyChecksForUpdates(false);
    controller.startUpdater();
    EXPECT_FALSE(controller.canCheckForUpdates());
    controller.checkForUpdates();
  }
  UserDefaults reread(folder / "defaults.json");
  EXPECT_FALSE(StandardUpdaterController(reread).automaticallyChecksForUpdates());
  EXPECT_FALSE(reread.contains(StandardUpdaterController::lastCheckKey));
}

TEST(StandardUpdaterController, readsTheLastCheckOnlyFromAWholeNumberOfSecondsInRange) {
  struct Case {
    const char* name;
    // Goes into the file unquoted, so the text case has to bring its own quotes.
    const char* stored;  // the value's JSON
    std::optional<Date> expected;
  };
  const Case cases[] = {
      {"whole seconds", "789264000", Date(789264000)},
      {"negative", "-3600", Date(-3600)},
      {"fraction", "789264000.5", std::nullopt},
      {"text", "\"2026-03-02\"", std::nullopt},
      {"flag", "true", std::nullopt},
      {"beyond the far future", "63113904001", std::nullopt},
      {"largest integer", "9223372036854775807", std::nullopt},
  };
  for (const auto& c : cases) {
    testsupport::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // defaults open it.
    std::ofstream(folder / "defaults.json") << "{\"" << StandardUpdaterController::lastCheckKey << "\": " << c.stored
                                            << "}";
    UserDefaults defaults(folder / "defaults.json");
    EXPECT_EQ(StandardUpdaterController(defaults).lastUpdateCheckDate(), c.expected) << c.name;
  }
}

// Five requests are recorded but one check counts: the first comes before the start, the second
// follows it and counts, and the third finds checkable switched off.
TEST(FakeUpdaterController, recordsEveryRequestAndCountsOnlyChecksThatCouldStart) {
  FakeUpdaterController fake;
  fake.checkForUpdates();
  fake.startUpdater();
  fake.setSendsSystemProfile(false);
  fake.checkForUpdates();
  fake.checkable = false;
  fake.checkForUpdates();
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"check", "start", "sendsSystemProfile=NO", "check", "check"}));
  EXPECT_EQ(fake.checks, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
