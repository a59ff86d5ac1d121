// Names joined into one phrase in a locale's own words.
#include <Foundation/ListFormat.h>

#include <gtest/gtest.h>

#include <vector>

namespace vossa {

// An empty list gives an empty string and a single item comes back with no joining word.
TEST(JoinedList, JoinsInTheLocalesWords) {
  struct Case {
    const char* locale;
    std::vector<std::string> items;
    const char* expected;
  };
  // The comma before the last word depends on the region, not just the language: "B and C" in
  // en_GB, "B, and C" in en_US.
  const Case cases[] = {
      {"en_GB", {}, ""},
      {"en_GB", {"Work"}, "Work"},
      {"en_GB", {"Work", "Read"}, "Work and Read"},
      {"en_GB", {"A", "B", "C"}, "A, B and C"},
      {"en_US", {"A", "B", "C"}, "A, B, and C"},
      {"de", {"A", "B"}, "A und B"},
      {"es", {"A", "B"}, "A y B"},
      {"ja", {"A", "B"}, "A、B"},
      {"en_GB", {"Café", "日本"}, "Café and 日本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(joinedList(c.items, Locale(c.locale)), c.expected);
  }
}

// 0xFF never occurs in UTF-8; it becomes U+FFFD, the bytes EF BF BD, and the "A" before it is
// kept.
TEST(JoinedList, InvalidBytesBecomeReplacementCharacters) {
  const std::vector<std::string> items{"A\xff", "B"};
  EXPECT_EQ(joinedList(items, Locale("en_GB")), "A\xEF\xBF\xBD and B");
}

}  // namespace vossa
