/*
 * Checks the table of known browsers and the lookup by bundle identifier. The lookup ignores case
 * but otherwise needs the whole identifier, and it returns the table's row, so callers get the
 * table's spelling and not the one they asked with. The second test pins the table's size, some
 * positions and the number of rows in each family, then sends each row back through the lookup.
 */
#include <VossaBlocking/KnownBrowser.h>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace vossa::blocking;
using Family = KnownBrowser::Family;

TEST(KnownBrowserTests, NamedFindsTheRowWithoutRegardToCaseAndGivesItsOwnSpelling) {
  struct Case {
    const char* asked;
    const char* bundleID;  // nullptr: no row
    Family family;
  };
  // A prefix such as com.apple and an identifier with a trailing space find nothing, so the match
  // is neither partial nor trimmed. The family in rows without a bundle identifier is a filler
  // that the loop does not compare.
  const Case cases[] = {
      {"COM.APPLE.SAFARI", "com.apple.Safari", Family::safari},
      {"com.apple.safari", "com.apple.Safari", Family::safari},
      {"org.mozilla.firefox", "org.mozilla.firefox", Family::uncovered},
      {"App.Zen-Browser.Zen", "app.zen-browser.zen", Family::uncovered},
      {"com.google.chrome.BETA", "com.google.Chrome.beta", Family::chromium},
      {"", nullptr, Family::uncovered},
      {"com.apple", nullptr, Family::uncovered},
      {"com.apple.Safari ", nullptr, Family::uncovered},
      {"com.example.browser", nullptr, Family::uncovered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    auto found = KnownBrowser::named(c.asked);
    if (!c.bundleID) {
      EXPECT_EQ(found, std::nullopt);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bundleID, c.bundleID);
    EXPECT_EQ(found->family, c.family);
  }
  EXPECT_EQ(KnownBrowser::named("COM.APPLE.SAFARI")->name, "Safari");
}

TEST(KnownBrowserTests, TheTableHoldsThirteenDistinctBrowsersOfWhichElevenCanBeCovered) {
  const auto& all = KnownBrowser::all();
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all.front().bundleID, "com.apple.Safari");
  EXPECT_EQ(all[7].name, "Arc");
  EXPECT_EQ(all.back().bundleID, "app.zen-browser.zen");
  int safari = 0, chromium = 0, uncovered = 0;
  // Building the set uses the browser's hash and equality, so a repeated row would make it smaller
  // than the table.
  std::unordered_set<KnownBrowser> distinct(all.begin(), all.end());
  for (const auto& b : all) {
    safari += b.family == Family::safari;
    chromium += b.family == Family::chromium;
    uncovered += b.family == Family::uncovered;
    // Every row is found by its own identifier.
    EXPECT_EQ(KnownBrowser::named(b.bundleID), b);
  }
  // 2 Safari and 9 Chromium rows are the eleven that can be covered; the 2 uncovered ones bring
  // the total to 13.
  EXPECT_EQ(safari, 2);
  EXPECT_EQ(chromium, 9);
  EXPECT_EQ(uncovered, 2);
  EXPECT_EQ(distinct.size(), 13u);
}
