// Dates, ranges and weekday names in the caller's locale and zone. The suite also runs under other
// TZ and LANG settings (Foundation/CMakeLists.txt), where every text must stay the same.
#include <Foundation/DateText.h>
#include <Foundation/ListFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vossa {
namespace {
namespace VOSSA_FILE {

// The constants built with this are instants, not calendar days. The day they fall on is settled
// later, by the zone handed to the formatter.
Date unixTime(double seconds) { return Date::fromTimeIntervalSince1970(seconds); }
// Calling value() makes an identifier that does not resolve stop the test with an exception, so no
// case can carry on quietly in some other zone.
TimeZone zone(const char* identifier) { return TimeZone::fromIdentifier(identifier).value(); }

// 1 November 2025 00:00 in Tokyo, still 31 October in UTC and Honolulu.
const Date novemberFirstInTokyo = unixTime(1761922800);
// 14 May 2026 00:00 and 20 May 2026 23:59:59 in London.
const Date may14InLondon = unixTime(1778713200);
// The last second of the seventh London day, 604,799 seconds after the start. One second more
// would already be 21 May there.
const Date may20EndInLondon = unixTime(1779317999);

// Each row formats the same instant, so a difference in the text can come only from the row's
// zone, locale or skeleton. That instant is 15:00 on 31 October in UTC and 05:00 in Honolulu.
TEST(DateText, SkeletonsFollowTheGivenZoneAndLocale) {
  struct Case {
    const char* zone;
    const char* locale;
    const char* skeleton;
    const char* text;
  };
  // Locales, zones and skeletons alternate, so a formatter kept for one must never answer another.
  const Case cases[] = {
      {"Asia/Tokyo", "en_GB", "dMMMM", "1 November"},
      {"Asia/Tokyo", "en_US", "dMMMM", "November 1"},
      {"Asia/Tokyo", "de", "dMMMM", "1. November"},
      {"UTC", "en_GB", "dMMMM", "31 October"},
      {"Asia/Tokyo", "en_GB", "EEEEdMMMM", "Saturday, 1 November"},
      {"Pacific/Honolulu", "de", "dMMMM", "31. Oktober"},
      {"Asia/Tokyo", "en_GB", "dMMMM", "1 November"},
      // The Gregorian year, whatever calendar the locale prefers.
      {"Asia/Tokyo", "ja_JP@calendar=japanese", "y", "2025年"},
      {"Asia/Tokyo", "th_TH", "y", "2025"},
  };
  // Table order matters here. The first and seventh rows ask the same question with five others
  // between them, so a formatter wrongly reused along the way would show up as a wrong text.
  for (const Case& c : cases) {
    EXPECT_EQ(formatSkeleton(novemberFirstInTokyo, c.skeleton, Locale(c.locale), zone(c.zone)), c.text)
        << c.zone << " " << c.locale << " " << c.skeleton;
  }
}

// True when the text holds the fields, each after the one before.
bool holdsInOrder(const std::string& text, const std::vector<std::string>& fields) {
  // Where the next search begins. With "Wednesday, 20 May", finding "Wednesday" moves it to 9, and
  // "20", found at 11, moves it to 13. Asked for "May" before "20", the search resumes after the
  // final "May", finds no "20" and the answer is false.
  std::size_t from = 0;
  for (const std::string& field : fields) {
    const std::size_t at = text.find(field, from);
    // Must come before the addition below, since npos plus a length would wrap round to a small
    // offset and restart the search near the front.
    if (at == std::string::npos) return false;
    from = at + field.size();
  }
  // An empty list of fields also ends here and counts as held.
  return true;
}

// Only the order of the fields is pinned, not the punctuation between them, so a comma more or
// less in the locale data does not fail the test.
TEST(DateText, TheDateLineHoldsWeekdayDayAndMonthInTheLocalesOrder) {
  const Date wednesday = unixTime(1779278400);  // Wednesday 20 May 2026, 12:00 UTC
  const std::string british = formatSkeleton(wednesday, "EEEEdMMMM", Locale("en_GB"), TimeZone::utc());
  const std::string american = formatSkeleton(wednesday, "EEEEdMMMM", Locale("en_US"), TimeZone::utc());
  EXPECT_TRUE(holdsInOrder(british, {"Wednesday", "20", "May"})) << british;
  EXPECT_TRUE(holdsInOrder(american, {"Wednesday", "May", "20"})) << american;
  for (const std::string& text : {british, american}) {
    // The skeleton asks for neither a year nor a time. A colon would betray a clock reading such
    // as 12:00.
    EXPECT_EQ(text.find("2026"), std::string::npos) << text;
    EXPECT_EQ(text.find(':'), std::string::npos) << text;
  }
}

// The end instant's own day belongs to the named range, which is why the ends used here lie one
// second before midnight in their zone.
TEST(DateText, IntervalsNameWhatBothEndsShareOnce) {
  struct Case {
    Date start, end;
    const char* zone;
    const char* locale;
    const char* text;
  };
  // In UTC the first pair runs from 23:00 on 13 May to 22:59:59 on 20 May, so only the first day
  // changes. The New York pair runs from 00:00 on 28 May to 23:59:59 on 3 June. Equal ends give a
  // single date with no dash.
  const Case cases[] = {
      {may14InLondon, may20EndInLondon, "Europe/London", "en_GB", "14–20 May"},
      // The same instants in UTC start an hour earlier, on 13 May.
      {may14InLondon, may20EndInLondon, "UTC", "en_GB", "13–20 May"},
      {may14InLondon, may14InLondon, "Europe/London", "en_GB", "14 May"},
      // Across a month both months are named; ICU puts thin spaces around the dash.
      {unixTime(1779940800), unixTime(1780545599), "America/New_York", "en_US", "May 28\u2009–\u2009June 3"},
      {may14InLondon, may20EndInLondon, "Europe/London", "de", "14.–20. Mai"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatInterval(c.start, c.end, "dMMMM", Locale(c.locale), zone(c.zone)), c.text)
        << c.zone << " " << c.locale;
  }
  // A date and a range of the same skeleton, locale and zone each keep a formatter of their own.
  const Locale british("en_GB");
  const TimeZone london = zone("Europe/London");
  // The date is asked for both before and after the range. The second answer shows that formatting
  // a range leaves the date formatter's result as it was.
  EXPECT_EQ(formatSkeleton(may14InLondon, "dMMMM", british, london), "14 May");
  EXPECT_EQ(formatInterval(may14InLondon, may20EndInLondon, "dMMMM", british, london), "14–20 May");
  EXPECT_EQ(formatSkeleton(may14InLondon, "dMMMM", british, london), "14 May");
}

// Position is what identifies a day: index 0 is Sunday even in German, where calendars usually
// begin the week on Monday. The very short names cannot serve as keys, because letters repeat,
// such as T for Tuesday and Thursday.
TEST(DateText, WeekdaySymbolsStartOnSunday) {
  using Names = std::array<std::string, 7>;
  struct Case {
    const char* locale;
    WeekdayWidth width;
    Names names;
  };
  const Case cases[] = {
      {"en_GB", WeekdayWidth::full, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}},
      {"en_GB", WeekdayWidth::abbreviated, {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}},
      {"en_GB", WeekdayWidth::veryShort, {"S", "M", "T", "W", "T", "F", "S"}},
      {"de", WeekdayWidth::full, {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"}},
      {"de", WeekdayWidth::abbreviated, {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."}},
      {"de", WeekdayWidth::veryShort, {"S", "M", "D", "M", "D", "F", "S"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdaySymbols(Locale(c.locale), c.width), c.names) << c.locale << " " << static_cast<int>(c.width);
  }
}

// Two names take just the conjunction, while three take a comma and then the conjunction, with no
// comma before it in British English or German. A single name comes back unchanged.
TEST(DateText, NamesAreJoinedInTheGivenLocale) {
  struct Case {
    const char* locale;
    std::vector<std::string> names;
    const char* text;
  };
  const Case cases[] = {
      {"en_GB", {"P", "Q"}, "P and Q"},
      {"de", {"P", "Q"}, "P und Q"},
      {"en_GB", {"P", "Q", "R"}, "P, Q and R"},
      {"de", {"P", "Q", "R"}, "P, Q und R"},
      {"de", {"P"}, "P"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinedList(c.names, Locale(c.locale)), c.text) << c.locale;
}

// Failure is reported as missing text, not by an exception or a placeholder. The rule covers
// finite but extreme dates too, and skeletons holding quotes, digits or bytes that are not UTF-8.
TEST(DateText, BadInputGivesNoText) {
  const Locale british("en_GB");
  const TimeZone london = zone("Europe/London");
  // NaN makes every ordered comparison false, so a check that the end is before the start would
  // not notice it. That is why it is tried at both ends of an interval.
  const Date nan(std::numeric_limits<double>::quiet_NaN());
  struct Case {
    const char* what;
    std::string text;
  };
  // All the texts are produced while this table is built; the loop only compares them, and the
  // label tells which input failed.
  const Case cases[] = {
      {"NaN date", formatSkeleton(nan, "dMMMM", british, london)},
      {"infinite date", formatSkeleton(Date(INFINITY), "dMMMM", british, london)},
      {"distant future", formatSkeleton(Date::distantFuture(), "dMMMM", british, london)},
      {"past the distant future", formatSkeleton(Date(1e300), "dMMMM", british, london)},
      {"distant past", formatSkeleton(Date::distantPast(), "dMMMM", british, london)},
      {"empty skeleton", formatSkeleton(may14InLondon, "", british, london)},
      {"quotes", formatSkeleton(may14InLondon, "''", british, london)},
      {"quoted text", formatSkeleton(may14InLondon, "d'x'", british, london)},
      {"invalid bytes", formatSkeleton(may14InLondon, "\xff\xfe", british, london)},
      {"digits", formatSkeleton(may14InLondon, "12", british, london)},
      {"interval from NaN", formatInterval(nan, may20EndInLondon, "dMMMM", british, london)},
      {"interval to NaN", formatInterval(may14InLondon, nan, "dMMMM", british, london)},
      {"interval to the distant future", formatInterval(may14InLondon, Date::distantFuture(), "dMMMM", british, london)},
      {"interval ending before it starts", formatInterval(may20EndInLondon, may14InLondon, "dMMMM", british, london)},
      {"interval with quotes", formatInterval(may14InLondon, may20EndInLondon, "''", british, london)},
      {"interval with invalid bytes", formatInterval(may14InLondon, may20EndInLondon, "\xff", british, london)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, "") << c.what;
}

TEST(DateText, AnUnknownLocaleWritesAsTheRootLocale) {
  // Not as the process's default locale, which LANG would choose.
  const Locale unknown("xx_YY"), root("und");
  const TimeZone tokyo = zone("Asia/Tokyo");
  // The root text is computed instead of spelled out, so the test depends on the two locales
  // agreeing and not on the wording of the root data.
  const std::string rootText = formatSkeleton(novemberFirstInTokyo, "dMMMM", root, tokyo);
  // Without this, a formatter that failed for both locales would give two equal empty results and
  // the next comparison would pass.
  EXPECT_NE(rootText, "");
  EXPECT_EQ(formatSkeleton(novemberFirstInTokyo, "dMMMM", unknown, tokyo), rootText);
  EXPECT_EQ(formatInterval(may14InLondon, may20EndInLondon, "dMMMM", unknown, tokyo),
            formatInterval(may14InLondon, may20EndInLondon, "dMMMM", root, tokyo));
  EXPECT_EQ(weekdaySymbols(unknown, WeekdayWidth::full), weekdaySymbols(root, WeekdayWidth::full));
  // Guards the comparison above in the same way: two arrays of blank names would be equal as well.
  EXPECT_NE(weekdaySymbols(unknown, WeekdayWidth::full)[0], "");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa
