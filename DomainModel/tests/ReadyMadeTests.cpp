/*
 * Pins down the built-in catalogue of ready-made lists: the text form and order of the ids, the
 * look and size of each entry, selected app identifiers, and which hosts the websites match.
 * ReadyMadeCatalog::all gives the shared entries, list picks one by id, and AppList::makeReadyMade
 * turns an entry into a list of its own. The expectations are exact counts and positions, so a
 * change to the catalogue's content or order has to be made here as well.
 */
#include <DomainModel/AppList.h>
#include <DomainModel/ReadyMade.h>
#include <DomainModel/Websites.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace vossa;
using namespace vossa::domain;

// The match is strict: a capital letter or a trailing space gives no value instead of the nearest
// case. The order of the cases is fixed too.
TEST(ReadyMadeListID, TextFormIsTheExactCaseName) {
  EXPECT_EQ(fromRawValue<ReadyMadeListID>("social"), ReadyMadeListID::social);
  EXPECT_EQ(fromRawValue<ReadyMadeListID>("games"), ReadyMadeListID::games);
  EXPECT_EQ(fromRawValue<ReadyMadeListID>("Social"), std::nullopt);
  EXPECT_EQ(fromRawValue<ReadyMadeListID>("social "), std::nullopt);
  auto cases = allCases<ReadyMadeListID>();
  EXPECT_EQ(std::vector<ReadyMadeListID>(cases.begin(), cases.end()),
            (std::vector<ReadyMadeListID>{ReadyMadeListID::social, ReadyMadeListID::chat, ReadyMadeListID::video,
                                          ReadyMadeListID::news, ReadyMadeListID::games}));
  // Looks up each case, so an id added to the enum without a matching catalogue entry shows up
  // here.
  for (auto id : cases) EXPECT_EQ(ReadyMadeCatalog::list(id).id, id);
}

TEST(ReadyMadeCatalog, EntriesHaveTheirLooksAndSizes) {
  struct EntryShape {
    ReadyMadeListID id;
    Look look;
    // Counts, not contents. Adding or removing one app or website in an entry means changing its
    // row.
    std::size_t apps, categories, websites;
  } expected[] = {
      {ReadyMadeListID::social, {IdentityColor::periwinkle, IdentitySymbol::social}, 8, 0, 9},
      {ReadyMadeListID::chat, {IdentityColor::teal, IdentitySymbol::chat}, 8, 0, 3},
      {ReadyMadeListID::video, {IdentityColor::mauve, IdentitySymbol::video}, 2, 0, 5},
      {ReadyMadeListID::news, {IdentityColor::sky, IdentitySymbol::news}, 1, 0, 6},
      {ReadyMadeListID::games, {IdentityColor::sage, IdentitySymbol::games}, 6, 1, 5},
  };
  const auto& all = ReadyMadeCatalog::all();
  // Must stop the test on a mismatch, because the loop below uses one index for both the catalogue
  // and the five expected rows.
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& entry = all[i];
    const auto& e = expected[i];
    SCOPED_TRACE(rawValue(e.id));
    EXPECT_EQ(entry.id, e.id);
    EXPECT_EQ(entry.look, e.look);
    EXPECT_EQ(entry.apps.size(), e.apps);
    EXPECT_EQ(entry.categories.size(), e.categories);
    EXPECT_EQ(entry.websites.size(), e.websites);
    // Websites are stored domains: each valid, unchanged by cleaning, and listed once.
    std::set<std::string> distinct;
    for (const auto& site : entry.websites) {
      EXPECT_TRUE(Websites::isValidDomain(site)) << site;
      // Cleaning a stored domain must give back the same text. An entry with a scheme or capitals
      // that cleaning would alter fails here.
      EXPECT_EQ(Websites::clean(site), site);
      // The second member of insert's result is false when the set already holds the site, which
      // is how a repeated domain is caught.
      EXPECT_TRUE(distinct.insert(site).second) << site;
    }
  }
  // The table above only says that the games entry has one category; this says which one.
  EXPECT_EQ(ReadyMadeCatalog::list(ReadyMadeListID::games).categories, std::set<AppCategory>{AppCategory::games()});
}

// Apps are picked by position, so moving one within its entry breaks these checks even if nothing
// is lost. Identifiers are compared as exact text, including one like "pinterest" that has no
// dotted form.
TEST(ReadyMadeCatalog, ApplicationsKeepTheirExactIdentifiersAndNames) {
  const auto& social = ReadyMadeCatalog::list(ReadyMadeListID::social);
  EXPECT_EQ(social.apps.front().name, "Instagram");
  EXPECT_EQ(social.apps.back().id.bundleIdentifier(), "pinterest");
  EXPECT_EQ(social.apps[2].id.bundleIdentifier(), "com.atebits.Tweetie2");

  // Two different Telegram clients under one name; a list made from the entry keeps both.
  const auto& chat = ReadyMadeCatalog::list(ReadyMadeListID::chat);
  EXPECT_EQ(chat.apps[4].name, "Telegram");
  EXPECT_EQ(chat.apps[5].name, "Telegram");
  EXPECT_NE(chat.apps[4].id, chat.apps[5].id);
  AppList made = AppList::makeReadyMade(ReadyMadeListID::chat, "Chat", Date(0), UUID());
  // Compares the full sequence. Removing duplicates by name, or sorting the apps on the way into
  // the list, would fail.
  EXPECT_EQ(made.apps(), chat.apps);

  const auto& games = ReadyMadeCatalog::list(ReadyMadeListID::games);
  // Identifier and name are checked separately, since neither can be derived from the other here.
  EXPECT_EQ(games.apps[2].id.bundleIdentifier(), "net.battle.app");
  EXPECT_EQ(games.apps[2].name, "Battle.net");
}

TEST(ReadyMadeCatalog, WebsitesBlockWhatAUserOfEachListExpects) {
  struct Case {
    ReadyMadeListID id;
    const char* host;
    bool blocked;
  } cases[] = {
      {ReadyMadeListID::social, "www.instagram.com", true},
      {ReadyMadeListID::social, "old.reddit.com", true},
      {ReadyMadeListID::chat, "web.whatsapp.com", true},
      {ReadyMadeListID::chat, "www.whatsapp.com", false},  // only the web client
      {ReadyMadeListID::video, "m.youtube.com", true},
      {ReadyMadeListID::news, "news.google.com", true},
      {ReadyMadeListID::news, "mail.google.com", false},  // only Google's news part
      {ReadyMadeListID::games, "poki.com", true},
  };
  for (const auto& c : cases) {
    // Only whether some listed domain matches is of interest, not which one. The rows expecting
    // false guard against widening an entry to a parent domain: listing all of google.com would
    // block mail along with news.
    bool blocked = Websites::matchingDomain(c.host, ReadyMadeCatalog::list(c.id).websites).has_value();
    EXPECT_EQ(blocked, c.blocked) << c.host;
  }
}

TEST(ReadyMadeCatalog, GamesListCoversGamesCategoriesItDoesNotName) {
  AppList games = AppList::makeReadyMade(ReadyMadeListID::games, "Games", Date(0), UUID());
  // The app is covered through its category. The entry holds the general games category, and
  // board-games has to count as part of it, while productivity must not.
  EXPECT_TRUE(games.selection().covers(AppID("com.example.checkers"), AppCategory("public.app-category.board-games")));
  EXPECT_FALSE(games.selection().covers(AppID("com.example.notes"), AppCategory("public.app-category.productivity")));
}

TEST(ReadyMadeCatalog, MadeOnceUnderConcurrentFirstUse) {
  // Sized before any thread starts, so each thread writes its own slot without a lock and the
  // vector never reallocates under them.
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &ReadyMadeCatalog::all(); });
  // Joining first makes the writes visible to this thread. The slots may be read only after that.
  for (auto& t : threads) t.join();
  // Equal addresses mean that every caller got the same object, not just equal copies.
  for (auto* p : seen) EXPECT_EQ(p, &ReadyMadeCatalog::all());
}
