#include <Platform/DesktopLaunch.h>

#include "PlatformTesting.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vossa::platform;
using vossa::platform::testing::RecordingPrograms;
using vossa::platform::testing::TempFolder;

TEST(DesktopLaunchTests, OnlyAbsoluteAddressesReachTheHandler) {
  for (const char* good : {"https://vossa.example/", "mailto:someone@vossa.example", "x-scheme+1.2-3:thing",
                           "vossa://breathe?minutes=3"})
    EXPECT_TRUE(isAbsoluteURL(good)) << good;
  // These lack a scheme or start it wrongly, have nothing after the colon, or contain a space, a
  // line break or an underscore in the scheme. A leading dash would read as an option.
  for (const char* bad : {"", "--help", "-x:y", "vossa.example", "/etc/passwd", "://x", "1http://x", "http:",
                          "https://vossa.example/a b", "https://vossa.example/\n--help", "ht tp://x", "h_t:x"})
    EXPECT_FALSE(isAbsoluteURL(bad)) << bad;

  RecordingPrograms recorders({"xdg-open"});
  EXPECT_FALSE(openURL("--help"));
  // The shell syntax must arrive unexpanded, as part of a single argument.
  auto opened = openURL("https://vossa.example/?q=$(reboot)&x=`id`");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(recorders.recorded("xdg-open"),
            (std::vector<std::string>{"xdg-open", "https://vossa.example/?q=$(reboot)&x=`id`"}));
}

TEST(DesktopLaunchTests, DesktopFilesLaunchThroughGio) {
  TempFolder apps;
  const std::string entry = apps / "org.example.Notes.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n";
  {
    RecordingPrograms without;
    auto missingGio = launchDesktopFile(entry);
    ASSERT_FALSE(missingGio);
    EXPECT_EQ(missingGio.error(), "gio is not installed");
  }
  RecordingPrograms recorders({"gio"});
  // A bare name, a missing file and a folder are refused although gio is present.
  EXPECT_FALSE(launchDesktopFile("org.example.Notes.desktop"));
  EXPECT_FALSE(launchDesktopFile(apps / "missing.desktop"));
  EXPECT_FALSE(launchDesktopFile(apps.path()));
  auto launched = launchDesktopFile(entry);
  ASSERT_TRUE(launched) << launched.error();
  EXPECT_EQ(recorders.recorded("gio"), (std::vector<std::string>{"gio", "launch", entry}));
}
