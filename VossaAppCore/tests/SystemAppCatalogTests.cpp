// The live catalogue over a fixture computer: where it looks, what it leaves out, how it names and
// orders, and what it remembers.

#include "CatalogFixture.h"

#include <DomainModel/AppList.h>
#include <Platform/RunningApp.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::AppCategory;
using domain::AppID;
using domain::AppList;
using testing::CatalogFixture;
using Fixture = CatalogFixture;

// The order of the list is kept, so comparing the result checks the sorting as well as the
// contents.
std::vector<std::string> namesOf(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> out;
  for (const auto& a : apps) out.push_back(a.name);
  return out;
}

// Identifiers are compared as AppID, so letter case does not matter: "com.example.editor" finds
// com.example.Editor. The result points into `apps`, so that vector must outlive it, and it is
// nullptr when no identifier matches.
const InstalledApp* withID(const std::vector<InstalledApp>& apps, std::string_view id) {
  for (const auto& a : apps) {
    if (a.id == AppID(id)) return &a;
  }
  return nullptr;
}

// Eight items are written and four survive. Editor Copy has Editor's identifier in capitals and
// counts as the same application, Deep lies two folders below its root, and the system's Notes and
// the Clock entry each lose to one found earlier.
TEST(SystemAppCatalog, ScanKeepsTheFirstOfEachIdentifierAndLooksOneFolderDeep) {
  Fixture f;
  f.bundle("/Applications/Editor.app", "com.example.Editor", "");
  f.bundle("/home/ada/Applications/Editor Copy.app", "COM.EXAMPLE.EDITOR", "");
  f.bundle("/System/Applications/Clock.app", "com.example.Clock", "");
  f.bundle("/Applications/Utilities/Terminal.app", "com.example.Terminal", "");
  f.bundle("/Applications/A/B/Deep.app", "com.example.Deep", "");
  f.entry(Fixture::userEntries, "org.example.Notes.desktop", "User Notes");
  f.entry(Fixture::systemEntries, "org.example.Notes.desktop", "System Notes");
  // A bundle and an entry of one identifier: the bundle comes first.
  f.entry(Fixture::systemEntries, "com.example.Clock.desktop", "Clock Entry");

  const auto apps = f.catalog().installedApps();
  EXPECT_EQ(namesOf(apps), (std::vector<std::string>{"Clock", "Editor", "Terminal", "User Notes"}));
  // The url tells which of two duplicates won, which a name alone might not.
  EXPECT_EQ(withID(apps, "com.example.editor")->url, f.path("/Applications/Editor.app"));
  EXPECT_EQ(withID(apps, "org.example.Notes")->url, f.path(std::string(Fixture::userEntries) + "/org.example.Notes.desktop"));
}

// Both Slack entries turn into the one identifier com.tinyspeck.slackmacgap, so the second is
// dropped as a duplicate and the list shows a single Slack.
TEST(SystemAppCatalog, EntriesGoByTheIdentifiersRunningApplicationsHave) {
  Fixture f;
  f.entry(Fixture::userEntries, "com.slack.Slack.desktop", "Slack");
  f.entry(Fixture::systemEntries, "slack.desktop", "Slack");
  // The subfolder becomes part of the identifier: "kde/org.example.Tool.desktop" loses its suffix
  // and its slash turns into a hyphen, which gives kde-org.example.Tool.
  f.entry(Fixture::systemEntries, "kde/org.example.Tool.desktop", "Tool");

  const auto apps = f.catalog().installedApps();
  EXPECT_EQ(namesOf(apps), (std::vector<std::string>{"Slack", "Tool"}));
  EXPECT_EQ(apps[0].id.bundleIdentifier(), "com.tinyspeck.slackmacgap");
  EXPECT_EQ(apps[1].id.bundleIdentifier(), "kde-org.example.Tool");

  // The ready-made list matches by the translated identifier, so it covers Slack although neither
  // file name contains that identifier. Tool stays outside it.
  const auto chat = AppList::makeReadyMade(domain::ReadyMadeListID::chat, "Chat", Date(0), UUID());
  const auto covered = f.catalog().installed(chat);
  ASSERT_EQ(covered.size(), 1u);
  EXPECT_EQ(covered[0].ref(), (domain::AppRef{AppID("com.tinyspeck.slackmacgap"), "Slack"}));
}

// Numbers sort by value, so 9 comes before 10, and letter case is ignored, so "apple" stands
// before "Banana". ".app" goes wherever it occurs: "My.app Tool.app" becomes "My Tool".
TEST(SystemAppCatalog, NamesLoseEveryAppTextAndSortAsPeopleRead) {
  Fixture f;
  f.bundle("/Applications/App 10.app", "com.example.ten", "");
  f.bundle("/Applications/App 9.app", "com.example.nine", "");
  f.bundle("/Applications/My.app Tool.app", "com.example.tool", "");
  f.bundle("/Applications/apple.app", "com.example.apple", "");
  f.entry(Fixture::systemEntries, "banana.desktop", "Banana.app");
  // The name for en_GB is preferred to the plain Name, so the expected text is "Dictionary (UK)".
  f.entry(Fixture::systemEntries, "de.desktop", "Dictionary", "Name[en_GB]=Dictionary (UK)\n");

  EXPECT_EQ(namesOf(f.catalog().installedApps()),
            (std::vector<std::string>{"App 9", "App 10", "apple", "Banana", "Dictionary (UK)", "My Tool"}));
}

// An entry may belong to several categories at once. Board names both Game and BoardGame and is
// covered by either list, Game is covered by the first only, and Office by neither.
TEST(SystemAppCatalog, CategoriesOfEntriesComeFromTheCategoriesTable) {
  Fixture f;
  f.entry(Fixture::systemEntries, "board.desktop", "Board", "Categories=Game;BoardGame;\n");
  f.entry(Fixture::systemEntries, "game.desktop", "Game", "Categories=Game;\n");
  f.entry(Fixture::systemEntries, "office.desktop", "Office", "Categories=Office;\n");

  auto covered = [&](const char* category) {
    // Everything but the category is left empty, so an application can be covered through its
    // category alone.
    const AppList list(UUID(), "L", {}, std::nullopt, {}, {AppCategory(category)}, {}, Date(0));
    return namesOf(f.catalog().installed(list));
  };
  EXPECT_EQ(covered("public.app-category.games"), (std::vector<std::string>{"Board", "Game"}));
  EXPECT_EQ(covered("public.app-category.board-games"), (std::vector<std::string>{"Board"}));
}

TEST(SystemAppCatalog, LeavesOutWhatMenusWouldNotShowAndWhatCannotBeRead) {
  Fixture f;
  const std::string folder = Fixture::systemEntries;
  f.write("/usr/bin/present-tool", "#!/bin/sh\n");
  // The execute permission is what sets this file apart from not-executable below; TryExec needs a
  // file that can be run, not just one that exists.
  std::filesystem::permissions(f.path("/usr/bin/present-tool"), std::filesystem::perms::owner_all);
  f.write("/usr/bin/not-executable", "");

  struct Case {
    const char* file;
    std::string content;
    bool shown;
  };
  // The group and the Exec line are shared, so a case built on this head differs from a shown
  // entry only in the keys it adds.
  const std::string head = "[Desktop Entry]\nExec=true\n";
  // A bare TryExec name is looked up on the search path, an absolute one is used as it stands, and
  // a relative path with a slash is refused even though present-tool exists. The large entry is
  // complete apart from a Comment of 70 * 1024 = 71680 bytes, so its size is what keeps it out.
  const Case cases[] = {
      {"plain.desktop", head + "Type=Application\nName=Plain\n", true},
      {"tryexec-on-path.desktop", head + "Type=Application\nName=OnPath\nTryExec=present-tool\n", true},
      {"tryexec-absolute.desktop", head + "Type=Application\nName=Absolute\nTryExec=/usr/bin/present-tool\n", true},
      {"tryexec-missing.desktop", head + "Type=Application\nName=Missing\nTryExec=/usr/bin/absent\n", false},
      {"tryexec-not-executable.desktop", head + "Type=Application\nName=NotExec\nTryExec=not-executable\n", false},
      {"tryexec-relative.desktop", head + "Type=Application\nName=Relative\nTryExec=bin/present-tool\n", false},
      {"link.desktop", head + "Type=Link\nName=Link\nURL=https://example.com\n", false},
      {"hidden.desktop", head + "Type=Application\nName=Hidden\nHidden=true\n", false},
      {"nodisplay.desktop", head + "Type=Application\nName=NoDisplay\nNoDisplay=true\n", false},
      {"noname.desktop", head + "Type=Application\n", false},
      {"emptyname.desktop", head + "Type=Application\nName=\n", false},
      {"nogroup.desktop", "[Other Group]\nType=Application\nName=NoGroup\n", false},
      {"badutf8.desktop", head + "Type=Application\nName=Bad\xff\n", false},
      {"large.desktop", head + "Type=Application\nName=Large\nComment=" + std::string(70 * 1024, 'x') + "\n", false},
  };
  for (const auto& c : cases) f.write(folder + "/" + c.file, c.content);
  // A folder that links back to its parent ends the walk rather than looping.
  std::filesystem::create_directory_symlink(f.path(folder), f.path(folder + "/loop"));

  const auto apps = f.catalog().installedApps();
  for (const auto& c : cases) {
    // The last 8 characters are ".desktop", so "plain.desktop" with its 13 characters leaves the
    // identifier "plain".
    const std::string id = std::string(c.file).substr(0, std::string(c.file).size() - 8);
    EXPECT_EQ(withID(apps, id) != nullptr, c.shown) << c.file;
  }
  // An entry that menus hide is still installed when asked for by name.
  EXPECT_TRUE(f.catalog().isInstalled(AppID("nodisplay")));
  // A missing TryExec program, unlike NoDisplay, makes the entry count as not installed even when
  // it is asked for directly.
  EXPECT_FALSE(f.catalog().isInstalled(AppID("tryexec-missing")));
}

// Each bad case must drop only its own bundle: the scan goes on past malformed JSON, a wrong
// top-level type and a wrong value type, and still finds Good.
TEST(SystemAppCatalog, LeavesOutBundlesWithoutAnIdentifier) {
  Fixture f;
  struct Case {
    const char* bundle;
    const char* info;  // nullptr: no Info.json
    bool shown;
  };
  const Case cases[] = {
      {"Good", R"({"CFBundleIdentifier": "com.example.good"})", true},
      {"Missing", nullptr, false},
      {"Malformed", R"({"CFBundleIdentifier": )", false},
      {"NotObject", R"(["com.example.notobject"])", false},
      {"NoIdentifier", R"({"CFBundleName": "NoIdentifier"})", false},
      {"EmptyIdentifier", R"({"CFBundleIdentifier": ""})", false},
      {"NumberIdentifier", R"({"CFBundleIdentifier": 42})", false},
  };
  for (const auto& c : cases) {
    const std::string at = std::string("/Applications/") + c.bundle + ".app";
    if (c.info) {
      f.bundle(at, c.info);
    } else {
      // The folder and its Contents are made all the same, so this case tests a missing Info.json
      // and not a missing bundle.
      std::filesystem::create_directories(f.path(at + "/Contents"));
    }
  }
  // This is a plain file with a bundle's name. Its valid JSON does not help, because a bundle has
  // to be a folder.
  f.write("/Applications/File.app", R"({"CFBundleIdentifier": "com.example.file"})");
  // A category of the wrong type costs the bundle only its category, whereas an identifier of the
  // wrong type costs it its place in the list.
  f.bundle("/Applications/Odd Category.app", R"({"CFBundleIdentifier": "com.example.odd", "LSApplicationCategoryType": 7})");
  // A link to the folder itself is listed once more, one level deep, and ends there.
  std::filesystem::create_directory_symlink(f.path("/Applications"), f.path("/Applications/Again"));

  const auto apps = f.catalog().installedApps();
  // Good is listed once although the Again link leads to it a second time, because the second find
  // has the same identifier.
  EXPECT_EQ(namesOf(apps), (std::vector<std::string>{"Good", "Odd Category"}));
  EXPECT_FALSE(apps[1].category);
}

// A root or subfolder that cannot be listed is passed over without ending the scan, so Mine and
// Open still turn up from the other places.
TEST(SystemAppCatalog, SkipsFoldersItCannotList) {
  Fixture f;
  f.bundle("/home/ada/Applications/Mine.app", "com.example.mine", "");
  f.entry(Fixture::systemEntries, "open.desktop", "Open");
  // A root that is a file, and folders that lead nowhere.
  f.write("/System/Applications", "");
  std::filesystem::create_directory_symlink(f.path("/missing"), f.path("/Applications/Dangling"));
  std::filesystem::create_directory_symlink(f.path("/missing"), f.path(std::string(Fixture::userEntries) + "/gone"));
  // Both folders are filled before their permissions are removed, since mode 0 would keep the
  // fixture itself from writing into them.
  if (::geteuid() != 0) {
    // Folders without permission (root reads them all the same).
    f.bundle("/Applications/Locked/Inside.app", "com.example.inside", "");
    f.entry(Fixture::userEntries, "locked/secret.desktop", "Secret");
    ::chmod(f.path("/Applications/Locked").c_str(), 0);
    ::chmod(f.path(std::string(Fixture::userEntries) + "/locked").c_str(), 0);
  }

  // The expected names are the same for root, because the locked folders are then never made.
  EXPECT_EQ(namesOf(f.catalog().installedApps()), (std::vector<std::string>{"Mine", "Open"}));
}

// Three things are remembered: applications found, identifiers not found, and the whole scan. The
// workspace's question count and the count of opened files show whether an answer came from
// memory.
TEST(SystemAppCatalog, RemembersAnswersUntilAnApplicationLaunches) {
  Fixture f;
  f.entry(Fixture::systemEntries, "org.gnome.Nautilus.desktop", "Files");
  auto& catalog = f.catalog();

  ASSERT_TRUE(catalog.app(AppID("org.gnome.Nautilus")));
  EXPECT_FALSE(catalog.app(AppID("org.example.Absent")));
  // The hit and the miss cost one question each. Asking again in other letter case below adds
  // none, so misses are kept too and the memory ignores case.
  EXPECT_EQ(f.workspace.questions, 2);
  EXPECT_EQ(catalog.app(AppID("ORG.GNOME.NAUTILUS"))->name, "Files");
  EXPECT_FALSE(catalog.app(AppID("org.example.absent")));
  EXPECT_EQ(f.workspace.questions, 2);

  EXPECT_EQ(catalog.installedApps().size(), 1u);
  // The entry now exists on disk, but the catalogue goes on giving its old answers until something
  // makes it forget.
  f.entry(Fixture::systemEntries, "org.example.Absent.desktop", "Arrived");
  // The counter is made after the entry is written, so the fixture's own file access cannot
  // disturb the expected zero.
  testing::OpenCounter opens(f.root());
  EXPECT_EQ(catalog.installedApps().size(), 1u);
  EXPECT_TRUE(catalog.app(AppID("org.gnome.Nautilus")));
  EXPECT_FALSE(catalog.app(AppID("org.example.Absent")));
  EXPECT_EQ(opens.opened(), 0);

  // The launch of an unrelated application is enough: the scan and the single answers are all
  // dropped, not just those for the identifier that launched.
  f.workspace.didLaunch.emit(platform::RunningApp{.pid = 7, .bundleIdentifier = "org.example.Other"});
  EXPECT_EQ(catalog.installedApps().size(), 2u);
  EXPECT_GT(opens.opened(), 0);
  EXPECT_EQ(catalog.app(AppID("org.example.Absent"))->name, "Arrived");
  // Two questions from before plus one for Absent make three. The second full scan asked the
  // workspace nothing.
  EXPECT_EQ(f.workspace.questions, 3);

  f.entry(Fixture::systemEntries, "org.example.Later.desktop", "Later");
  // Forgetting by hand has the same effect as a launch, so Later joins the two applications
  // already listed.
  catalog.forget();
  EXPECT_EQ(catalog.installedApps().size(), 3u);
}

TEST(SystemAppCatalog, LookupFallsBackToBundlesAndAppAtRemembersNothing) {
  Fixture f;
  const auto own = f.bundle("/Applications/Vossa.app", "app.vossa.Vossa", "");
  // This folder is not among the places searched, so the entry can be reached only by its path.
  const auto entry = f.entry("/opt/elsewhere", "org.example.Dropped.desktop", "Dropped.app", "Categories=Game;\n");
  auto& catalog = f.catalog();

  // The workspace knows entries only; the bundle is found by its identifier all the same.
  auto found = catalog.app(AppID("APP.VOSSA.VOSSA"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, own);
  EXPECT_EQ(found->name, "Vossa");

  // Reading by path gives the same treatment as a scan: the identifier comes from the file name,
  // ".app" leaves the name, and Game becomes the games category.
  auto dropped = catalog.appAt(entry);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(*dropped, (InstalledApp{AppID("org.example.Dropped"), "Dropped", entry,
                                    AppCategory("public.app-category.games")}));
  // The lookup after appAt() must cost exactly one more question and still find nothing. Had
  // appAt() stored its result, the application would be found.
  const int before = f.workspace.questions;
  EXPECT_FALSE(catalog.app(AppID("org.example.Dropped")));
  EXPECT_EQ(f.workspace.questions, before + 1);
}

TEST(SystemAppCatalog, IconsAreFilesOrThemeNames) {
  Fixture f;
  const std::string image = f.write("/usr/share/pixmaps/tool.png", "png");
  f.entry(Fixture::systemEntries, "themed.desktop", "Themed", "Icon=org.example.Themed\n");
  f.entry(Fixture::systemEntries, "file.desktop", "File", "Icon=" + image + "\n");
  // An absolute path to a file that does not exist gives no icon; it is not retried as a theme
  // name.
  f.entry(Fixture::systemEntries, "gone.desktop", "Gone", "Icon=/usr/share/pixmaps/none.png\n");
  // A relative path is neither an absolute file nor a theme name, so it gives no icon.
  f.entry(Fixture::systemEntries, "relative.desktop", "Relative", "Icon=../pixmaps/tool.png\n");
  f.entry(Fixture::systemEntries, "none.desktop", "None");
  // The icon name has no extension here, yet it resolves to AppIcon.png in the bundle's Resources
  // folder.
  f.bundle("/Applications/Pictured.app", R"({"CFBundleIdentifier": "com.example.pictured", "CFBundleIconFile": "AppIcon"})");
  const std::string bundleImage = f.write("/Applications/Pictured.app/Contents/Resources/AppIcon.png", "png");
  // From Contents/Resources, three steps up lead to /Applications, and the rest names the image
  // written above. The file exists, so the missing icon is due to the path leaving its own bundle.
  f.bundle("/Applications/Escaping.app", R"({"CFBundleIdentifier": "com.example.escaping", "CFBundleIconFile": "../../../Pictured.app/Contents/Resources/AppIcon.png"})");
  auto& catalog = f.catalog();

  struct Case {
    const char* id;
    std::optional<AppIcon> icon;
  };
  const Case cases[] = {
      {"themed", AppIcon{AppIcon::Kind::themeName, "org.example.Themed"}},
      {"file", AppIcon{AppIcon::Kind::file, image}},
      {"gone", std::nullopt},
      {"relative", std::nullopt},
      {"none", std::nullopt},
      {"com.example.pictured", AppIcon{AppIcon::Kind::file, bundleImage}},
      {"com.example.escaping", std::nullopt},
      {"com.example.uninstalled", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog.icon(AppID(c.id)), c.icon) << c.id;
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
