/*
 * Checks the small fixed-value types of the domain: looks, strictness and mode, unlock windows and
 * breath lengths. The tests go both ways between a value and its stored form, through JSON or
 * through fromRawValue and rawValue, and demand that near misses are refused. Further checks fix
 * the order of the strictness levels, the symbols offered for blocks and lists, and the defaults.
 */
#include <DomainModel/Breathing.h>
#include <DomainModel/Look.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UnlockWindow.h>

#include <support/JSONFiles.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

// Hands back the decoder's result unopened, so a test can look at the value, the refusal or the
// error path.
template <class T>
Expected<T, json::Error> read(const std::string& text) {
  return json::decode<T>(text, DateStrategy::secondsSince2001);
}

using testsupport::written;

TEST(Look, ReadsAndWritesStoredValues) {
  auto look = read<Look>(R"({"color": "sky", "symbol": "book"})");
  ASSERT_TRUE(look.has_value());
  EXPECT_EQ(*look, (Look{IdentityColor::sky, IdentitySymbol::book}));

  Look moon{IdentityColor::mauve, IdentitySymbol::moonStars};
  EXPECT_EQ(nlohmann::json::parse(written(moon)), nlohmann::json::parse(R"({"color":"mauve","symbol":"moon.stars"})"));
  EXPECT_EQ(read<Look>(written(moon)).value(), moon);
}

TEST(Look, RefusesAnythingButTheStoredValues) {
  // Each text has one flaw: wrong letter case, a missing member, a case name or unknown text in
  // place of a stored one, a number or null. No default fills the gap.
  for (const char* bad : {
           R"({"color": "Sky", "symbol": "book"})",
           R"({"color": "sky"})",
           R"({"symbol": "book"})",
           R"({"color": "sky", "symbol": "sun"})",
           R"({"color": "sky", "symbol": "moonStars"})",
           R"({"color": 2, "symbol": "book"})",
           R"({"color": "sky", "symbol": null})",
       })
    EXPECT_FALSE(read<Look>(bad).has_value()) << bad;
  auto failure = read<Look>(R"({"color": "Sky", "symbol": "book"})");
  ASSERT_FALSE(failure.has_value());
  // The error path names the member that failed, here color, as the symbol is valid.
  EXPECT_EQ(failure.error().path, "color");
}

TEST(IdentitySymbol, RawValuesAreSystemSymbolNames) {
  EXPECT_EQ(fromRawValue<IdentitySymbol>("moon.stars"), IdentitySymbol::moonStars);
  EXPECT_EQ(fromRawValue<IdentitySymbol>("moonStars"), std::nullopt);
  EXPECT_EQ(fromRawValue<IdentitySymbol>("sun"), std::nullopt);
  EXPECT_EQ(read<IdentitySymbol>("\"moon.stars\"").value(), IdentitySymbol::moonStars);
  EXPECT_FALSE(read<IdentitySymbol>("\"moonStars\"").has_value());
  EXPECT_EQ(rawValue(IdentitySymbol::sun), "sun.max");
  EXPECT_EQ(fromRawValue<IdentityColor>("sky"), IdentityColor::sky);
  EXPECT_EQ(fromRawValue<IdentityColor>("Sky"), std::nullopt);
  EXPECT_EQ(fromRawValue<IdentityColor>(" sky"), std::nullopt);

  // Every case round-trips through its stored value, and the stored values are distinct.
  std::set<std::string_view> names;
  for (auto s : allCases<IdentitySymbol>()) {
    EXPECT_EQ(fromRawValue<IdentitySymbol>(rawValue(s)), s);
    names.insert(rawValue(s));
  }
  EXPECT_EQ(names.size(), 19u);
  EXPECT_EQ(allCases<IdentityColor>().size(), 8u);
  EXPECT_EQ(allCases<IdentityColor>().front(), IdentityColor::lavender);
  EXPECT_EQ(allCases<IdentityColor>().back(), IdentityColor::mauve);
}

TEST(IdentitySymbol, OfferedSymbolLists) {
  EXPECT_EQ(blockSymbols.size(), 12u);
  EXPECT_EQ(blockSymbols.back(), IdentitySymbol::heart);
  EXPECT_EQ(listSymbols.size(), 19u);
  EXPECT_EQ(listSymbols.front(), IdentitySymbol::social);
  EXPECT_EQ(listSymbols[6], IdentitySymbol::mail);
  // The first seven list symbols, index 0 to 6, are followed by the twelve block symbols in the
  // same order: 7 + 12 = 19. Adding one among the first seven shifts the offset used here.
  EXPECT_TRUE(std::equal(blockSymbols.begin(), blockSymbols.end(), listSymbols.begin() + 7));
  std::set<IdentitySymbol> distinct(listSymbols.begin(), listSymbols.end());
  EXPECT_EQ(distinct.size(), 19u);
}

TEST(Strictness, MadeFromModeAndWish) {
  // The wish counts only in firm mode; with gentle it is ignored. Going back through mode() loses
  // it, as ultraHard gives firm.
  EXPECT_EQ(makeStrictness(Mode::gentle, true), Strictness::gentle);
  EXPECT_EQ(makeStrictness(Mode::gentle, false), Strictness::gentle);
  EXPECT_EQ(makeStrictness(Mode::firm, false), Strictness::firm);
  EXPECT_EQ(makeStrictness(Mode::firm, true), Strictness::ultraHard);

  EXPECT_EQ(mode(Strictness::gentle), Mode::gentle);
  EXPECT_EQ(mode(Strictness::firm), Mode::firm);
  EXPECT_EQ(mode(Strictness::ultraHard), Mode::firm);
  EXPECT_TRUE(isUltraHard(Strictness::ultraHard));
  EXPECT_FALSE(isUltraHard(Strictness::firm));
  EXPECT_TRUE(breathCanUnlock(Strictness::gentle));
  EXPECT_FALSE(breathCanUnlock(Strictness::firm));
  EXPECT_FALSE(breathCanUnlock(Strictness::ultraHard));

  // The order lets std::max pick the stricter of two levels, so the levels must keep rising from
  // gentle to ultraHard.
  EXPECT_LT(Strictness::gentle, Strictness::firm);
  EXPECT_LT(Strictness::firm, Strictness::ultraHard);
  EXPECT_EQ(std::max(Strictness::firm, Strictness::ultraHard), Strictness::ultraHard);

  EXPECT_EQ(BlockDefaults::mode, Mode::firm);
  EXPECT_FALSE(BlockDefaults::ultraHard);
}

TEST(Strictness, JSONIsTheNumber) {
  EXPECT_EQ(written(Strictness::gentle), "0");
  EXPECT_EQ(written(Strictness::ultraHard), "2");
  EXPECT_EQ(read<Strictness>("1").value(), Strictness::firm);
  // A loose conversion would accept some of these: 1.5 cut to 1, true taken as 1, and
  // 18446744073709551617, which is 2^64 + 1 and would wrap to 1.
  for (const char* bad : {"3", "-1", "1.5", "true", "\"firm\"", "18446744073709551617"})
    EXPECT_FALSE(read<Strictness>(bad).has_value()) << bad;

  EXPECT_EQ(written(Mode::gentle), "\"gentle\"");
  EXPECT_EQ(read<Mode>("\"firm\"").value(), Mode::firm);
  EXPECT_FALSE(read<Mode>("\"Firm\"").has_value());
  EXPECT_FALSE(read<Mode>("1").has_value());
}

TEST(UnlockWindow, LengthsAndStoredValues) {
  EXPECT_EQ(defaultUnlockWindow, UnlockWindow::ten);
  EXPECT_EQ(minutes(defaultUnlockWindow), 10);
  EXPECT_EQ(duration(UnlockWindow::five), 300.0);
  EXPECT_EQ(duration(UnlockWindow::fifteen), 900.0);
  auto all = allCases<UnlockWindow>();
  EXPECT_TRUE((all == std::array{UnlockWindow::five, UnlockWindow::ten, UnlockWindow::fifteen}));

  EXPECT_EQ(fromRawValue<UnlockWindow>(10), UnlockWindow::ten);
  EXPECT_EQ(fromRawValue<UnlockWindow>(std::int64_t{15}), UnlockWindow::fifteen);
  EXPECT_EQ(read<UnlockWindow>("10").value(), UnlockWindow::ten);
  EXPECT_EQ(written(UnlockWindow::fifteen), "15");
  // 4294967306 is 2^32 + 10 and would pass as ten if it were narrowed to 32 bits before the check.
  for (const char* bad : {"0", "1", "2", "20", "10.5", "\"10\"", "4294967306"})
    EXPECT_FALSE(read<UnlockWindow>(bad).has_value()) << bad;
}

TEST(Breathing, KeysAndLengths) {
  EXPECT_EQ(minutes(BreathLength::one), 1);
  EXPECT_EQ(minutes(BreathLength::five), 5);
  EXPECT_EQ(fromRawValue<BreathLength>(3), BreathLength::three);
  // 2 lies between two valid lengths but is not one itself; it gives an empty optional and is not
  // rounded.
  EXPECT_EQ(fromRawValue<BreathLength>(2), std::nullopt);
  EXPECT_LT(BreathLength::one, BreathLength::three);
  EXPECT_EQ((SessionKey{BreathStyle::calm, BreathLength::one}), (SessionKey{BreathStyle::calm, BreathLength::one}));
  EXPECT_NE((SessionKey{BreathStyle::calm, BreathLength::three}), (SessionKey{BreathStyle::calm, BreathLength::one}));
  // Keys are equal only when style and length both match; each inequality here changes just one of
  // them.
  EXPECT_NE((SessionKey{BreathStyle::reset, BreathLength::one}), (SessionKey{BreathStyle::calm, BreathLength::one}));
}

}  // namespace VOSSA_FILE
}  // namespace
