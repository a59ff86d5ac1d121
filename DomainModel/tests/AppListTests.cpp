/*
 * Tests a list of applications, categories and websites as a value: how it drops repeats, answers
 * queries, is copied, is reset, is compared and is read from JSON. Two builders supply a small
 * fixed list with one repeated application, and the tests edit copies of it and compare the result
 * with a fresh build. This works because the builders use the same id and creation date each time,
 * so two separate builds are equal. Lists filled from the ready-made catalog serve where defaults
 * matter, and a decoding helper serves the JSON test.
 */
#include <DomainModel/AppList.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

// Dereferenced without a check, so this text has to stay a parseable UUID. It is written in
// capitals because the JSON test expects that spelling back.
const UUID appListID = *UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");

// Id, name, look and date are fixed, so lists from two calls differ only in the arguments. The
// list has no ready-made id.
AppList makeList(std::vector<AppRef> apps, std::set<AppCategory> categories = {},
                 std::vector<std::string> websites = {}) {
  return AppList(appListID, "Focus", Look{IdentityColor::sky, IdentitySymbol::book}, std::nullopt, std::move(apps),
                 std::move(categories), std::move(websites), Date(789264000));
}

// Three references go in but two are held: "Messages" and "Texts" have ids that differ only in
// letter case, and the first one stays. The tests below count on two applications, one category
// and two websites.
AppList messagesList() {
  return makeList({AppRef{AppID("com.apple.MobileSMS"), "Messages"}, AppRef{AppID("com.apple.mobilesms"), "Texts"},
                   AppRef{AppID("com.apple.news"), "News"}},
                  {AppCategory("public.app-category.games")}, {"example.com", "reddit.com"});
}

// The date strategy must match the one used for encoding, or createdAt would be read on another
// scale.
Expected<AppList, json::Error> readList(const std::string& text) {
  return json::decode<AppList>(text, DateStrategy::secondsSince2001);
}


TEST(AppList, KeepsTheFirstApplicationOfEachKey) {
  AppList list = messagesList();
  ASSERT_EQ(list.appCount(), 2u);
  EXPECT_EQ(list.apps()[0].id.bundleIdentifier(), "com.apple.MobileSMS");
  EXPECT_EQ(list.apps()[0].name, "Messages");
  EXPECT_EQ(list.apps()[1].id.bundleIdentifier(), "com.apple.news");

  // A third spelling of a held id: add finds it by key, so neither the name, the spelling nor the
  // position changes.
  list.add(AppRef{AppID("COM.APPLE.MOBILESMS"), "Chat"});
  EXPECT_EQ(list.apps(), messagesList().apps());  // held one keeps its name and place
  list.add(AppRef{AppID("com.example.new"), "New"});
  ASSERT_EQ(list.appCount(), 3u);
  EXPECT_EQ(list.apps().back().name, "New");

  // The entry was stored as "com.apple.MobileSMS" and is removed by its lower-case spelling; the
  // later entries move up, giving News, New.
  list.remove(AppID("com.apple.mobilesms"));
  ASSERT_EQ(list.appCount(), 2u);
  EXPECT_EQ(list.apps()[0].name, "News");
  EXPECT_EQ(list.apps()[1].name, "New");
  AppList before = list;
  list.remove(AppID("com.example.absent"));
  EXPECT_EQ(list, before);
}

TEST(AppList, Queries) {
  AppList list = messagesList();
  EXPECT_TRUE(list.contains(AppID("COM.APPLE.NEWS")));
  EXPECT_FALSE(list.contains(AppID("com.example.chess")));  // only a category would cover it
  EXPECT_EQ(list.categoryCount(), 1u);
  EXPECT_EQ(list.siteCount(), 2u);
  EXPECT_FALSE(list.isReadyMade());

  // The selection carries ids without names, so it compares as a set of keys and list order no
  // longer matters.
  AppSelection s = list.selection();
  EXPECT_EQ(s.apps, (std::set<AppID>{AppID("com.apple.mobilesms"), AppID("com.apple.news")}));
  EXPECT_EQ(s.categories, list.categories);

  // The argument is the set of installed ids. With none installed the whole list comes back, in
  // its own order; matching goes by key, so other capitals still count as installed.
  EXPECT_EQ(list.notInstalled({}), list.apps());
  EXPECT_TRUE(list.notInstalled({AppID("COM.APPLE.MOBILESMS"), AppID("Com.Apple.News")}).empty());
  auto missing = list.notInstalled({AppID("com.apple.news")});
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].name, "Messages");

  EXPECT_TRUE(makeList({}).isEmpty());
  // A category or a website alone is enough to make a list non-empty, even with an application
  // count of 0.
  EXPECT_FALSE(makeList({}, {AppCategory("x")}).isEmpty());
  EXPECT_FALSE(makeList({}, {}, {"example.com"}).isEmpty());
  EXPECT_EQ(AppList::maximumCount, 20);
}

TEST(AppList, CopiesAndSharedAppsStayAsTheyWereWhenAListChanges) {
  AppList list = messagesList();
  const AppList copy = list;
  // Taken before the edits on purpose: add and remove must leave this array as it was for whoever
  // still holds it, so they cannot change it in place while it is shared.
  const auto held = list.sharedApps();
  list.add(AppRef{AppID("com.example.Chat"), "Chat"});
  list.remove(AppID("com.apple.news"));
  // Two held, one added, one removed: still two, so the inequality below comes from the contents
  // and not the count.
  EXPECT_EQ(list.appCount(), 2u);
  EXPECT_TRUE(list.contains(AppID("com.example.chat")));
  EXPECT_EQ(copy, messagesList());
  EXPECT_EQ(*held, messagesList().apps());
  EXPECT_NE(list, copy);

  AppList taken = std::move(list);
  EXPECT_EQ(taken.appCount(), 2u);
  // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from list reads as holding no apps.
  EXPECT_EQ(list.appCount(), 0u);
  // The pointer has to remain usable after the move, leading to an empty array rather than to
  // nothing.
  EXPECT_TRUE(list.sharedApps()->empty());
}

TEST(AppList, ResetsRestoreOnlyTheirPartOfAReadyMadeList) {
  AppList games = AppList::makeReadyMade(ReadyMadeListID::games, "Games", Date(5), appListID);
  EXPECT_EQ(games.readyMade, ReadyMadeListID::games);
  EXPECT_EQ(games.name, "Games");
  EXPECT_EQ(games.id, appListID);
  EXPECT_EQ(games.look, ReadyMadeCatalog::list(ReadyMadeListID::games).look);

  // Applications, categories and websites are all moved away from their defaults, so a reset that
  // restores too much or too little shows up in the checks below.
  games.remove(AppID("com.valvesoftware.steam"));
  games.add(AppRef{AppID("com.example.x"), "X"});
  games.categories.clear();
  games.websites = {"example.com"};

  // Each reset starts from its own copy of the edited list. Resetting the applications brings the
  // categories back with them but leaves the edited website alone.
  AppList apps = games;
  apps.resetAppsToDefault();
  EXPECT_EQ(apps.apps(), ReadyMadeCatalog::list(ReadyMadeListID::games).apps);
  EXPECT_EQ(apps.categories, std::set<AppCategory>{AppCategory::games()});
  EXPECT_EQ(apps.websites, std::vector<std::string>{"example.com"});

  AppList sites = games;
  sites.resetWebsitesToDefault();
  EXPECT_EQ(sites.websites, ReadyMadeCatalog::list(ReadyMadeListID::games).websites);
  EXPECT_EQ(sites.apps(), games.apps());
  EXPECT_TRUE(sites.categories.empty());

  // A list without a ready-made id has no defaults to return to, so both resets leave it
  // unchanged.
  AppList mine = messagesList();
  AppList untouched = mine;
  mine.resetAppsToDefault();
  mine.resetWebsitesToDefault();
  EXPECT_EQ(mine, untouched);
}

TEST(AppList, LosesAndGainsItemsByMembershipOnly) {
  AppList base = messagesList();

  // The same items in another order, with other names, other capitals and a repeated website. None
  // of that, nor the list's own name or ready-made id, counts as a loss or a gain.
  AppList reordered = makeList({AppRef{AppID("com.apple.news"), "Renamed"}, AppRef{AppID("COM.APPLE.MOBILESMS"), "M"}},
                               {AppCategory("PUBLIC.APP-CATEGORY.GAMES")}, {"reddit.com", "example.com", "reddit.com"});
  reordered.name = "Other";
  reordered.readyMade = ReadyMadeListID::news;
  EXPECT_FALSE(base.losesItems(reordered));
  EXPECT_FALSE(base.gainsItems(reordered));

  // Each edit runs on a copy of the base list. A loss is an item of the base missing afterwards, a
  // gain is one the base did not have. Replacing example.com by example.org is both, and so is
  // changing its capitals, since websites compare by exact text, unlike application ids.
  struct Case {
    const char* what;
    std::function<void(AppList&)> edit;
    bool loses, gains;
  } cases[] = {
      {"remove an app", [](AppList& l) { l.remove(AppID("com.apple.news")); }, true, false},
      {"add an app", [](AppList& l) { l.add(AppRef{AppID("b.c"), "B"}); }, false, true},
      {"add a category", [](AppList& l) { l.categories.insert(AppCategory("public.app-category.news")); }, false, true},
      {"drop a category", [](AppList& l) { l.categories.clear(); }, true, false},
      {"replace a website", [](AppList& l) { l.websites[0] = "example.org"; }, true, true},
      {"change a website's case", [](AppList& l) { l.websites[0] = "Example.com"; }, true, true},
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps one edit from leaking into the next.
    AppList after = base;
    c.edit(after);
    EXPECT_EQ(base.losesItems(after), c.loses) << c.what;
    EXPECT_EQ(base.gainsItems(after), c.gains) << c.what;
  }
}

TEST(AppList, JSONRoundTripAndStrictReading) {
  AppList games = AppList::makeReadyMade(ReadyMadeListID::games, "Games", Date(789264000), appListID);
  auto text = json::encode(games, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text.has_value());
  auto parsed = nlohmann::json::parse(*text);
  EXPECT_EQ(parsed["readyMade"], "games");
  EXPECT_EQ(parsed["id"], "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
  EXPECT_EQ(parsed["createdAt"], 789264000);
  EXPECT_EQ(parsed["apps"][0], nlohmann::json::parse(R"({"id":"com.valvesoftware.steam","name":"Steam"})"));
  EXPECT_EQ(readList(*text).value(), games);

  auto mine = json::encode(messagesList(), DateStrategy::secondsSince2001);
  ASSERT_TRUE(mine.has_value());
  // Without a ready-made id the member is left out, not written as null, though reading accepts
  // null as well.
  EXPECT_FALSE(nlohmann::json::parse(*mine).contains("readyMade"));

  // Differs from what encoding writes but must still read: a lower-case UUID, a null readyMade, a
  // repeated application and an unknown member.
  const char* stored = R"({"id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "name": "Focus",
      "look": {"color": "sky", "symbol": "book"}, "readyMade": null,
      "apps": [{"id": "com.apple.MobileSMS", "name": "Messages"}, {"id": "com.apple.mobilesms", "name": "Texts"},
               {"id": "com.apple.news", "name": "News"}],
      "categories": ["public.app-category.games"], "websites": ["example.com", "reddit.com"],
      "createdAt": 789264000, "unknown": true})";
  auto read = readList(stored);
  ASSERT_TRUE(read.has_value()) << read.error().description();
  EXPECT_EQ(*read, messagesList());

  nlohmann::json good = nlohmann::json::parse(stored);
  // Removing any one of these must make reading fail. The readyMade member is not among them
  // because it is optional.
  for (const char* key : {"id", "name", "look", "apps", "categories", "websites", "createdAt"}) {
    nlohmann::json missing = good;
    missing.erase(key);
    EXPECT_FALSE(readList(missing.dump()).has_value()) << key;
  }
  // These are JSON texts, so "3" becomes a number while the others become strings. A present value
  // that names no ready-made list is an error, not treated as absent, and the error path tells
  // which member failed.
  for (const char* readyMade : {R"("Social")", R"("")", "3", R"("shopping")"}) {
    nlohmann::json bad = good;
    bad["readyMade"] = nlohmann::json::parse(readyMade);
    auto r = readList(bad.dump());
    ASSERT_FALSE(r.has_value()) << readyMade;
    EXPECT_EQ(r.error().path, "readyMade");
  }
}

}  // namespace VOSSA_FILE
}  // namespace
