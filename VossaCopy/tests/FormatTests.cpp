/*
 * Pins the exact texts that Format makes from durations and dates, and those of the members that
 * belong to Copy itself. The duration tests run tables of seconds and expected text through one
 * formatter each, with negative, NaN and infinite input among the rows. Each formatter has its own
 * rounding, so a row can't be moved from one table to another unchecked. The English expectations
 * depend on the language being set before the first lookup, while the clock tests pass locale and
 * zone explicitly.
 */
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace vossa;
using namespace vossa::copy;

namespace {
namespace VOSSA_FILE {

// The catalogue of this test program is chosen once per process: make it English whatever the
// machine's settings.
const bool formatTestsInEnglish = [] {
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  return true;
}();

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct DurationCase {
  double seconds;
  std::string text;
};


// Rounds up to whole minutes once a full minute is reached: 60.5 s gives "2 m", and 3541 s gives
// 60 minutes, shown as "1 h" with the zero minutes left out.
TEST(Format, Remaining) {
  const DurationCase cases[] = {
      {0, "under a minute"},      {30, "under a minute"},  {59.9, "under a minute"}, {-5, "under a minute"},
      {-kInf, "under a minute"},  {kNaN, "under a minute"}, {60, "1 m"},            {60.5, "2 m"},
      {3540, "59 m"},             {3541, "1 h"},           {3600, "1 h"},           {3601, "1 h 1 m"},
      {5400, "1 h 30 m"},         {7200, "2 h"},
      // Beyond every real duration: clamped, never undefined behaviour.
      {kInf, "2500000000000000 h"}, {1e300, "2500000000000000 h"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::remaining(c.seconds), c.text) << c.seconds;
}

// Rounds up to whole seconds, so 0.2 still shows "0:01". Minutes never roll over into hours:
// 5400.5 becomes 5401 s, which is 90:01.
TEST(Format, Countdown) {
  const DurationCase cases[] = {
      {0, "0:00"},      {0.2, "0:01"},     {59, "0:59"}, {61, "1:01"}, {3600, "60:00"}, {5400.5, "90:01"},
      {-30, "0:00"},    {kNaN, "0:00"},    {-kInf, "0:00"},
      {kInf, "150000000000000000:00"},    {1e300, "150000000000000000:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::countdown(c.seconds), c.text) << c.seconds;
}

// shortMinutes rounds up, so a single second is "1m", and it has no hours. screenTime rounds to
// the nearest minute with halves going up: 29 s is 0, 30 s is 1, and 3570 s is 59.5 minutes, hence
// "1 h 0 m" with the zero kept.
TEST(Format, ShortMinutesAndScreenTime) {
  const DurationCase shortCases[] = {{0, "0m"},    {1, "1m"},     {60, "1m"},      {61, "2m"},
                                     {1500, "25m"}, {-1, "0m"},   {kNaN, "0m"},    {kInf, "150000000000000000m"}};
  for (const auto& c : shortCases) EXPECT_EQ(Format::shortMinutes(c.seconds), c.text) << c.seconds;

  const DurationCase screenCases[] = {{0, "0 m"},        {29, "0 m"},         {30, "1 m"},  {89, "1 m"},
                                      {90, "2 m"},       {3570, "1 h 0 m"},   {3600, "1 h 0 m"},
                                      {5400, "1 h 30 m"}, {-100, "0 m"},       {kNaN, "0 m"},
                                      {kInf, "2500000000000000 h 0 m"}};
  for (const auto& c : screenCases) EXPECT_EQ(Format::screenTime(c.seconds), c.text) << c.seconds;
}

TEST(Format, TimeFollowsTheLocaleAndTheZone) {
  const Date date = *json::parseISO8601("2024-01-15T21:15:00Z");
  const auto london = *TimeZone::fromIdentifier("Europe/London");
  const auto newYork = *TimeZone::fromIdentifier("America/New_York");
  EXPECT_EQ(Format::time(date, Locale("en_GB"), london), "21:15");
  EXPECT_EQ(Format::time(date, Locale("en_GB"), newYork), "16:15");
  EXPECT_EQ(Format::time(date, Locale("de_DE"), *TimeZone::fromIdentifier("Europe/Berlin")), "22:15");
  // A 12-hour clock with a day period; ICU puts a narrow no-break space before it.
  EXPECT_EQ(Format::time(date, Locale("en_US"), newYork), "4:15\u202FPM");
  // Alternating between formatters gives each its own result.
  EXPECT_EQ(Format::time(date, Locale("en_GB"), london), "21:15");
  // A date that is not a number gives an empty text.
  EXPECT_EQ(Format::time(Date(kNaN), Locale("en_GB"), london), "");
}

TEST(Copy, OwnMembersInEnglish) {
  EXPECT_EQ(Copy::sentences("A.", "B."), "A. B.");
  EXPECT_EQ(Copy::hoursAndMinutes("1 h", "5 m"), "1 h 5 m");
  EXPECT_EQ(Copy::spokenPair("Safari", "on"), "Safari, on");
  EXPECT_EQ(Copy::listSeparator(), ", ");
  EXPECT_EQ(Copy::When::on("Monday", "09:00"), "on Monday at 09:00");
  EXPECT_EQ(Copy::When::tomorrow("09:00"), "tomorrow at 09:00");
  EXPECT_EQ(Copy::ReadyMade::games(), "Games");
  // A fixed text is looked up once and kept: every read gives the same stored text.
  EXPECT_EQ(&Copy::focusName(), &Copy::focusName());
  EXPECT_EQ(Copy::focusName(), "Focus");
  EXPECT_EQ(Copy::shownLanguage(), "en");
  EXPECT_EQ(Copy::website(""), "https://vossa.example/");
  EXPECT_EQ(Copy::website("faq#g-ultra"), "https://vossa.example/faq#g-ultra");
  // A path that does not make an address.
  EXPECT_EQ(Copy::website("a page"), "file:///");
  // A second "#" is refused, though a single one passes above.
  EXPECT_EQ(Copy::website("faq#a#b"), "file:///");
}

}  // namespace VOSSA_FILE
}  // namespace
