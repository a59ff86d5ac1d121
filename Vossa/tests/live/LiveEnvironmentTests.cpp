// The live environment made in the test process on temporary XDG folders: which service each
// field holds, the built-in identity, the veils following reduce transparency, and a store that
// cannot be opened.

#include "LaunchOptions.h"
#include "LiveFolders.h"
#include "LivePlatform.h"

#include <Foundation/Logger.h>
#include <Platform/ScriptHost.h>
#include <VossaBlocking/ExtensionScriptHost.h>
#include <Foundation/ManualExecutor.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/LiveBreathingFactory.h>
#include <VossaAppCore/LiveCalendarSource.h>
#include <VossaAppCore/LiveSystemSetup.h>
#include <VossaAppCore/SystemAppCatalog.h>
#include <VossaAppCore/SystemNotifier.h>
#include <VossaAppCore/WidgetPublishing.h>
#include <VossaBlocking/LiveBlockingService.h>
#include <VossaData/DatabaseStore.h>
#include <VossaData/InMemoryStore.h>
#include <VossaData/KeychainStore.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/SystemSettings.h>
#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include "AppProcesses.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

// Reads in binary so that the comparison with the random bytes is exact, zero bytes included. A
// path that cannot be opened gives an empty string, not an error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets fresh folders, and the XDG variables already point into them when a platform is
// built. Members are destroyed in reverse order, so the platform goes first, while the executor,
// the defaults and the folders it was made over still exist.
class LiveEnvironmentTest : public ::testing::Test {
 protected:
  std::string storePath() const { return folders_.storePath(); }

  // The platform is built on the first call and reused by later ones, so a test that calls this in
  // a loop gets new environments over one platform. After platform_.reset() the next call would
  // build a new one.
  appcore::AppEnvironment make() {
    if (!platform_) platform_ = std::make_unique<LivePlatform>(executor_, defaults_);
    return LaunchOptions{}.makeEnvironment(*platform_);
  }

  livetest::LiveFolders folders_;
  // A short name for the folder inside folders_. It has to stay between folders_, which it refers
  // to, and defaults_, whose path is built from it.
  testsupport::TempFolder& home_ = folders_.home;
  ManualExecutor executor_;
  UserDefaults defaults_{home_ / "config/defaults.json", {}};
  std::unique_ptr<LivePlatform> platform_;
};

TEST_F(LiveEnvironmentTest, EveryFieldHoldsItsLiveService) {
  auto env = make();
  EXPECT_FALSE(env.isSeeded);
  EXPECT_EQ(env.breathSpeed, 1.0);
  EXPECT_EQ(env.ownBundleID, "app.vossa.Vossa");
  EXPECT_NE(std::dynamic_pointer_cast<appcore::SystemClocks>(env.clocks), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<const appcore::LiveCalendarSource>(env.calendarSource), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<data::DatabaseStore>(env.store), nullptr);
  // The temporary folder starts without a store, so a regular file here shows that making the
  // environment created it on disk.
  EXPECT_TRUE(fs::is_regular_file(storePath()));
  auto secure = std::dynamic_pointer_cast<data::KeychainStore>(env.secure);
  ASSERT_NE(secure, nullptr);
  EXPECT_EQ(secure->service(), "app.vossa.Vossa.secure");
  EXPECT_NE(std::dynamic_pointer_cast<blocking::LiveBlockingService>(env.blocking), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<appcore::SystemAppCatalog>(env.catalog), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<appcore::SystemNotifier>(env.notifier), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<appcore::LiveBreathingFactory>(env.breathing), nullptr);
  EXPECT_NE(env.sampler, nullptr);
  auto setup = std::dynamic_pointer_cast<appcore::LiveSystemSetup>(env.setup);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->bundleID(), "app.vossa.Vossa");
  EXPECT_NE(std::dynamic_pointer_cast<appcore::AppGroupWidgetPublisher>(env.widgets), nullptr);
}

TEST_F(LiveEnvironmentTest, BrowserScriptingListensOnTheRuntimeFoldersSocketForTheRun) {
  // The returned environment is dropped at once. The socket is still expected below, because its
  // host belongs to platform_ and not to the environment.
  make();
  EXPECT_NE(std::dynamic_pointer_cast<blocking::ExtensionScriptHost>(platform_->scriptHost()), nullptr);
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a socket would fail the S_ISSOCK check. The
  // runtime folder is the temporary folder itself, hence no subfolder before the application's
  // own.
  ASSERT_EQ(::lstat((home_ / "app.vossa.Vossa/browsers.sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The host ends with the desktop's parts, and takes its socket with it.
  platform_.reset();
  // A non-zero result means that nothing is left at the path, not even a dangling link.
  EXPECT_NE(::lstat((home_ / "app.vossa.Vossa/browsers.sock").c_str(), &st), 0);
}

TEST_F(LiveEnvironmentTest, AHostStartedByAProgramOnlyNamedChromiumIsRefusedOnTheSocket) {
  // The test's browser is a program named "chromium", installed as a desktop application, but it
  // is not the executable an installed Chromium runs.
  fs::create_directories(home_ / "data/applications");
  // The temporary stream closes at the end of the statement, so the entry is complete on disk
  // before make() builds the platform.
  std::ofstream(home_ / "data/applications/chromium.desktop")
      << "[Desktop Entry]\nType=Application\nName=Chromium\nExec=chromium %U\n";
  make();
  auto host = std::dynamic_pointer_cast<blocking::ExtensionScriptHost>(platform_->scriptHost());
  ASSERT_NE(host, nullptr);

  LogCapture log;
  const std::string state = home_ / "browser-state.json";
  std::ofstream(state) << R"({"windows":[{"url":"https://a.example/"}],"answers":"normal"})";
  std::vector<std::string> environment;
  // Copies the test's whole environment for the child, including the XDG_RUNTIME_DIR that folders_
  // has set.
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  // The browser starts the real host program as its child; the host finds the socket through
  // XDG_RUNTIME_DIR, as the application made it, and ends when the application closes it.
  apptest::Process browser(home_, {VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST, "--state", state}, environment);
  // The wait keeps running executor_, over which the platform was built, until the browser process
  // has exited.
  ASSERT_TRUE(testsupport::runUntil(executor_, [&] { return browser.status().has_value(); }));
  // The log line gives the path with symbolic links resolved, so the expected text needs the
  // canonical one.
  const std::string program = fs::canonical(VOSSA_FAKE_BROWSER);
  EXPECT_TRUE(log.contains("Refused a browser connection started by chromium (" + program +
                           "), which is no installed covered browser"));
  EXPECT_TRUE(host->connectedBrowsers().empty());
}

TEST_F(LiveEnvironmentTest, WithoutAnIdentityInTheBundleTheBuiltInOneNamesTheKeychain) {
  // A missing identifier and an empty one both fall back to the built-in name. Only a non-empty
  // one replaces it.
  const struct {
    const char* info;
    const char* bundleID;
  } cases[] = {{"{}", "app.vossa.Vossa"},
               {R"({"CFBundleIdentifier": ""})", "app.vossa.Vossa"},
               {R"({"CFBundleIdentifier": "app.vossa.Other"})", "app.vossa.Other"}};
  for (const auto& c : cases) {
    // Overrides the fixture's identity for one pass. The platform from the first pass serves all
    // three, so the identity has to be read when the environment is made, not when the platform
    // is.
    testsupport::ScopedInfo info(c.info);
    auto env = make();
    EXPECT_EQ(env.ownBundleID, c.bundleID) << c.info;
    EXPECT_EQ(std::dynamic_pointer_cast<data::KeychainStore>(env.secure)->service(),
              std::string(c.bundleID) + ".secure")
        << c.info;
  }
}

TEST_F(LiveEnvironmentTest, VeilsFollowReduceTransparencyEachTimeTheyAreMade) {
  auto env = make();
  auto service = std::dynamic_pointer_cast<blocking::LiveBlockingService>(env.blocking);
  ASSERT_NE(service, nullptr);
  // The settings are shared by the whole process, so they are put back at the end. Inside the
  // loops only EXPECT is used: a failing ASSERT there would return early and leave the changed
  // settings to later tests.
  const auto before = design::SystemSettings::current();
  for (bool dark : {false, true}) {
    for (bool reduce : {false, true}) {
      auto settings = before;
      settings.dark = dark;
      // Held at false to match the second value of the SystemAppearance that the expected colour
      // is worked out for.
      settings.increaseContrast = false;
      settings.reduceTransparency = reduce;
      design::SystemSettings::setCurrent(settings);
      const auto expected = (reduce ? design::Palette::veil.solid() : design::Palette::veil.nsColor())
                                .rgba(design::SystemAppearance{dark, false});
      // The same service answers for all four combinations, so a fill remembered from its creation
      // would fail. A failure prints the two flags, such as "10" for dark without reduced
      // transparency.
      EXPECT_EQ(service->veilFill(), expected) << dark << reduce;
      EXPECT_EQ(service->veilBlurred(), !reduce) << dark << reduce;
    }
  }
  // The solid variant differs from the translucent one, so the switch is seen.
  EXPECT_NE(design::Palette::veil.solid().rgba(design::SystemAppearance{}),
            design::Palette::veil.nsColor().rgba(design::SystemAppearance{}));
  design::SystemSettings::setCurrent(before);
}

TEST_F(LiveEnvironmentTest, AStoreThatCannotBeOpenedIsLeftAloneAndTheRunKeepsItsDataInMemory) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(77);
  std::string noise(4096, '\0');
  for (auto& byte : noise) byte = static_cast<char>(random());
  const struct {
    const char* name;
    bool directory;
  } cases[] = {{"a directory at the store's path", true}, {"a file of random bytes", false}};
  for (const auto& c : cases) {
    // Clears what the previous case left: without this the directory from the first case would
    // still stand where the second writes its file.
    fs::remove_all(home_ / "data");
    fs::create_directories(fs::path(storePath()).parent_path());
    if (c.directory) {
      fs::create_directory(storePath());
    } else {
      std::ofstream(storePath(), std::ios::binary) << noise;
    }
    // Starts before make() so that it catches what is logged while the store is being opened, and
    // is new for each case so that the count below starts from zero.
    LogCapture log;
    auto env = make();

    auto memory = std::dynamic_pointer_cast<data::InMemoryStore>(env.store);
    ASSERT_NE(memory, nullptr) << c.name;
    EXPECT_TRUE(env.store->loadBlocks().empty()) << c.name;
    EXPECT_TRUE(env.store->loadLists().empty()) << c.name;
    if (c.directory) {
      EXPECT_TRUE(fs::is_directory(storePath())) << c.name;
      EXPECT_TRUE(fs::is_empty(storePath())) << c.name;
    } else {
      // The unreadable file must keep every byte: it is neither truncated nor replaced by a new
      // store.
      EXPECT_EQ(contents(storePath()), noise) << c.name;
    }
    // No journal or other side file was made beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(storePath()).parent_path()), fs::directory_iterator()), 1)
        << c.name;
    int storeLines = 0;
    // The comparison adds 1 for a "Store" record and 0 for others. Exactly one is expected, so the
    // failure is reported, and not repeated.
    for (const auto& record : log.records()) storeLines += record.category == "Store";
    EXPECT_EQ(storeLines, 1) << c.name;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
