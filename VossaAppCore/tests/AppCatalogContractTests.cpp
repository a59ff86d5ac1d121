// What every catalogue answers alike, over the fake and over the live one reading bundles in a
// fixture folder.

#include "CatalogFixture.h"

#include <VossaAppCore/FakeAppCatalog.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::AppCategory;
using domain::AppID;
using domain::AppList;
using domain::AppRef;

// One application as a test describes it, independent of how a world installs it.
struct Sample {
  std::string id;
  std::string name;
  std::string category;  // "" for none
};

// A catalogue holding the samples, and where each one lies.
class World {
 public:
  virtual ~World() = default;
  virtual AppCatalog& catalog() = 0;
  // The same sample has a different address in each world, so tests must ask here and not spell
  // out a path.
  virtual std::string urlOf(const Sample& sample) const = 0;
};

// Fills the fake catalogue's list directly. The constructor calls urlOf(), which is sound because
// the class is final and the method reads nothing but the sample.
class FakeWorld final : public World {
 public:
  explicit FakeWorld(const std::vector<Sample>& samples) : fake_({}) {
    for (const auto& s : samples) {
      // An empty category text becomes no category at all, not a category with an empty name.
      fake_.apps.push_back(InstalledApp{AppID(s.id), s.name, urlOf(s),
                                        s.category.empty() ? std::nullopt : std::optional(AppCategory(s.category))});
    }
  }
  AppCatalog& catalog() override { return fake_; }
  std::string urlOf(const Sample& s) const override { return "/Applications/" + s.name + ".app"; }

 private:
  FakeAppCatalog fake_;
};

// Lays the samples out as bundles in the fixture's folder, so the live catalogue has to read
// identifier, name and category from there.
class SystemWorld final : public World {
 public:
  explicit SystemWorld(const std::vector<Sample>& samples) {
    for (const auto& s : samples) fixture_.bundle("/Applications/" + s.name + ".app", s.id, s.category);
  }
  AppCatalog& catalog() override { return fixture_.catalog(); }
  // The fixture turns the place used when the bundle was made into its real path, so both lines
  // must build the same text.
  std::string urlOf(const Sample& s) const override { return fixture_.path("/Applications/" + s.name + ".app"); }

 private:
  testing::CatalogFixture fixture_;
};

using MakeWorld = std::function<std::unique_ptr<World>(const std::vector<Sample>&)>;

// The parameter is a function that builds a world, so each TEST_P body runs once per catalogue and
// gets a fresh world from its own samples.
class AppCatalogContract : public ::testing::TestWithParam<MakeWorld> {
 protected:
  std::unique_ptr<World> world(const std::vector<Sample>& samples) { return GetParam()(samples); }
};

// Only the applications and categories vary between cases; the other list values are fixed
// fillers.
AppList listOf(std::vector<AppRef> apps, std::set<AppCategory> categories) {
  return AppList(UUID(), "List", {}, std::nullopt, std::move(apps), std::move(categories), {}, Date(0));
}

std::vector<std::string> idsOf(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> out;
  for (const auto& a : apps) out.push_back(a.id.bundleIdentifier());
  return out;
}

// Covers lookup by identifier and by address, for an installed application with a category, one
// without, and missing ones.
TEST_P(AppCatalogContract, LooksApplicationsUpByKeyAndByPlace) {
  const Sample chess{"com.example.Chess", "Chess", "public.app-category.board-games"};
  auto w = world({chess, {"com.example.Notes", "Notes", ""}});
  auto& catalog = w->catalog();

  // Identifiers match whatever their case, yet the result keeps the installed spelling, as the
  // next check on the raw text shows.
  auto found = catalog.app(AppID("COM.EXAMPLE.CHESS"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id.bundleIdentifier(), "com.example.Chess");
  EXPECT_EQ(found->name, "Chess");
  EXPECT_EQ(found->url, w->urlOf(chess));
  EXPECT_EQ(found->category, AppCategory("public.app-category.board-games"));
  // Equality of references also ignores the identifier's case, so the lower-case form matches
  // here.
  EXPECT_EQ(found->ref(), (AppRef{AppID("com.example.chess"), "Chess"}));
  EXPECT_FALSE(catalog.app(AppID("com.example.Notes"))->category);

  EXPECT_TRUE(catalog.isInstalled(AppID("com.example.notes")));
  EXPECT_FALSE(catalog.isInstalled(AppID("com.example.Missing")));
  EXPECT_FALSE(catalog.app(AppID("com.example.Missing")));

  // Both ways of looking up must give an equal application, including its name, address and
  // category.
  EXPECT_EQ(catalog.appAt(w->urlOf(chess)), found);
  // This sample was not given to world(); it serves just to form a well-shaped address where
  // nothing lies.
  EXPECT_FALSE(catalog.appAt(w->urlOf({"x", "Elsewhere", ""})));
}

// Fixes the order of the result: first the applications the list names, in list order, then those
// its categories cover, in name order, without repeats.
TEST_P(AppCatalogContract, InstalledInListTakesNamedAppsThenCoveredCategories) {
  auto w = world({
      {"com.example.Board", "Board", "public.app-category.board-games"},
      {"com.example.Arcade", "Arcade", "public.app-category.arcade-games"},
      {"com.example.Games", "Games", "public.app-category.games"},
      {"com.example.Chat", "Chat", "public.app-category.social-networking"},
      {"com.example.Plain", "Plain", ""},
  });
  auto& catalog = w->catalog();
  const AppCategory games("public.app-category.games");
  const AppCategory boardGames("public.app-category.board-games");

  struct Case {
    const char* what;
    std::vector<AppRef> apps;
    std::set<AppCategory> categories;
    std::vector<std::string> expected;
  };
  // In the last case Plain and Board come first because the list names them. The games category
  // then covers Arcade, Board and Games, but Board is already present, so just Arcade and Games
  // are added. The upper-case identifier shows that the duplicate is recognised regardless of
  // case.
  const Case cases[] = {
      {"named apps only, in list order, missing ones left out",
       {{AppID("com.example.Plain"), "P"}, {AppID("com.example.Gone"), "G"}, {AppID("com.example.chat"), "C"}},
       {},
       {"com.example.Plain", "com.example.Chat"}},
      {"games covers every -games subcategory, in name order",
       {},
       {games},
       {"com.example.Arcade", "com.example.Board", "com.example.Games"}},
      {"a subcategory does not cover games", {}, {boardGames}, {"com.example.Board"}},
      {"named and covered appears once, in the list's place",
       {{AppID("com.example.Plain"), "P"}, {AppID("COM.EXAMPLE.BOARD"), "B"}},
       {games},
       {"com.example.Plain", "com.example.Board", "com.example.Arcade", "com.example.Games"}},
  };
  // One world serves all the cases, so asking for one list must not change the answer for the
  // next.
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(catalog.installed(listOf(c.apps, c.categories))), c.expected) << c.what;
  }
  // The installed name, not the one the list stored.
  EXPECT_EQ(catalog.installed(listOf({{AppID("com.example.plain"), "Old name"}}, {}))[0].name, "Plain");
}

// Index 0 is the fake and index 1 the live catalogue; the name function relies on this order, so a
// third maker would need its own name there.
INSTANTIATE_TEST_SUITE_P(Catalogs, AppCatalogContract,
                         ::testing::Values(MakeWorld([](const std::vector<Sample>& s) -> std::unique_ptr<World> {
                                             return std::make_unique<FakeWorld>(s);
                                           }),
                                           MakeWorld([](const std::vector<Sample>& s) -> std::unique_ptr<World> {
                                             return std::make_unique<SystemWorld>(s);
                                           })),
                         [](const auto& info) { return info.index == 0 ? "Fake" : "System"; });

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
