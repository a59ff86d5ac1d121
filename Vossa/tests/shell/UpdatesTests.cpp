// When updates are offered, what the updater is asked at creation and on a check, and the fake
// of demonstration runs.

#include <VossaFeatures/Settings/FakeUpdates.h>
#include "Updates.h"

#include <Platform/FakeUpdaterController.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using features::FakeUpdates;

// The updates object owns the updater; the pointer beside it only looks on and is valid as long as
// updates lives.
struct Made {
  std::unique_ptr<Updates> updates;
  platform::FakeUpdaterController* updater;
};

Made make(bool enabled, const std::string& infoJSON) {
  auto controller = std::make_unique<platform::FakeUpdaterController>();
  // Taken before the move below, which leaves the unique pointer empty.
  auto* updater = controller.get();
  auto info = InfoDictionary::parse(infoJSON);
  EXPECT_TRUE(info) << infoJSON;
  // EXPECT_TRUE reports unreadable JSON but does not stop, so an empty dictionary stands in for
  // the missing one.
  return {std::make_unique<Updates>(enabled, std::move(controller), info.value_or(InfoDictionary())), updater};
}

long count(const std::vector<std::string>& calls, const std::string& call) {
  return std::count(calls.begin(), calls.end(), call);
}

TEST(Updates, areOfferedOnlyWithANonEmptyKeyInARunThatIsNotSeeded) {
  struct Case {
    const char* name;
    bool enabled;  // the run is not seeded
    const char* info;
    bool available;
  };
  // A key counts only as a string that is not empty; the number 42 is treated like no key. The
  // last two rows share their key and differ only in the flag, so both conditions are needed.
  const Case cases[] = {
      {"no key", true, R"({"CFBundleIdentifier": "app.vossa.Vossa"})", false},
      {"empty key", true, R"({"VossaUpdatePublicKey": ""})", false},
      {"key of another kind", true, R"({"VossaUpdatePublicKey": 42})", false},
      {"seeded run with a key", false, R"({"VossaUpdatePublicKey": "MCowBQYDK2VwAyEA"})", false},
      {"normal run with a key", true, R"({"VossaUpdatePublicKey": "MCowBQYDK2VwAyEA"})", true},
  };
  for (const auto& c : cases) {
    auto [updates, updater] = make(c.enabled, c.info);
    EXPECT_EQ(updates->isAvailable(), c.available) << c.name;
    // Started at creation exactly when offered, and then once; the profile is never sent.
    EXPECT_EQ(count(updater->calls, "start"), c.available ? 1 : 0) << c.name;
    EXPECT_FALSE(updater->sendsSystemProfile()) << c.name;

    // Called in each case, offered or not: without an offer the request must stop here and never
    // reach the updater.
    updates->checkForUpdates();
    EXPECT_EQ(count(updater->calls, "check"), c.available ? 1 : 0) << c.name;
    EXPECT_EQ(updater->checks, c.available ? 1 : 0) << c.name;
  }
}

TEST(Updates, readAndWriteTheSwitchesOfTheUpdaterEvenWhenNotOffered) {
  // Enabled but without a key, so not offered; the getters and setters still pass through to the
  // updater, which is never started.
  auto [updates, updater] = make(true, "{}");
  updater->lastCheck = Date(789264000);
  updater->checkable = false;
  EXPECT_EQ(updates->lastCheck(), Date(789264000));
  EXPECT_FALSE(updates->canCheck());
  updates->setAutomaticallyChecks(false);
  EXPECT_FALSE(updater->automaticallyChecks);
  EXPECT_FALSE(updates->automaticallyChecks());
  EXPECT_FALSE(updater->started);
}

TEST(Updates, theStartUpsUpdatesReadTheProgramsDictionaryAndKeepTheSwitchInTheDefaults) {
  testsupport::TempFolder folder;
  // The file is in a temporary folder, so the switch written here does not touch real defaults.
  UserDefaults defaults(folder / "defaults.json");
  {
    testsupport::ScopedInfo info(R"({"CFBundleIdentifier": "app.vossa.Vossa"})");
    // This constructor gets neither an updater nor a dictionary: the key is looked up in the
    // program's own, replaced here by the scoped one.
    Updates updates(true, defaults);
    EXPECT_FALSE(updates.isAvailable());
    EXPECT_FALSE(updates.canCheck());
    updates.setAutomaticallyChecks(false);
    updates.checkForUpdates();
  }
  // Read through a new object on the same file, which shows that the switch was written out and
  // not just held in memory.
  EXPECT_FALSE(UserDefaults(folder / "defaults.json").boolean(platform::StandardUpdaterController::automaticallyChecksKey));
  // A false alone would not show that something was stored, so the key's presence is checked too.
  EXPECT_TRUE(UserDefaults(folder / "defaults.json").contains(platform::StandardUpdaterController::automaticallyChecksKey));

  testsupport::ScopedInfo keyed(R"({"VossaUpdatePublicKey": "MCowBQYDK2VwAyEA"})");
  EXPECT_TRUE(Updates(true, defaults).isAvailable());
  EXPECT_FALSE(Updates(false, defaults).isAvailable());
}

TEST(FakeUpdates, countsEveryCheckAndReadsBackWhatIsSet) {
  FakeUpdates fake(false, Date(100));
  EXPECT_FALSE(fake.isAvailable());
  EXPECT_EQ(fake.lastCheck(), Date(100));
  EXPECT_TRUE(fake.automaticallyChecks());
  EXPECT_TRUE(fake.canCheck());
  // The fake counts checks even while it is not available, where Updates would pass none on.
  for (int i = 0; i < 3; ++i) fake.checkForUpdates();
  EXPECT_EQ(fake.checks(), 3);

  fake.setAvailable(true);
  fake.setAutomaticallyChecks(false);
  fake.setCanCheck(false);
  // Takes away the date given at construction, back to no check so far.
  fake.setLastCheck(std::nullopt);
  EXPECT_TRUE(fake.isAvailable());
  EXPECT_FALSE(fake.automaticallyChecks());
  EXPECT_FALSE(fake.canCheck());
  EXPECT_EQ(fake.lastCheck(), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
