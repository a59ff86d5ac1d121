/*
 * Checks how installed applications are found and how a running one gets its identifier, name and
 * category. The fixture writes a small set of desktop entries into a user, a system and a Flatpak
 * folder, and its tests build an ApplicationDirectory over them to check precedence, link
 * handling, lookup through the aliases and the order of evidence in nameApplication. The two table
 * tests at the end need no files: besides sample lookups they walk all category and alias rows and
 * check rules the tables must keep, so a badly placed new row fails here.
 */
#include <Foundation/Text.h>
#include <Platform/AppAliases.h>
#include <Platform/AppCategories.h>
#include <Platform/AppNaming.h>
#include <Platform/ApplicationDirectory.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EntryFolders.h"

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

using testing::EntryFolders;
using testing::ScopedEnvironment;

// extra is appended straight after the Exec line, so it must consist of whole lines, each ending
// in a newline, as "Name[de]=Fu\n" does.
std::string app(std::string_view name, std::string_view extra = "") {
  return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=true\n" + std::string(extra);
}

// A user folder and two system folders, as $XDG_DATA_HOME and $XDG_DATA_DIRS would give them.
class InstalledApps : public ::testing::Test {
 protected:
  // Must stay the first member: the three paths below are initialised from it, and members are
  // initialised in the order they are declared.
  EntryFolders folders;
  std::string home = folders.path("home/applications");
  std::string system = folders.path("usr/share/applications");
  std::string flatpak = folders.path("flatpak/exports/share/applications");

  void SetUp() override {
    folders.write("home/applications/editor.desktop", app("Home Editor"));
    // The same file name in both folders gives both files the id editor.desktop, so just one of
    // them can be listed; the tests expect the user's.
    folders.write("usr/share/applications/editor.desktop", app("System Editor"));
    folders.write("usr/share/applications/kde/foo.desktop", app("Foo", "Name[de]=Fu\n"));
    folders.write("usr/share/applications/chromium.desktop",
                  app("Chromium", "Categories=Network;WebBrowser;\nStartupWMClass=chromium-browser\n"));
    folders.write("usr/share/applications/gedit.desktop",
                  app("Text Editor", "Categories=GNOME;GTK;Utility;TextEditor;\n"));
    folders.write("usr/share/applications/org.gnome.Chess.desktop",
                  app("Chess", "Name[de]=Schach\nCategories=GNOME;GTK;Game;BoardGame;\n"));
    folders.write("usr/share/applications/telegramdesktop.desktop",
                  app("Telegram Desktop", "StartupWMClass=TelegramDesktop\nCategories=Chat;Network;\n"));
    folders.write("usr/share/applications/org.kde.dolphin.desktop", app("Dolphin", "Categories=Qt;KDE;System;\n"));
    // The user hides a system entry, and one of the user's own entries is broken.
    folders.write("home/applications/hidden.desktop", app("Hidden", "Hidden=true\n"));
    folders.write("usr/share/applications/hidden.desktop", app("Shown"));
    // The byte E9 followed by a newline isn't valid UTF-8. Unlike Hidden=true, which also removes
    // the system entry of that name, a file that can't be read lets the system's Mended through.
    folders.write("home/applications/broken.desktop", "[Desktop Entry]\nName=Caf\xE9\n");
    folders.write("usr/share/applications/broken.desktop", app("Mended"));
    folders.write("usr/share/applications/link.desktop",
                  "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    // The content is that of a valid entry, so the .txt ending alone must keep it out.
    folders.write("usr/share/applications/readme.txt", app("Not an entry"));
    folders.write("flatpak/exports/share/applications/com.discordapp.Discord.desktop", app("Discord"));
    folders.write("flatpak/exports/share/applications/com.valvesoftware.Steam.desktop",
                  app("Steam", "Categories=Game;\n"));
  }

  ApplicationDirectory directory(const std::string& locale = "en_GB") const {
    return ApplicationDirectory({home, system, flatpak}, locale);
  }
};

TEST(ApplicationFolders, FollowTheXDGVariablesIgnoringRelativeFolders) {
  {
    ScopedEnvironment dataHome("XDG_DATA_HOME", "/home/u/.data");
    // Two of the four parts survive. The trailing slash of /usr/share/ must not be doubled, while
    // the relative folder and the empty part between the two colons are dropped.
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", "/usr/share/:relative/share::/var/lib/flatpak/exports/share");
    EXPECT_EQ(applicationFolders(), (std::vector<std::string>{"/home/u/.data/applications", "/usr/share/applications",
                                                              "/var/lib/flatpak/exports/share/applications"}));
  }
  ScopedEnvironment home("HOME", "/home/u");
  ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
  // An empty list counts like an unset one and gives the two default system folders.
  ScopedEnvironment dataDirs("XDG_DATA_DIRS", "");
  EXPECT_EQ(applicationFolders(),
            (std::vector<std::string>{"/home/u/.local/share/applications", "/usr/local/share/applications",
                                      "/usr/share/applications"}));
}

TEST_F(InstalledApps, TheEarlierFolderWinsAndSubfoldersJoinTheIdWithDashes) {
  // The locale de_DE.UTF-8 has to find the plain [de] names, which turns Foo into Fu and Chess
  // into Schach; entries without a translation keep their Name.
  const auto dir = directory("de_DE.UTF-8");
  std::map<std::string, std::string> names;  // entry id -> name
  for (const auto& a : dir.applications()) names[a.entryID] = a.name;
  EXPECT_EQ(names, (std::map<std::string, std::string>{
                       {"editor.desktop", "Home Editor"},
                       {"broken.desktop", "Mended"},  // the user's file is unreadable, so the system's serves
                       {"kde-foo.desktop", "Fu"},
                       {"chromium.desktop", "Chromium"},
                       {"gedit.desktop", "Text Editor"},
                       {"org.gnome.Chess.desktop", "Schach"},
                       {"telegramdesktop.desktop", "Telegram Desktop"},
                       {"org.kde.dolphin.desktop", "Dolphin"},
                       {"com.discordapp.Discord.desktop", "Discord"},
                       {"com.valvesoftware.Steam.desktop", "Steam"},
                   }));  // hidden.desktop is removed by the user; link.desktop is no application
  EXPECT_EQ(dir.entry("editor")->path, home + "/editor.desktop");
  EXPECT_EQ(dir.entry("kde-foo.desktop")->path, system + "/kde/foo.desktop");
  EXPECT_EQ(dir.entry("hidden"), nullptr);
  // Folder order, then name order within a folder.
  EXPECT_EQ(dir.applications().front().entryID, "editor.desktop");
  EXPECT_EQ(dir.applications().back().entryID, "com.valvesoftware.Steam.desktop");
  EXPECT_EQ(dir.entryIDForPath(system + "/kde/foo.desktop"), "kde-foo.desktop");
  // A path outside the given folders has no relative part to join with dashes, so its file name
  // alone becomes the id.
  EXPECT_EQ(dir.entryIDForPath("/elsewhere/x/bar.desktop"), "bar.desktop");
}

TEST_F(InstalledApps, AWalkEndsAtLinkLoopsAndPassesOverFoldersItCannotOpen) {
  // The target is relative to the kde folder, so loop leads back up to the system folder. A walk
  // that followed it would come upon kde/loop again and again.
  std::filesystem::create_directory_symlink("..", system + "/kde/loop");
  std::filesystem::create_directory_symlink(system, home + "/system-again");
  std::filesystem::create_symlink(system + "/missing.desktop", home + "/dangling.desktop");
  folders.write("usr/share/applications/locked/secret.desktop", app("Secret"));
  // Without permissions the folder can't be opened by an ordinary user; the walk must pass over it
  // and keep what it finds elsewhere.
  ASSERT_EQ(::chmod((system + "/locked").c_str(), 0), 0);
  folders.write("not-a-folder", "plain file");

  // The missing folder and the plain file come first, so giving up at either would leave home and
  // system unread and fail the checks below.
  const ApplicationDirectory dir({folders.path("missing"), folders.path("not-a-folder"), home, system}, "C");
  std::set<std::string> names;
  for (const auto& a : dir.applications()) names.insert(a.entryID);
  EXPECT_TRUE(names.contains("kde-foo.desktop"));
  EXPECT_TRUE(names.contains("chromium.desktop"));
  EXPECT_FALSE(names.contains("dangling.desktop"));
  // A link to another folder is walked, a link back up is not.
  EXPECT_TRUE(names.contains("system-again-chromium.desktop"));
  EXPECT_FALSE(names.contains("kde-loop-kde-foo.desktop"));
  EXPECT_FALSE(names.contains("system-again-kde-loop-kde-foo.desktop"));
  if (::geteuid() != 0) {  // root reads any folder
    EXPECT_FALSE(names.contains("locked-secret.desktop"));
  }
}

// An entry must be found by the application identifier as well as by its Linux id, whatever the
// case. An identifier with nothing installed, an entry the user hid and an empty name all give
// null.
TEST_F(InstalledApps, IdentifiersFindTheirEntriesThroughTheAliasTable) {
  const auto dir = directory();
  const struct {
    const char* identifier;
    std::string path;  // "" when not installed
  } cases[] = {
      {"org.chromium.Chromium", system + "/chromium.desktop"},
      {"ORG.CHROMIUM.CHROMIUM", system + "/chromium.desktop"},
      {"chromium", system + "/chromium.desktop"},
      {"com.hnc.Discord", flatpak + "/com.discordapp.Discord.desktop"},
      {"com.valvesoftware.steam", flatpak + "/com.valvesoftware.Steam.desktop"},  // Flatpak id, other case
      {"gedit", system + "/gedit.desktop"},
      {"com.google.Chrome", ""},
      {"hidden", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto* found = dir.installed(c.identifier);
    EXPECT_EQ(found ? found->path : "", c.path) << c.identifier;
  }
  // The id handed back follows the alias table, not the file name: chromium.desktop answers as
  // org.chromium.Chromium. Where no alias applies, the entry's own spelling wins over the
  // caller's, so steam comes back as Steam.
  EXPECT_EQ(dir.installed("org.chromium.Chromium")->id, "org.chromium.Chromium");
  EXPECT_EQ(dir.installed("com.hnc.Discord")->id, "com.hnc.Discord");
  EXPECT_EQ(dir.installed("com.valvesoftware.steam")->id, "com.valvesoftware.Steam");
}

// In the first case the class chromium finds chromium.desktop, the alias table turns that id into
// org.chromium.Chromium, and the entry supplies name, category and path. Some later cases set
// kinds of evidence that disagree, to fix which one wins: the Flatpak id over the GTK id, and the
// GTK id over the window class.
TEST_F(InstalledApps, ARunningApplicationIsNamedByTheFirstEvidenceThatHoldsAnId) {
  const auto dir = directory("de_DE");
  const std::string board = "public.app-category.board-games";
  const struct {
    const char* what;
    // The designated initialisers below have to name the fields in the order AppEvidence declares
    // them; C++ rejects another order.
    AppEvidence evidence;
    // Empty when the evidence holds no id at all, as with /usr/bin/, where nothing follows the
    // last slash. An id without an entry still gives a naming, with the id as its name and no
    // category or path.
    std::optional<AppNaming> naming;
  } cases[] = {
      {"window class to entry file name",
       {.windowClassInstance = "chromium",
        .windowClassName = "Chromium",
        .executablePath = "/usr/lib/chromium/chromium"},
       AppNaming{"org.chromium.Chromium", "Chromium", "public.app-category.productivity",
                 system + "/chromium.desktop"}},
      {"window class to StartupWMClass",
       {.windowClassInstance = "telegram-desktop",
        .windowClassName = "TelegramDesktop",
        .executablePath = "/usr/bin/telegram-desktop"},
       AppNaming{"org.telegram.desktop", "Telegram Desktop", "public.app-category.social-networking",
                 system + "/telegramdesktop.desktop"}},
      {"no entry: the executable, aliased",
       {.windowClassInstance = "signal-desktop",
        .windowClassName = "Signal",
        .executablePath = "/opt/Signal/signal-desktop"},
       AppNaming{"org.whispersystems.signal-desktop", "org.whispersystems.signal-desktop", std::nullopt, std::nullopt}},
      {"an id of no row stays as it is",
       {.windowClassInstance = "gedit", .windowClassName = "Gedit", .executablePath = "/usr/bin/gedit"},
       AppNaming{"gedit", "Text Editor", "public.app-category.utilities", system + "/gedit.desktop"}},
      {"GTK application id wins over the window class",
       {.gtkApplicationID = "org.gnome.Chess", .windowClassInstance = "chromium", .windowClassName = "Chromium"},
       AppNaming{"org.gnome.Chess", "Schach", board, system + "/org.gnome.Chess.desktop"}},
      {"Flatpak id wins over everything",
       {.flatpakAppID = "com.discordapp.Discord",
        .gtkApplicationID = "org.gnome.Chess",
        .windowClassInstance = "discord"},
       AppNaming{"com.hnc.Discord", "Discord", std::nullopt, flatpak + "/com.discordapp.Discord.desktop"}},
      {"Flatpak id equal but for case passes as it is",
       {.flatpakAppID = "com.valvesoftware.Steam"},
       AppNaming{"com.valvesoftware.Steam", "Steam", "public.app-category.games",
                 flatpak + "/com.valvesoftware.Steam.desktop"}},
      {"KDE desktop file",
       {.kdeDesktopFile = "org.kde.dolphin.desktop", .windowClassInstance = "dolphin"},
       AppNaming{"org.kde.dolphin", "Dolphin", "public.app-category.utilities", system + "/org.kde.dolphin.desktop"}},
      {"BAMF hint inside a data folder",
       {.bamfDesktopFileHint = system + "/kde/foo.desktop", .executablePath = "/usr/bin/foo"},
       AppNaming{"kde-foo", "Fu", std::nullopt, system + "/kde/foo.desktop"}},
      {"empty values count as absent",
       {.flatpakAppID = "", .gtkApplicationID = "", .windowClassInstance = "", .windowClassName = "gedit"},
       AppNaming{"gedit", "Text Editor", "public.app-category.utilities", system + "/gedit.desktop"}},
      {"neither entry nor class: the executable's base name",
       {.executablePath = "/usr/bin/xterm"},
       AppNaming{"xterm", "xterm", std::nullopt, std::nullopt}},
      {"a class without an entry falls to the executable",
       {.windowClassInstance = "xterm", .windowClassName = "XTerm", .executablePath = "/usr/bin/uxterm"},
       AppNaming{"uxterm", "uxterm", std::nullopt, std::nullopt}},
      {"nothing at all", {}, std::nullopt},
      {"an executable path ending in a slash", {.executablePath = "/usr/bin/"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(nameApplication(c.evidence, dir), c.naming) << c.what;
}

TEST(AppCategories, TheMostSpecificWordWins) {
  // The first two cases hold the same words in opposite order and expect the same category, so the
  // order within an entry must not count. GTK, KDE and Network together give no category.
  const struct {
    std::vector<std::string> words;
    std::optional<std::string> category;
  } cases[] = {
      {{"Game", "BoardGame"}, "public.app-category.board-games"},
      {{"BoardGame", "Game"}, "public.app-category.board-games"},
      {{"Game"}, "public.app-category.games"},
      {{"GTK", "Game", "LogicGame"}, "public.app-category.puzzle-games"},
      {{"Network", "WebBrowser"}, "public.app-category.productivity"},
      {{"Network", "GTK", "KDE"}, std::nullopt},
      {{"game", "boardgame"}, std::nullopt},  // the words are case-sensitive
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(appCategoryFor(c.words), c.category) << ::testing::PrintToString(c.words);

  // Every row names a real category, and every main category stands after every other word.
  const std::set<std::string_view> main = {"AudioVideo", "Audio",    "Video",   "Development", "Education",
                                           "Game",       "Graphics", "Network", "Office",      "Science",
                                           "Settings",   "System",   "Utility"};
  // Set by the first main category and never reset: from then on each further row must be a main
  // category too. With Game placed before BoardGame, the check would fail at BoardGame.
  bool mainSeen = false;
  for (const auto& row : categoryMappings()) {
    EXPECT_TRUE(row.category.starts_with("public.app-category.")) << row.freedesktop;
    if (main.contains(row.freedesktop)) {
      mainSeen = true;
    } else {
      EXPECT_FALSE(mainSeen) << row.freedesktop << " stands after a main category";
    }
  }
}

TEST(AppAliases, LinuxIdsMapToTheSystemsIdentifiersAndBack) {
  // Between them the cases cover matching without regard to case (Google-Chrome), an identifier
  // that maps to itself (org.mozilla.firefox) and an id without a row, which comes back unchanged
  // (gedit).
  const struct {
    const char* linuxID;
    const char* identifier;
  } cases[] = {
      {"chromium-browser", "org.chromium.Chromium"},
      {"Google-Chrome", "com.google.Chrome"},
      {"google-chrome-beta", "com.google.Chrome.beta"},
      {"com.microsoft.Edge", "com.microsoft.edgemac"},
      {"firefox-esr", "org.mozilla.firefox"},
      {"app.zen_browser.zen", "app.zen-browser.zen"},
      {"COM.SLACK.SLACK", "com.tinyspeck.slackmacgap"},
      {"org.signal.Signal", "org.whispersystems.signal-desktop"},
      {"org.mozilla.firefox", "org.mozilla.firefox"},
      {"gedit", "gedit"},
      {"com.valvesoftware.Steam", "com.valvesoftware.Steam"},
  };
  for (const auto& c : cases) EXPECT_EQ(appIdentifierForLinuxID(c.linuxID), c.identifier) << c.linuxID;
  // The order is part of the check: the Linux ids come first and the identifier itself last.
  EXPECT_EQ(linuxIDsForAppIdentifier("org.mozilla.firefox"),
            (std::vector<std::string>{"firefox", "firefox-esr", "org.mozilla.firefox"}));
  EXPECT_EQ(linuxIDsForAppIdentifier("gedit"), std::vector<std::string>{"gedit"});

  // No Linux id may stand for two identifiers, or for an identifier of another row.
  std::map<std::string, std::string> owner;
  // All identifiers go in before any Linux id, so the second loop also catches an id equal to the
  // identifier of a row further down. Keys are lowercased because lookup ignores case.
  for (const auto& row : appAliases()) owner.emplace(text::lowercased(row.identifier), row.identifier);
  for (const auto& row : appAliases()) {
    for (auto id : row.linuxIDs) {
      // emplace reports false when the key is already taken. If firefox-esr stood in two rows, the
      // second insertion would fail; a row that lists its own identifier as a Linux id fails too.
      EXPECT_TRUE(owner.emplace(text::lowercased(id), row.identifier).second) << id << " is listed twice";
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
