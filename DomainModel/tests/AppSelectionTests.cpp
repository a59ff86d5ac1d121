/*
 * Tests application ids, categories, named references and the selections built from them. Ids and
 * categories compare by a case-folded key while keeping the text they were made with, and the
 * later tests build on that rule: sets drop repeats by key, and whichever spelling went in first
 * is the one written to JSON. Category coverage is wider than equality for games, and selections
 * use it to decide whether they cover an application, while their set operations go by plain
 * membership. Small helpers build selections from literals and encode values to text.
 */
#include <DomainModel/AppSelection.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

// Comparing parsed values instead of text makes spacing and the order of object members
// irrelevant.
nlohmann::json appsParsed(const std::string& s) { return nlohmann::json::parse(s); }

// A failed encoding is recorded as a test failure and yields an empty string, so the calling test
// goes on instead of dereferencing a missing result.
template <class T>
std::string encoded(const T& value) {
  auto r = json::encode(value, DateStrategy::secondsSince2001);
  EXPECT_TRUE(r.has_value());
  return r ? *r : std::string();
}

// Items are inserted in the order given, so of two spellings with the same key the first stays.
AppSelection selection(std::initializer_list<const char*> apps, std::initializer_list<const char*> categories) {
  AppSelection s;
  for (auto a : apps) s.apps.insert(AppID(a));
  for (auto c : categories) s.categories.insert(AppCategory(c));
  return s;
}


TEST(AppID, IdentityIgnoresLetterCaseButKeepsTheText) {
  AppID mixed("com.apple.MobileSMS");
  AppID lower("com.apple.mobilesms");
  EXPECT_EQ(mixed, lower);
  EXPECT_EQ(std::hash<AppID>{}(mixed), std::hash<AppID>{}(lower));
  EXPECT_EQ(mixed.bundleIdentifier(), "com.apple.MobileSMS");
  EXPECT_EQ(mixed.key(), "com.apple.mobilesms");
  EXPECT_EQ(encoded(mixed), "\"com.apple.MobileSMS\"");

  // The hash set needs equality and hash to agree; the ordered set needs neither spelling to sort
  // before the other. In both, the second insertion is dropped.
  std::unordered_set<AppID> hashed{mixed, lower};
  EXPECT_EQ(hashed.size(), 1u);
  std::set<AppID> ordered{mixed, lower};
  ASSERT_EQ(ordered.size(), 1u);
  EXPECT_EQ(encoded(ordered), "[\"com.apple.MobileSMS\"]");
}

TEST(AppID, KeysUseUnicodeLowerCasingAndCanonicalEquivalence) {
  // Precomposed and decomposed accents, and a capital that lower-cases outside ASCII.
  AppID precomposed("com.example.\xC3\x89" "cole");      // "École"
  // The literal is split because a hex escape takes in every hex digit after it, and the "c" of
  // "cole" is one.
  AppID decomposed("com.example.e\xCC\x81" "cole");      // "e" + U+0301 + "cole"
  EXPECT_EQ(precomposed, decomposed);
  EXPECT_EQ(std::hash<AppID>{}(precomposed), std::hash<AppID>{}(decomposed));
  EXPECT_EQ(AppID("org.\xCE\xA3IGMA"), AppID("org.\xCF\x83igma"));  // Σ and σ
  EXPECT_NE(AppID("com.example.a"), AppID("com.example.b"));
}

TEST(AppID, OrderFollowsKeysByScalarValue) {
  EXPECT_LT(AppID("B.app"), AppID("c.app"));
  EXPECT_LT(AppID("z.app"), AppID("\xC3\xA9.app"));  // 'z' < U+00E9
  // Equal keys must not be less in either direction, or ordered sets and maps would hold both
  // spellings.
  EXPECT_FALSE(AppID("A") < AppID("a"));
  EXPECT_FALSE(AppID("a") < AppID("A"));
}

TEST(AppID, KeysAJSONObjectByBundleIdentifier) {
  std::map<AppID, int> totals{{AppID("com.Example.One"), 3}, {AppID("org.two"), 4}};
  std::string text = encoded(totals);
  EXPECT_EQ(appsParsed(text), appsParsed(R"({"com.Example.One": 3, "org.two": 4})"));
  // The first two names share a key, so three members become two entries. An empty name is a valid
  // id and sorts first.
  auto back = json::decode<std::map<AppID, int>>(R"({"com.Example.One": 3, "com.example.one": 9, "": 1})",
                                                 DateStrategy::secondsSince2001);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), 2u);
  EXPECT_EQ(back->at(AppID("COM.EXAMPLE.ONE")), 3);  // the first member name in order stays
  EXPECT_EQ(back->begin()->first.bundleIdentifier(), "");
}

// Games covers itself and any category that starts with "public.app-category." and ends with
// "-games", in any letter case. "com.example.word-games" fails on the start, "games-extra" on the
// end, and "boardgames" for want of the hyphen. Nothing needs to stand between the two parts, so
// ".-games" passes.
TEST(AppCategory, GamesCoversItsSubcategoriesOnly) {
  const AppCategory& games = AppCategory::games();
  EXPECT_EQ(games.identifier(), "public.app-category.games");
  // The same object is returned on each call, so callers may hold the reference.
  EXPECT_EQ(&games, &AppCategory::games());

  struct Case {
    const char* identifier;
    bool covered;
  } cases[] = {
      {"public.app-category.games", true},
      {"PUBLIC.APP-CATEGORY.GAMES", true},
      {"public.app-category.board-games", true},
      {"PUBLIC.APP-CATEGORY.BOARD-GAMES", true},
      {"public.app-category.-games", true},
      {"public.app-category.games-extra", false},
      {"public.app-category.puzzle", false},
      {"com.example.word-games", false},
      {"public.app-category.boardgames", false},
      {"", false},
      // A combining mark joined to the prefix's dot, or to the end: not the same characters.
      {"public.app-category.\xCC\x81" "board-games", false},
      {"public.app-category.board-games\xCC\x81", false},
      {"public.app-category.board\xD8\x80-games", false},  // U+0600 prepends to the hyphen
      {"public.app-category.\xC3\xA9" "checs-games", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(games.covers(AppCategory(c.identifier)), c.covered) << c.identifier;
}

TEST(AppCategory, OtherCategoriesCoverOnlyThemselves) {
  AppCategory board("public.app-category.board-games");
  EXPECT_TRUE(board.covers(AppCategory("Public.App-Category.Board-Games")));
  // Coverage runs one way: games covers board games, but board games does not cover games.
  EXPECT_FALSE(board.covers(AppCategory::games()));
  EXPECT_FALSE(AppCategory("public.app-category.puzzle").covers(board));
}

// The id compares by key, so capitals do not matter, but in the name they do. Precomposed and
// decomposed accents in a name are equal, and the hash has to follow.
TEST(AppRef, EqualityAndJSON) {
  AppRef a{AppID("com.apple.MobileSMS"), "Messages"};
  EXPECT_EQ(a, (AppRef{AppID("com.apple.mobilesms"), "Messages"}));
  EXPECT_NE(a, (AppRef{AppID("com.apple.MobileSMS"), "messages"}));
  AppRef composed{AppID("x"), "Caf\xC3\xA9"};
  AppRef decomposed{AppID("X"), "Cafe\xCC\x81"};
  EXPECT_EQ(composed, decomposed);
  EXPECT_EQ(std::hash<AppRef>{}(composed), std::hash<AppRef>{}(decomposed));

  EXPECT_EQ(appsParsed(encoded(a)), appsParsed(R"({"id": "com.apple.MobileSMS", "name": "Messages"})"));
  auto back = json::decode<AppRef>(R"({"id": "com.apple.MobileSMS", "name": "Messages", "extra": 1})",
                                   DateStrategy::secondsSince2001);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->id.bundleIdentifier(), "com.apple.MobileSMS");
  EXPECT_EQ(back->name, "Messages");

  // A missing name, an id that is a number, a null name, and a bare string in place of the object;
  // an extra member, as above, is no error.
  for (const char* bad : {R"({"id": "com.apple.MobileSMS"})", R"({"id": 3, "name": "x"})",
                          R"({"id": "a", "name": null})", R"("com.apple.MobileSMS")"})
    EXPECT_FALSE(json::decode<AppRef>(bad, DateStrategy::secondsSince2001).has_value()) << bad;
}

TEST(AppSelection, EmptinessAndSharedEmpty) {
  EXPECT_TRUE(AppSelection::empty().isEmpty());
  EXPECT_EQ(&AppSelection::empty(), &AppSelection::empty());
  EXPECT_FALSE(selection({}, {"public.app-category.games"}).isEmpty());
  EXPECT_FALSE(selection({"a"}, {}).isEmpty());
}

// An application is covered when its id is named or when one of the selected categories covers its
// category.
TEST(AppSelection, CoversAppsAndCategories) {
  AppSelection s = selection({"com.apple.MobileSMS"}, {"public.app-category.games", "public.app-category.news"});
  std::optional<AppCategory> none;
  EXPECT_TRUE(s.covers(AppID("COM.APPLE.MOBILESMS"), none));
  EXPECT_FALSE(s.covers(AppID("com.example.chess"), none));  // no category: only named apps count
  EXPECT_TRUE(s.covers(AppID("com.example.chess"), AppCategory("public.app-category.board-games")));
  EXPECT_TRUE(s.covers(AppID("com.example.paper"), AppCategory("Public.App-Category.News")));
  // Neither equal to the news category nor ending in "-games", so both selected categories turn it
  // down.
  EXPECT_FALSE(s.covers(AppID("com.example.paper"), AppCategory("public.app-category.news-games-x")));

  AppSelection board = selection({}, {"public.app-category.board-games"});
  EXPECT_FALSE(board.covers(AppID("com.example.x"), AppCategory::games()));
  EXPECT_TRUE(board.covers(AppID("com.example.x"), AppCategory("public.app-category.board-games")));
}

// Covering and containing differ: the games selection covers an application in board games, yet
// does not contain the board games category, as that is not in its set.
TEST(AppSelection, ContainsIsPlainMembership) {
  AppSelection games = selection({}, {"public.app-category.games"});
  AppSelection board = selection({}, {"public.app-category.board-games"});
  EXPECT_TRUE(games.covers(AppID("x"), AppCategory("public.app-category.board-games")));
  EXPECT_FALSE(games.contains(board));

  AppSelection big = selection({"A", "b", "c"}, {"K1", "k2"});
  EXPECT_TRUE(big.contains(selection({"a", "C"}, {"k1"})));
  EXPECT_TRUE(big.contains(AppSelection::empty()));
  // One missing item is enough, even though "a" is held.
  EXPECT_FALSE(big.contains(selection({"a", "d"}, {})));
  EXPECT_FALSE(big.contains(selection({}, {"k3"})));
}

TEST(AppSelection, UnionKeepsTheReceiversSpellingAndSubtractingGoesByKey) {
  // Both sides hold the same first application and category in different spellings, so the result
  // shows whose text was kept.
  AppSelection r = selection({"com.Example.One", "two"}, {"Cat.A"});
  AppSelection g = selection({"COM.EXAMPLE.ONE", "three"}, {"cat.a", "cat.b"});

  AppSelection u = r.unionWith(g);
  EXPECT_EQ(u, selection({"com.example.one", "two", "three"}, {"cat.a", "cat.b"}));
  EXPECT_EQ(u.apps.find(AppID("com.example.one"))->bundleIdentifier(), "com.Example.One");
  EXPECT_EQ(u.categories.find(AppCategory("cat.a"))->identifier(), "Cat.A");
  // With the sides swapped, the other spelling survives: the receiver's items win over equal ones
  // from the argument.
  EXPECT_EQ(g.unionWith(r).apps.find(AppID("com.example.one"))->bundleIdentifier(), "COM.EXAMPLE.ONE");

  // "com.Example.One" and "Cat.A" go because their keys are in the other selection, whatever the
  // spelling. Items found only in the argument, such as "three", have no effect, which leaves
  // "two".
  AppSelection d = r.subtracting(g);
  EXPECT_EQ(d, selection({"two"}, {}));
  EXPECT_EQ(r.subtracting(AppSelection::empty()), r);
  EXPECT_TRUE(r.subtracting(r).isEmpty());
}

TEST(AppSelection, JSONReadsTheFirstOfEachKeyAndWritesInKeyOrder) {
  auto s = json::decode<AppSelection>(
      R"({"apps": ["com.apple.MobileSMS", "com.apple.mobilesms", "a.b"], "categories": ["public.app-category.games"]})",
      DateStrategy::secondsSince2001);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->apps.size(), 2u);
  EXPECT_EQ(s->apps.find(AppID("com.apple.mobilesms"))->bundleIdentifier(), "com.apple.MobileSMS");
  // Compared as text, since order is the point here: "a.b" was read last but is written first,
  // because the set sorts by key.
  EXPECT_EQ(encoded(*s),
            R"({"apps":["a.b","com.apple.MobileSMS"],"categories":["public.app-category.games"]})");

  // Empty sets are written as empty arrays and not left out; reading requires both members, as the
  // first two cases below show.
  EXPECT_EQ(encoded(AppSelection::empty()), R"({"apps":[],"categories":[]})");

  // Further down the list, a wrong element type, a string or null in place of an array, and an
  // array in place of the object all fail the whole read.
  for (const char* bad : {R"({"apps": []})", R"({"categories": []})", R"({"apps": [1], "categories": []})",
                          R"({"apps": "a", "categories": []})", R"({"apps": [], "categories": null})", "[]"})
    EXPECT_FALSE(json::decode<AppSelection>(bad, DateStrategy::secondsSince2001).has_value()) << bad;
}

}  // namespace VOSSA_FILE
}  // namespace
