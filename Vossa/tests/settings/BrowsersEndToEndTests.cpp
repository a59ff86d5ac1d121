// The settings window's Browsers tab in the real application on a private X server with openbox
// and a private session bus (labels "x11", "dbus"), reached as a person would: vossa-testapp's
// window under the desktop id "chromium" is a running Chromium without Vossa's extension; the
// settings window opened by vossa://settings, Ctrl+Tab twice to Browsers, Tab to Chromium's
// Allow… and Space bring up the extension prompt naming Chromium, after the application has
// written Chromium's host manifest itself; Escape is "Not now": the prompt closes, browsers.json
// keeps the refusal and the row reads "Not allowed". The pictures are kept in review/.

#include "ChromiumProgramTest.h"

#include <VossaBlocking/BrowserMessages.h>
#include <VossaCopy/Copy.h>
#include <support/TestAppProcess.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
namespace Copy = vossa::copy::Copy;

class BrowsersEndToEnd : public demotest::ChromiumProgramTest {
 protected:
  BrowsersEndToEnd()
      : ChromiumProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com", "--gentle"}) {}
};

TEST_F(BrowsersEndToEnd, AllowOnARunningChromiumShowsTheExtensionPromptAndNotNowLeavesItNotAllowed) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  vossa::testsupport::TestAppProcess chromium(VOSSA_TESTAPP, {"--id", "chromium", "--window", "640x480:Chromium"});
  ASSERT_TRUE(chromium.ready());

  const std::string settings = openSettings(Copy::Settings::general());
  ASSERT_FALSE(settings.empty()) << "no settings window on General\n" << vossa->standardError();
  ASSERT_TRUE(key("ctrl+Tab"));
  ASSERT_TRUE(key("ctrl+Tab"));
  ASSERT_TRUE(eventually([&] { return titled(Copy::Settings::browsers()).size() == 1; }))
      << "Ctrl+Tab did not reach the Browsers tab";
  ASSERT_TRUE(activate(settings));
  QDir().mkpath("review");
  // Chromium's row asks for permission: its Allow… is the tab's first control.
  EXPECT_TRUE(eventually([&] { return picture(settings).save("review/settings-browsers-real.png"); }));
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(key("space"));

  const std::string title = Copy::ExtensionPrompt::title("Chromium");
  std::vector<std::string> prompt;
  ASSERT_TRUE(eventually([&] { return (prompt = titled(title)).size() == 1; }))
      << "no extension prompt came up\n" << vossa->standardError();
  EXPECT_TRUE(eventually([&] { return active() == prompt.front(); })) << "the prompt is not the active window";
  QImage shown;
  ASSERT_TRUE(eventually([&] { return !(shown = picture(prompt.front())).isNull() && shown.width() >= 400; }));
  EXPECT_TRUE(shown.save("review/extension-prompt-real.png"));

  // What the README once had a person write by hand, the application wrote before asking.
  const std::string manifest = session.config + "/chromium/NativeMessagingHosts/app.vossa.vossa.tabs.json";
  ASSERT_TRUE(std::filesystem::exists(manifest));
  const auto written = nlohmann::json::parse(apptest::readText(manifest));
  EXPECT_EQ(written["path"], (std::filesystem::path(VOSSA_APP_PROGRAM).parent_path() / "vossa-browser-host").string());
  EXPECT_EQ(written["allowed_origins"], nlohmann::json::array({vossa::blocking::browser_messages::extensionOrigin()}));

  // Escape is "Not now": the prompt goes, the refusal is kept and the row reads it.
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return titled(title).empty(); })) << "the prompt did not close";
  const std::string consent = session.config + "/app.vossa.Vossa/browsers.json";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(consent); })) << "no browsers.json";
  EXPECT_EQ(nlohmann::json::parse(apptest::readText(consent)),
            nlohmann::json::parse(R"({"declined":["org.chromium.Chromium"]})"));
  EXPECT_TRUE(eventually([&] { return active() == settings; })) << "the settings window is not active again";
  EXPECT_TRUE(eventually([&] { return picture(settings).save("review/settings-browsers-real-denied.png"); }));
}

}  // namespace VOSSA_FILE
}  // namespace
