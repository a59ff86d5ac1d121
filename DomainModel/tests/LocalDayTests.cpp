/*
 * Checks LocalDay, a year, month and day that carries no time or zone of its own. The text tests
 * cover printing, parsing and the JSON forms as a value and as an object key. The date tests pass
 * a calendar each time, since it decides on which day a moment falls, when a day starts and which
 * day comes some days later. Input the calendar cannot handle must give a fallback value, and bad
 * text an empty result or an error.
 */
#include <DomainModel/LocalDay.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <ostream>
#include <unordered_set>

namespace vossa::domain {
// Readable failures for days in every test of the module.
void PrintTo(const LocalDay& day, std::ostream* os) { *os << day.description(); }
}  // namespace vossa::domain

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

constexpr auto& zoned = testsupport::zonedCalendar;

constexpr auto& at = testsupport::isoDate;

TEST(LocalDay, TextForm) {
  struct Case {
    LocalDay day;
    const char* text;
  };
  // The year is padded to four digits but not cut, so 987 becomes 0987 and 12345 stays whole.
  // Month 13 and day 40 print and read back unchanged, as neither direction checks ranges.
  for (const auto& c : {Case{{2025, 3, 7}, "2025-03-07"}, Case{{987, 1, 2}, "0987-01-02"},
                        Case{{12345, 11, 30}, "12345-11-30"}, Case{{2025, 13, 40}, "2025-13-40"}}) {
    EXPECT_EQ(c.day.description(), c.text);
    EXPECT_EQ(c.day.codingKey(), c.text);
    EXPECT_EQ(LocalDay::parse(c.text), c.day) << c.text;
  }
}

TEST(LocalDay, Parsing) {
  struct Case {
    const char* text;
    std::optional<LocalDay> day;
  };
  const std::optional<LocalDay> none;
  // The text is split at hyphens, pieces that are not 64-bit integers are dropped, and exactly
  // three must remain. So x-2025-03-07 works, while ++2025-03-07 leaves only 03 and 07 and fails.
  // A trailing space spoils 07 in the same way.
  const Case cases[] = {
      {"2025-03-07", LocalDay{2025, 3, 7}},
      {"2025-3-7", LocalDay{2025, 3, 7}},
      {"2025--03-07", LocalDay{2025, 3, 7}},       // empty pieces are dropped
      {"x-2025-03-07", LocalDay{2025, 3, 7}},      // pieces that are not integers are skipped
      {"2025-xx-03-07", LocalDay{2025, 3, 7}},
      {"+2025-+03-07", LocalDay{2025, 3, 7}},
      {"2025-13-40", LocalDay{2025, 13, 40}},      // no range check
      {"99999999999999999999-1-2-3", LocalDay{1, 2, 3}},  // too large for 64 bits: skipped
      {"2025-03", none},
      {"2025-03-07-1", none},
      {"", none},
      {"---", none},
      {"++2025-03-07", none},
      {"2025-03-07 ", none},
      {"2025-0x3-07", none},
      {"yesterday", none},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalDay::parse(c.text), c.day) << c.text;
}

TEST(LocalDay, OrderAndHash) {
  EXPECT_LT((LocalDay{2024, 12, 31}), (LocalDay{2025, 1, 1}));
  // Months compare as numbers: 2 comes before 10, although the text 10 sorts before 2.
  EXPECT_LT((LocalDay{2025, 2, 10}), (LocalDay{2025, 10, 2}));
  EXPECT_LE((LocalDay{2025, 2, 10}), (LocalDay{2025, 2, 10}));
  EXPECT_GT((LocalDay{2025, 2, 11}), (LocalDay{2025, 2, 10}));
  EXPECT_GE((LocalDay{2025, 2, 11}), (LocalDay{2025, 2, 10}));
  std::unordered_set<LocalDay> set{{2025, 3, 7}, {2025, 3, 7}, {2025, 7, 3}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(LocalDay, FromDateAroundLocalMidnight) {
  Calendar berlin = zoned("Europe/Berlin");
  // 23:59 and 00:01 local time (CET, UTC+1).
  EXPECT_EQ(LocalDay(at("2025-01-14T22:59:00Z"), berlin), (LocalDay{2025, 1, 14}));
  EXPECT_EQ(LocalDay(at("2025-01-14T23:01:00Z"), berlin), (LocalDay{2025, 1, 15}));
  EXPECT_EQ(LocalDay(at("2025-01-14T23:01:00Z"), Calendar()), (LocalDay{2025, 1, 14}));
  // A date the calendar cannot place gives 1970-01-01.
  EXPECT_EQ(LocalDay(Date(std::numeric_limits<double>::quiet_NaN()), berlin), (LocalDay{1970, 1, 1}));
  EXPECT_EQ(LocalDay(Date::distantFuture() + 86400 * 400, berlin), (LocalDay{1970, 1, 1}));
}

TEST(LocalDay, StartFollowsTheRealLocalMidnight) {
  struct Case {
    const char* zone;
    LocalDay day;
    const char* start;
  };
  // The Berlin rows show the day lengths: 30 March runs from 23:00Z to 22:00Z, 23 hours, and 26
  // October from 22:00Z to 23:00Z, 25 hours.
  const Case cases[] = {
      {"UTC", {2025, 3, 7}, "2025-03-07T00:00:00Z"},
      {"Europe/Berlin", {2025, 3, 30}, "2025-03-29T23:00:00Z"},  // the 23-hour day
      {"Europe/Berlin", {2025, 3, 31}, "2025-03-30T22:00:00Z"},
      {"Europe/Berlin", {2025, 10, 26}, "2025-10-25T22:00:00Z"},  // the 25-hour day
      {"Europe/Berlin", {2025, 10, 27}, "2025-10-26T23:00:00Z"},
      {"America/Sao_Paulo", {2018, 11, 4}, "2018-11-04T03:00:00Z"},  // midnight skipped: starts 01:00
      {"UTC", {2025, 13, 1}, "2026-01-01T00:00:00Z"},  // an impossible day as the calendar resolves it
  };
  for (const auto& c : cases) EXPECT_EQ(c.day.start(zoned(c.zone)), at(c.start)) << c.zone << " " << c.day.description();

  // Fields the calendar cannot build a date from.
  EXPECT_EQ((LocalDay{1'000'000'000'000, 1, 1}).start(Calendar()), Date::distantPast());
  // The smallest 64-bit number cannot be negated or lowered by one without overflow, so plain
  // arithmetic on this month would be undefined.
  EXPECT_EQ((LocalDay{2025, std::numeric_limits<std::int64_t>::min(), 1}).start(Calendar()), Date::distantPast());
}

TEST(LocalDay, AddingDays) {
  struct Case {
    const char* zone;
    LocalDay from;
    std::int64_t days;
    LocalDay to;
  };
  // Days are added on the calendar, not as 86,400 seconds: from midnight on 26 October in Berlin
  // that would reach only 23:00 of the same day. Sixty days back from 2 March 2025 cross 1 day of
  // March, 28 of February and 31 of January. Adding 0 still resolves an impossible day, so
  // 2025-13-01 becomes 2026-01-01.
  const Case cases[] = {
      {"UTC", {2025, 3, 2}, -60, {2025, 1, 1}},
      {"UTC", {2024, 2, 28}, 1, {2024, 2, 29}},
      {"UTC", {2023, 2, 28}, 1, {2023, 3, 1}},
      {"UTC", {2025, 3, 7}, 0, {2025, 3, 7}},
      {"UTC", {2024, 12, 31}, 1, {2025, 1, 1}},
      {"Europe/Berlin", {2025, 3, 2}, -60, {2025, 1, 1}},
      {"Europe/Berlin", {2025, 3, 29}, 1, {2025, 3, 30}},
      {"Europe/Berlin", {2025, 3, 30}, 1, {2025, 3, 31}},
      {"Europe/Berlin", {2025, 3, 31}, -1, {2025, 3, 30}},
      {"Europe/Berlin", {2025, 10, 25}, 1, {2025, 10, 26}},
      {"Europe/Berlin", {2025, 10, 26}, 1, {2025, 10, 27}},
      {"Europe/Berlin", {2025, 10, 27}, -2, {2025, 10, 25}},
      {"America/New_York", {2025, 3, 8}, 1, {2025, 3, 9}},
      {"America/New_York", {2025, 11, 2}, 1, {2025, 11, 3}},
      {"America/Sao_Paulo", {2018, 11, 3}, 1, {2018, 11, 4}},
      {"America/Sao_Paulo", {2018, 11, 4}, 1, {2018, 11, 5}},
      {"UTC", {2025, 13, 1}, 0, {2026, 1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.from.adding(c.days, zoned(c.zone)), c.to) << c.zone << " " << c.from.description() << " + " << c.days;

  // Arithmetic the calendar cannot do falls back without failing.
  EXPECT_EQ((LocalDay{1'000'000'000'000, 1, 1}).adding(1, Calendar()), (LocalDay{1970, 1, 1}));
  LocalDay nearTheEnd(Date::distantFuture() - 86400 * 3, Calendar());
  // When the start is valid but the sum is out of reach, the day itself comes back; a start that
  // cannot be placed gives 1970-01-01 instead.
  EXPECT_EQ(nearTheEnd.adding(std::numeric_limits<std::int64_t>::max(), Calendar()), nearTheEnd);
}

TEST(LocalDay, JSONForms) {
  auto text = json::encode(LocalDay{987, 1, 2}, json::DateStrategy::secondsSince2001);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "\"0987-01-02\"");
  EXPECT_EQ(json::decode<LocalDay>("\"2025-3-7\"", json::DateStrategy::secondsSince2001).value(), (LocalDay{2025, 3, 7}));

  for (const char* bad : {"yesterday", "2025-03"}) {
    // dump() adds the quotes, so the decoder meets a proper JSON string and fails on its content,
    // which the message must repeat.
    auto r = json::decode<LocalDay>(nlohmann::json(bad).dump(), json::DateStrategy::secondsSince2001);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().message, std::string("Bad day ") + bad);
  }
  EXPECT_FALSE(json::decode<LocalDay>("20250307", json::DateStrategy::secondsSince2001));

  // As the keys of an object.
  std::map<LocalDay, int> byDay{{{2025, 3, 7}, 1}, {{987, 1, 2}, 2}};
  auto object = json::encode(byDay, json::DateStrategy::secondsSince2001);
  ASSERT_TRUE(object);
  // Both sides are parsed first, so the order and spacing of the members do not matter.
  EXPECT_EQ(nlohmann::json::parse(*object), nlohmann::json::parse(R"({"2025-03-07": 1, "0987-01-02": 2})"));
  EXPECT_EQ((json::decode<std::map<LocalDay, int>>(*object, json::DateStrategy::secondsSince2001).value()), byDay);

  // One bad key fails the whole map; the good entry is not returned alone.
  auto badKey = json::decode<std::map<LocalDay, int>>(R"({"2025-03-07": 1, "today": 2})",
                                                      json::DateStrategy::secondsSince2001);
  ASSERT_FALSE(badKey);
  EXPECT_EQ(badKey.error().message, "Bad day today");
  EXPECT_FALSE((json::decode<std::map<LocalDay, int>>("[]", json::DateStrategy::secondsSince2001)));
}

}  // namespace VOSSA_FILE
}  // namespace
