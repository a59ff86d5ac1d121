#include <Platform/DesktopLaunch.h>

#include "PlatformTesting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace vossa::platform;
using vossa::platform::testing::ScopedEnv;
using vossa::platform::testing::TempFolder;

namespace {

// Stand-ins of xdg-open and gio on PATH that write their arguments, one a line, to a file named
// after them.
struct Recorders {
  TempFolder bin, records;
  ScopedEnv path{"PATH", std::nullopt};

  explicit Recorders(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
      const std::string file = bin / program;
      std::ofstream(file) << "#!/bin/sh\nout=\"" << records.path()
                          << "/${0##*/}\"\nprintf '%s\\n' \"$@\" > \"$out.tmp\"\n/bin/mv \"$out.tmp\" \"$out\"\n";
      ::chmod(file.c_str(), 0755);
    }
    ::setenv("PATH", bin.path().c_str(), 1);
  }
  std::vector<std::string> arguments(const char* program) {
    const std::string file = records / program;
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace

TEST(DesktopLaunchTests, OnlyAbsoluteAddressesReachTheHandler) {
  for (const char* good : {"https://vossa.example/", "mailto:someone@vossa.example", "x-scheme+1.2-3:thing",
                           "vossa://breathe?minutes=3"})
    EXPECT_TRUE(isAbsoluteURL(good)) << good;
  for (const char* bad : {"", "--help", "-x:y", "vossa.example", "/etc/passwd", "://x", "1http://x", "http:",
                          "https://vossa.example/a b", "https://vossa.example/\n--help", "ht tp://x", "h_t:x"})
    EXPECT_FALSE(isAbsoluteURL(bad)) << bad;

  Recorders recorders({"xdg-open"});
  EXPECT_FALSE(openURL("--help"));
  auto opened = openURL("https://vossa.example/?q=$(reboot)&x=`id`");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(recorders.arguments("xdg-open"), (std::vector<std::string>{"https://vossa.example/?q=$(reboot)&x=`id`"}));
}

TEST(DesktopLaunchTests, DesktopFilesLaunchThroughGio) {
  TempFolder apps;
  const std::string entry = apps / "org.example.Notes.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n";
  {
    Recorders without(std::initializer_list<const char*>{});
    auto missingGio = launchDesktopFile(entry);
    ASSERT_FALSE(missingGio);
    EXPECT_EQ(missingGio.error(), "gio is not installed");
  }
  Recorders recorders({"gio"});
  EXPECT_FALSE(launchDesktopFile("org.example.Notes.desktop"));
  EXPECT_FALSE(launchDesktopFile(apps / "missing.desktop"));
  EXPECT_FALSE(launchDesktopFile(apps.path()));
  auto launched = launchDesktopFile(entry);
  ASSERT_TRUE(launched) << launched.error();
  EXPECT_EQ(recorders.arguments("gio"), (std::vector<std::string>{"launch", entry}));
}
