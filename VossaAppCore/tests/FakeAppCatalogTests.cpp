/*
 * Checks an in-memory app catalog, first with its ready samples and then with four hand-made
 * entries. Both tests build a catalog from a list, then ask it for single apps and for sets of
 * them. The expected values pin the listing order, the matching by identifier and path, and the
 * fact that later edits to the list show in the answers.
 */
#include <DomainModel/AppList.h>
#include <VossaAppCore/FakeAppCatalog.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::AppID;

TEST(FakeAppCatalog, StandardSamplesAreTheDemonstrationApps) {
  const auto& apps = FakeAppCatalog::standard();
  std::vector<std::string> names;
  for (const auto& a : apps) {
    names.push_back(a.name);
    EXPECT_EQ(a.url, "/Applications/" + a.name + ".app");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Slack", "Discord", "WhatsApp", "Messages", "Notes", "Mail", "News", "TV",
                                             "Steam", "Chess", "Safari", "Google Chrome", "Firefox"}));

  FakeAppCatalog catalog(apps);
  EXPECT_EQ(catalog.app(AppID("com.apple.chess"))->category, domain::AppCategory("public.app-category.board-games"));
  EXPECT_EQ(catalog.app(AppID("com.valvesoftware.steam"))->category, domain::AppCategory::games());
  EXPECT_FALSE(catalog.icon(AppID("com.apple.Safari")));
  // Other vendors' samples carry the identifiers the ready-made lists hold.
  const auto chat = domain::AppList::makeReadyMade(domain::ReadyMadeListID::chat, "Chat", Date(0), UUID());
  EXPECT_EQ(catalog.installed(chat).size(), 4u);  // Slack, Discord, WhatsApp, Messages
}

TEST(FakeAppCatalog, SortsByCodePointsAndTakesTheFirstOfAKey) {
  FakeAppCatalog catalog({
      {AppID("a.nine"), "App 9", std::nullopt, std::nullopt},
      {AppID("a.ten"), "App 10", "/x/Ten.app", std::nullopt},
      {AppID("a.lower"), "apple", std::nullopt, std::nullopt},
      {AppID("A.TEN"), "Second Ten", "/x/Ten.app", std::nullopt},
  });
  std::vector<std::string> names;
  for (const auto& a : catalog.installedApps()) names.push_back(a.name);
  // Code points put "App 10" before "App 9" because '1' (49) is below '9' (57), and "apple" last
  // because 'a' (97) follows the capitals. Entries sharing a path are both listed.
  EXPECT_EQ(names, (std::vector<std::string>{"App 10", "App 9", "Second Ten", "apple"}));
  EXPECT_EQ(catalog.app(AppID("a.ten"))->name, "App 10");
  EXPECT_EQ(catalog.appAt("/x/Ten.app")->name, "App 10");

  // Dropping the last two of four entries after construction must leave two, so the listing has to
  // follow the current list.
  catalog.apps.pop_back();
  catalog.apps.pop_back();
  EXPECT_EQ(catalog.installedApps().size(), 2u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
