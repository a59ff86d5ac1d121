// The live environment's keychain against the private gnome-keyring that scripts/test starts
// (scripts/services/keyring.sh): what the application writes is in the user's keyring under the
// application's own service name.

#include "LaunchOptions.h"
#include "LivePlatform.h"

#include <DomainModel/EmergencyExit.h>
#include <Foundation/Calendar.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/TimeZone.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaData/KeychainStore.h>
#include <support/Calendars.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

// What a fixed command prints.
std::string commandOutput(const char* command) {
  std::string out;
  if (FILE* p = popen(command, "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

TEST(LiveKeychain, ALedgerWrittenThroughTheEnvironmentIsFoundUnderTheApplicationsService) {
  // The real service name is used only in the keyring scripts/test starts for itself.
  if (!std::getenv("VOSSA_TEST_KEYRING")) GTEST_SKIP() << "no private keyring (scripts/test starts one)";
  testsupport::TempFolder home;
  testsupport::ScopedEnv data("XDG_DATA_HOME", home / "data");
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", home / "config");
  testsupport::ScopedEnv state("XDG_STATE_HOME", home / "state");
  testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", home.path());
  testsupport::ScopedInfo info("{}");
  ManualExecutor executor;
  UserDefaults defaults(home / "config/defaults.json");
  LivePlatform platform(executor, defaults);
  auto env = LaunchOptions{}.makeEnvironment(platform);

  domain::EmergencyExitLedger ledger;
  ASSERT_TRUE(ledger.use(testsupport::isoDate("2026-02-02T11:00:00Z"), testsupport::zonedCalendar("UTC")));
  env.secure->setEmergencyExitLedger(ledger);

  const std::string found = commandOutput("secret-tool search --all service app.vossa.Vossa.secure 2>&1");
  EXPECT_NE(found.find("account = emergencyExitLedger"), std::string::npos) << found;
  data::KeychainStore("app.vossa.Vossa.secure").eraseAll();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("DISPLAY");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
