#include <Foundation/Collation.h>

#include <gtest/gtest.h>

namespace vossa {
namespace {
namespace VOSSA_FILE {

TEST(NameCollator, OrdersNamesAsTheLocaleReadsThemWithNumbersByValue) {
  struct Case {
    const char* locale;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"en_GB", "App 9", "App 10"},
      {"en_GB", "Build 2 v9", "Build 2 v10"},
      {"en_GB", "apple", "Banana"},  // letters before case
      {"en_GB", "Äpfel", "Birnen"},  // Ä with the a's, before b
      {"sv_SE", "Zebra", "Öl"},      // in Swedish Ö follows Z
      {"ja_JP", "App 2", "App 11"},
  };
  for (const auto& c : cases) {
    const NameCollator collator{Locale(c.locale)};
    EXPECT_LT(collator.compare(c.first, c.second), 0) << c.locale << ": " << c.first << " < " << c.second;
    EXPECT_GT(collator.compare(c.second, c.first), 0) << c.locale;
    EXPECT_LT(collator.sortKey(c.first), collator.sortKey(c.second)) << c.locale << ": keys of " << c.first;
  }
  const NameCollator english{Locale("en_GB")};
  EXPECT_EQ(english.compare("Notes", "Notes"), 0);
  EXPECT_EQ(english.sortKey("Notes"), english.sortKey("Notes"));
  // Bad bytes still give one total order rather than failing.
  EXPECT_NE(english.compare("A\xff", "B"), 0);
  EXPECT_EQ(english.compare("A\xff", "A\xff"), 0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa
