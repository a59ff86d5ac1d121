#include <Platform/SettingsLink.h>

#include "PlatformTesting.h"

#include <Foundation/Logger.h>

#include <gtest/gtest.h>


using namespace vossa::platform;
using vossa::platform::testing::RecordingPrograms;
using vossa::platform::testing::ScopedEnv;
using Argv = std::vector<std::string>;

TEST(SystemSettingsPaneTests, RawValuesParseBackInOrderAndUnknownWordsGiveNone) {
  const std::vector<std::string> expected = {"accessibility", "automation", "loginItems",
                                             "notifications", "appearance", "display"};
  std::vector<std::string> raw;
  for (auto pane : allSystemSettingsPanes) {
    raw.emplace_back(rawValue(pane));
    EXPECT_EQ(systemSettingsPane(rawValue(pane)), pane);
  }
  EXPECT_EQ(raw, expected);
  // Words match exactly: a different case, an inner space or a trailing space is enough to give
  // none.
  for (const char* word : {"", "LoginItems", "login items", "privacy", "display "})
    EXPECT_EQ(systemSettingsPane(word), std::nullopt) << word;
}

TEST(SettingsLinkTests, EachTopicOpensTheDesktopsPanelOrTheOwnPane) {
  struct Row {
    SystemSettingsPane topic;
    // A target here has either a command line or the name of an own pane, with the other part left
    // empty. The columns are the expected targets when the desktop's program is available.
    SettingsTarget gnome, kde, other;
  };
  auto pane = [](const char* name) { return SettingsTarget{{}, name}; };
  auto run = [](Argv argv) { return SettingsTarget{std::move(argv), {}}; };
  const Row rows[] = {
      {SystemSettingsPane::accessibility, pane("blocking"), pane("blocking"), pane("blocking")},
      {SystemSettingsPane::automation, pane("browsers"), pane("browsers"), pane("browsers")},
      {SystemSettingsPane::loginItems, pane("general"), run({"systemsettings", "kcm_autostart"}), pane("general")},
      {SystemSettingsPane::notifications, run({"gnome-control-center", "notifications"}),
       run({"systemsettings", "kcm_notifications"}), pane("notifications")},
      {SystemSettingsPane::appearance, run({"gnome-control-center", "background"}),
       run({"systemsettings", "kcm_lookandfeel"}), pane("general")},
      {SystemSettingsPane::display, run({"gnome-control-center", "universal-access"}),
       run({"systemsettings", "kcm_access"}), pane("general")},
  };
  auto everything = [](std::string_view) { return true; };
  auto nothing = [](std::string_view) { return false; };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(rawValue(row.topic)));
    const SettingsLink& link = SettingsLink::forTopic(row.topic);
    EXPECT_EQ(link.target("GNOME", everything), row.gnome);
    // XDG_CURRENT_DESKTOP can be a colon-separated list, so GNOME counts as one of its parts. The
    // match is on a whole part: "GNOME-Flashback" below contains the word but is treated as
    // another desktop.
    EXPECT_EQ(link.target("ubuntu:GNOME", everything), row.gnome);
    EXPECT_EQ(link.target("KDE", everything), row.kde);
    for (const char* other : {"", "XFCE", "X-Cinnamon", "GNOME-Flashback"}) EXPECT_EQ(link.target(other, everything), row.other);
    // Without the panel's program the own pane opens.
    EXPECT_EQ(link.target("GNOME", nothing), pane(row.other.ownPane.c_str()));
    // The last column names an own pane in each row, so it doubles as the expected fallback. For
    // loginItems on KDE, for example, kcm_autostart gives way to "general".
    EXPECT_EQ(link.target("KDE", nothing), pane(row.other.ownPane.c_str()));
  }
}

TEST(SettingsOpenerTests, RunsThePanelProgramOrHandsTheOwnPaneToTheRouter) {
  // Just the KDE program is there at first, which forces the GNOME topics below onto their own
  // panes.
  RecordingPrograms standIns({"systemsettings"});
  std::vector<std::string> panes;
  SettingsOpener opener([&](const std::string& pane) { panes.push_back(pane); });

  {
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
    opener.open(SystemSettingsPane::loginItems);
    EXPECT_EQ(standIns.recorded("systemsettings"), (Argv{"systemsettings", "kcm_autostart"}));
    opener.open(SystemSettingsPane::automation);
  }
  {
    // GNOME has no login-items panel, and its settings program is not on PATH here.
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    opener.open(SystemSettingsPane::loginItems);
    opener.open(SystemSettingsPane::notifications);
  }
  {
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    opener.open(SystemSettingsPane::display);
  }
  // In order: automation on KDE, then loginItems and notifications on GNOME, then display without
  // a desktop. The KDE loginItems call is absent because its program ran.
  EXPECT_EQ(panes, (std::vector<std::string>{"browsers", "general", "notifications", "general"}));
  EXPECT_FALSE(standIns.ran("gnome-control-center"));

  // Added after the opener was made and used, so the opener has to look for the program at each
  // call and not remember that it was missing.
  standIns.add("gnome-control-center");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  opener.open(SystemSettingsPane::display);
  EXPECT_EQ(standIns.recorded("gnome-control-center"), (Argv{"gnome-control-center", "universal-access"}));
  // Still the four from before: when the panel's program starts, the callback is not called.
  EXPECT_EQ(panes.size(), 4u);
}

TEST(SettingsOpenerTests, APanelThatCannotStartIsLoggedOnceAndTheOwnPaneOpens) {
  RecordingPrograms standIns;
  // The program can be found but not started, since its interpreter doesn't exist. This takes a
  // later path than a program missing from PATH, where the own pane is chosen before any start is
  // tried.
  standIns.add("gnome-control-center", "#!/nonexistent/interpreter\n");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
  std::vector<std::string> panes;
  SettingsOpener opener([&](const std::string& pane) { panes.push_back(pane); });
  vossa::LogCapture capture;
  opener.open(SystemSettingsPane::notifications);
  opener.open(SystemSettingsPane::appearance);
  // Both topics fail on the same program. The fallback happens for each of them, while the message
  // below is logged once.
  EXPECT_EQ(panes, (std::vector<std::string>{"notifications", "general"}));
  auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 can match at the start alone, so this is a prefix check that leaves the
  // rest of the message open.
  EXPECT_EQ(messages[0].rfind("Settings panel didn't start: gnome-control-center", 0), 0u) << messages[0];
}
