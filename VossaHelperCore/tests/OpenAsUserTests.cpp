/*
 * Checks the pure parts of opening the app as another user: reading the user ID from text,
 * building the systemd-run command line and choosing the environment entries. Nothing is started
 * here; each function gets plain values and its result is compared whole, so the order of
 * arguments and entries counts too.
 */
#include <support/Processes.h>
#include "HelperTestSupport.h"

#include <VossaHelperCore/OpenAsUser.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vossa::helper {

TEST(OpenAsUser, ParsesUserIdentifiersStrictly) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> expected;
  };
  // A sign is allowed, but the value must fit 32 unsigned bits: 4294967295 passes and 4294967296
  // does not. "-0" passes because its value is zero. Spaces, hex and a second sign are refused
  // rather than read up to the first odd character.
  const Case cases[] = {
      {"501", 501u},        {"+501", 501u},       {"0", 0u},           {"-0", 0u},
      {"-000", 0u},         {"4294967295", 4294967295u},                {"00042", 42u},
      {"-1", std::nullopt}, {"4294967296", std::nullopt},               {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},   {"+", std::nullopt},  {"-", std::nullopt}, {"1 ", std::nullopt},
      {" 1", std::nullopt}, {"12a", std::nullopt}, {"0x10", std::nullopt}, {"+-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseUserIdentifier(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OpenAsUser, SystemdRunArgumentsStartTheExecutableInTheUsersManager) {
  const std::string exe = "/Applications/Vossa.app/Contents/MacOS/Vossa";
  EXPECT_EQ(systemdRunArguments("/usr/bin/systemd-run", exe, false),
            (std::vector<std::string>{"/usr/bin/systemd-run", "--user", "--no-block", "--collect", "--", exe}));
  EXPECT_EQ(systemdRunArguments("/usr/bin/systemd-run", exe, true),
            (std::vector<std::string>{"/usr/bin/systemd-run", "--user", "--no-block", "--collect", "--", exe,
                                      "-vossaRelaunchedAfterQuit", "YES"}));
  // The --setenv options must stand before "--"; whatever follows it belongs to the started
  // program. An entry with a space stays one argument, as no shell splits the list.
  EXPECT_EQ(systemdRunArguments("/usr/bin/systemd-run", exe, true, {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland 0"}),
            (std::vector<std::string>{"/usr/bin/systemd-run", "--user", "--no-block", "--collect",
                                      "--setenv=DISPLAY=:0", "--setenv=WAYLAND_DISPLAY=wayland 0", "--", exe,
                                      "-vossaRelaunchedAfterQuit", "YES"}));
}

TEST(OpenAsUser, EnvironmentHoldsTheBaseEntriesAndOnlyCheckedSessionEntries) {
  SessionEnvironment session{":0", "/run/user/1000/gdm/Xauthority", "/run/user/1000"};
  const std::vector<std::string> base{"HOME=/home/ann", "USER=ann", "LOGNAME=ann", "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
  auto direct = base;
  direct.insert(direct.end(), {"DISPLAY=:0", "XAUTHORITY=/run/user/1000/gdm/Xauthority", "XDG_RUNTIME_DIR=/run/user/1000"});
  // With true, all three session entries follow the base ones; with false, only XDG_RUNTIME_DIR
  // does. An empty session adds nothing.
  EXPECT_EQ(launchEnvironment("/home/ann", "ann", session, true), direct);
  auto viaManager = base;
  viaManager.push_back("XDG_RUNTIME_DIR=/run/user/1000");
  EXPECT_EQ(launchEnvironment("/home/ann", "ann", session, false), viaManager);
  EXPECT_EQ(launchEnvironment("/home/ann", "ann", {}, true), base);

  // Accepted is a colon, digits and at most one dot followed by digits, with no host in front.
  for (const char* good : {":0", ":1", ":10.2"}) EXPECT_TRUE(isLocalDisplay(good)) << good;
  for (const char* bad : {"", "0", ":", ":a", "host:0", ":0.", ":.0", ":0 ", "unix:0", ":0.1.2", ":0;x"})
    EXPECT_FALSE(isLocalDisplay(bad)) << bad;
}

// The mode runs in a process of its own (the driver program), as the helper runs it.
}  // namespace vossa::helper
