/*
 * Checks how a FocusFilter, made of list IDs, a mode and a start date, answers whether it is on,
 * how strict it is, which span it covers and what it blocks. The filter holds only IDs, so the
 * content test passes in a map of lists that the filter looks its IDs up in. The JSON test sends a
 * filter through encode and decode and relies on equality and hashing agreeing.
 */
#include <DomainModel/FocusFilter.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

const Date filterStart(789264000);
const UUID filterListA = *UUID::parse("00000000-0000-4000-8000-0000000000AA");
const UUID filterListB = *UUID::parse("00000000-0000-4000-8000-0000000000BB");
const UUID filterListGone = *UUID::parse("00000000-0000-4000-8000-0000000000CC");

Expected<FocusFilter, json::Error> readFilter(const std::string& text) {
  return json::decode<FocusFilter>(text, DateStrategy::secondsSince2001);
}


TEST(FocusFilter, OnStrictnessAndDefaultMode) {
  using namespace VOSSA_FILE;
  EXPECT_EQ(FocusFilter::defaultMode, Mode::gentle);
  EXPECT_FALSE((FocusFilter{{}, Mode::firm, filterStart}).isOn());
  // An ID whose list no longer exists still turns the filter on, because isOn sees no lists; only
  // content can tell that nothing is left to block.
  EXPECT_TRUE((FocusFilter{{filterListGone}, Mode::gentle, filterStart}).isOn());
  EXPECT_EQ((FocusFilter{{filterListA}, Mode::firm, filterStart}).strictness(), Strictness::firm);
  EXPECT_EQ((FocusFilter{{filterListA}, Mode::gentle, filterStart}).strictness(), Strictness::gentle);
}

TEST(FocusFilter, IntervalAlwaysHoldsTheDateAndRunsToTheDistantFuture) {
  using namespace VOSSA_FILE;
  FocusFilter f{{filterListA}, Mode::firm, filterStart};
  EXPECT_EQ(f.interval(filterStart + 500), DateInterval(filterStart, Date::distantFuture()));
  // Asked about a date 500 seconds before the start, the interval begins at that date instead, so
  // it contains the date it was asked about.
  EXPECT_EQ(f.interval(filterStart - 500), DateInterval(filterStart - 500, Date::distantFuture()));
  EXPECT_TRUE(f.interval(filterStart - 500).contains(filterStart - 500));

  // A stored start beyond the open end (a corrupt record) must not make an inverted interval.
  FocusFilter corrupt{{filterListA}, Mode::firm, Date(1e15)};
  // Both the start and the date lie past distantFuture here, so the start is held at the end and
  // the interval has zero length.
  EXPECT_EQ(corrupt.interval(Date(2e15)), DateInterval(Date::distantFuture(), Date::distantFuture()));
  EXPECT_EQ(corrupt.interval(filterStart), DateInterval(filterStart, Date::distantFuture()));
}

TEST(FocusFilter, ContentResolvesExistingListsOnce) {
  using namespace VOSSA_FILE;
  AppListsByID lists;
  lists.emplace(filterListA, AppList(filterListA, "A", Look{}, std::nullopt, {AppRef{AppID("com.example.a"), "A"}},
                                     {}, {"x.com", "y.com"}, Date(0)));
  lists.emplace(filterListB, AppList(filterListB, "B", Look{}, std::nullopt, {},
                                     {AppCategory("public.app-category.games")}, {"y.com", "z.com"}, Date(0)));
  FocusFilter f{{filterListGone, filterListB, filterListA}, Mode::gentle, filterStart};
  BlockContent c = f.content(lists);
  // Order follows listIDs: the missing list adds nothing, B gives y.com and z.com, then A adds
  // only x.com since y.com is already there.
  EXPECT_EQ(c.websites, (std::vector<std::string>{"y.com", "z.com", "x.com"}));
  EXPECT_EQ(c.appCount(), 1u);
  EXPECT_EQ(c.selection.categories.size(), 1u);
  EXPECT_TRUE((FocusFilter{{filterListGone}, Mode::firm, filterStart}).content(lists).isEmpty());
}

TEST(FocusFilterJSON, FormAndRequiredKeys) {
  using namespace VOSSA_FILE;
  FocusFilter f{{filterListA, filterListB}, Mode::firm, filterStart + 0.5};
  auto text = json::encode(f, DateStrategy::secondsSince2001).value();
  EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(R"({
      "listIDs": ["00000000-0000-4000-8000-0000000000AA", "00000000-0000-4000-8000-0000000000BB"],
      "mode": "firm", "startedAt": 789264000.5})"));
  EXPECT_EQ(readFilter(text).value(), f);
  for (const char* key : {"listIDs", "mode", "startedAt"}) {
    nlohmann::json missing = nlohmann::json::parse(text);
    missing.erase(key);
    EXPECT_FALSE(readFilter(missing.dump()).has_value()) << key;
  }
  std::unordered_set<FocusFilter> filters{f, f, FocusFilter{{filterListA}, Mode::firm, filterStart}};
  // The two copies of f collapse into one; the third filter differs in its lists and start.
  EXPECT_EQ(filters.size(), 2u);
}

}  // namespace VOSSA_FILE
}  // namespace
