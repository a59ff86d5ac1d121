#include <Foundation/Date.h>
#include <Foundation/Hash.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vossa;

TEST(Hash, EqualValuesHashAlikeAndOrderAndPresenceCount) {
  // -0.0 == 0.0, alone, inside a Date and inside an optional.
  EXPECT_EQ(hashOf(-0.0), hashOf(0.0));
  EXPECT_EQ(hashValues(std::string("a"), -0.0), hashValues(std::string("a"), 0.0));
  EXPECT_EQ(hashOf(Date(-0.0)), hashOf(Date(0.0)));
  EXPECT_EQ(hashOf(std::optional<double>(-0.0)), hashOf(std::optional<double>(0.0)));

  // The order of the values and whether an optional holds one change the hash.
  EXPECT_NE(hashValues(1, 2), hashValues(2, 1));
  EXPECT_NE(hashOf(std::optional<int>()), hashOf(std::optional<int>(0)));

  // A range folds its length too, so moving an element between two ranges changes the hash.
  std::size_t split = 0, moved = 0;
  hashCombineRange(split, std::vector<int>{1, 2});
  hashCombineRange(split, std::vector<int>{3});
  hashCombineRange(moved, std::vector<int>{1});
  hashCombineRange(moved, std::vector<int>{2, 3});
  EXPECT_NE(split, moved);
}
