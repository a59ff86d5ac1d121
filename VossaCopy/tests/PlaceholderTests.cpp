/*
 * Checks how placeholderSignature sorts formats into sound ones, with their argument kinds, and
 * unsound ones, and how fillFormat puts arguments into a format. The signature test expects
 * strictness, while the filling tests expect a string back even from a malformed format or too few
 * arguments. Both work on literal strings, without a catalogue or bundle.
 */
#include <VossaCopy/Placeholders.h>

#include <gtest/gtest.h>

#include <limits>

using namespace vossa::copy;

namespace {
namespace VOSSA_FILE {

// The span points into the caller's braced list, which lives until the full expression ends, so it
// must not be kept after the call.
std::string filled(std::string_view format, std::initializer_list<Argument> arguments) {
  return fillFormat(format, std::span<const Argument>(arguments.begin(), arguments.size()));
}


TEST(Placeholders, SignaturesOfSoundAndUnsoundFormats) {
  using K = PlaceholderKind;
  struct Case {
    std::string_view format;
    // Kinds stand in position order, not reading order; an empty list means a sound format without
    // arguments, nullopt an unsound one.
    std::optional<std::vector<K>> kinds;
  };
  const Case cases[] = {
      {"Plain text", std::vector<K>{}},
      {"100%% sure", std::vector<K>{}},
      {"%@ and %lld", std::vector<K>{K::text, K::integer}},
      {"%2$lld before %1$@", std::vector<K>{K::text, K::integer}},
      {"%1$@ twice %1$@", std::vector<K>{K::text}},
      {"50%", std::nullopt},                 // a stray percent
      {"%d apps", std::nullopt},             // printf forms are not placeholders here
      {"%s", std::nullopt},
      {"%n", std::nullopt},
      {"%ld", std::nullopt},
      {"%1$@ and %@", std::nullopt},         // positional mixed with plain
      {"%2$@ only", std::nullopt},           // position 1 left out
      {"%1$@ %1$lld", std::nullopt},         // one position, two kinds
      {"%0$@", std::nullopt},
      {"%100$@", std::nullopt},
  };
  for (const auto& c : cases) {
    auto s = placeholderSignature(c.format);
    // Has to stop on a mismatch, because *c.kinds is read below whenever s has a value.
    ASSERT_EQ(s.has_value(), c.kinds.has_value()) << c.format;
    if (s) {
      EXPECT_EQ(s->kinds, *c.kinds) << c.format;
    }
  }
}

TEST(Placeholders, FillingInsertsArgumentsVerbatimInOrderOrByPosition) {
  EXPECT_EQ(filled("%@ %@", {"A.", "B."}), "A. B.");
  EXPECT_EQ(filled("%2$@ %1$@", {"A.", "B."}), "B. A.");
  EXPECT_EQ(filled("%lld%% of %@", {std::int64_t{40}, "today"}), "40% of today");
  // An argument is never read as a format again.
  EXPECT_EQ(filled("Block %@", {"%@ %lld %n %s %%"}), "Block %@ %lld %n %s %%");
  // The minimum has no positive counterpart in 64 bits, so converting by negating first would
  // overflow.
  EXPECT_EQ(filled("%lld", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808");
  EXPECT_EQ(filled("%lld", {std::numeric_limits<std::int64_t>::max()}), "9223372036854775807");
}

TEST(Placeholders, FillingNeverReadsPastTheArguments) {
  EXPECT_EQ(filled("%@ and %@", {"one"}), "one and ");
  EXPECT_EQ(filled("%3$@!", {"one"}), "!");
  // An argument of the wrong kind leaves a gap, just like a missing one.
  EXPECT_EQ(filled("%lld", {"text where a number stands"}), "");
  EXPECT_EQ(filled("50% %d", {}), "50% %d");
  EXPECT_EQ(filled("ends with %", {}), "ends with %");
}

}  // namespace VOSSA_FILE
}  // namespace
