/*
 * Checks the texts, symbol, progress, numbers and links that a widget content derives from a
 * moment. Moments come from the fixtures, or from JSON text that is written to a temporary folder
 * and read back as a snapshot; content() then applies a British locale and a Berlin calendar. The
 * dates are fixed around 12 October 2026, so the expected times and weekdays can be literals.
 * Breathe contents are built from a breath alone, without a moment. The last two tests feed in
 * extreme and damaged values and check that the results stay bounded.
 */
#include <VossaWidgetsUI/WidgetContent.h>
#include <VossaWidgetsUI/WidgetFixtures.h>

#include "WidgetWords.h"

#include <SharedState/SharedFile.h>

#include <VossaDesign/Palette.h>
#include <VossaDesign/Symbols.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <support/Calendars.h>
#include <support/TempFolder.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::VossaLink;
using shared::WidgetMoment;
using shared::WidgetSnapshot;
using State = WidgetContent::State;
using Level = WidgetSnapshot::Level;

const Locale enGB("en_GB");
const Calendar berlin = testsupport::zonedCalendar("Europe/Berlin");

// 12 October 2026 (a Monday) in Berlin.
Date at(int hour, int minute, int day = 12) { return WidgetFixtures::date(hour, minute, day, berlin); }

// Passes the locale and calendar explicitly, so the expected texts don't depend on the machine's
// region or time zone.
WidgetContent content(const WidgetMoment& moment) { return WidgetContent(moment, enGB, berlin); }

// The `now` fixture with another state.
WidgetMoment momentWith(WidgetSnapshot::State state, Date date = at(10, 48)) {
  // The block count, today's numbers and the week stay those of the fixture; only the date and the
  // state are replaced.
  WidgetMoment m = WidgetFixtures::moment(State::now, berlin);
  m.date = date;
  m.state = std::move(state);
  return m;
}

WidgetSnapshot::Running running(std::string name, Date start, std::optional<Date> end,
                                std::vector<std::string> listNames = {},
                                std::optional<WidgetSnapshot::Unlock> unlock = std::nullopt) {
  // The two empty arguments are the list of names and the look. Without a look, a Block is
  // expected to show "shield" in "lavender".
  return WidgetSnapshot::Running(std::move(name), std::nullopt, std::nullopt, start, end, Level::firm,
                                 std::move(listNames), std::move(unlock));
}

// The part of a content that depends on the state.
struct Lines {
  State state;
  std::optional<std::string> kicker;
  std::string smallTitle;
  std::string smallDetail;
  std::string detail;
  std::string symbol;
  std::string tone;
  // The fraction of time left, not of time passed; empty when the content has no progress to show.
  std::optional<double> progress;
  bool showsRing;
  VossaLink link;
};

void expectLines(const WidgetContent& c, const Lines& e) {
  EXPECT_EQ(c.state, e.state);
  EXPECT_EQ(c.kicker, e.kicker);
  EXPECT_EQ(c.smallTitle, e.smallTitle);
  // In the rows tested here the title equals the small title, so Lines has no field of its own for
  // it.
  EXPECT_EQ(c.title, e.smallTitle);
  EXPECT_EQ(c.smallDetail, e.smallDetail);
  EXPECT_EQ(c.detail, e.detail);
  EXPECT_EQ(c.symbol, e.symbol);
  EXPECT_EQ(c.tone, e.tone);
  // Guards the dereference below. A failed ASSERT leaves this helper only, so the calling loop
  // still goes on to its next row.
  ASSERT_EQ(c.progress.has_value(), e.progress.has_value());
  if (e.progress) {
    EXPECT_NEAR(*c.progress, *e.progress, 1e-9);
  }
  // The medium breathe part and the progress exclude each other: one is shown exactly when the
  // other is missing.
  EXPECT_EQ(c.showsMediumBreathe(), !e.progress.has_value());
  EXPECT_EQ(c.showsRing, e.showsRing);
  EXPECT_EQ(c.link, e.link);
}

TEST(WidgetContentTests, LinesByState) {
  const VossaLink today = VossaLink::today();
  WidgetMoment pausedWithoutBlocks = WidgetFixtures::moment(State::paused, berlin);
  // The paused fixture has 3 Blocks and mentions them in its detail; with 0 the detail invites to
  // open the app instead.
  pausedWithoutBlocks.blockCount = 0;
  WidgetMoment nothing = momentWith(WidgetSnapshot::State::nothingScheduled());

  struct Row {
    const char* name;
    WidgetMoment moment;
    Lines expected;
  };
  // Progress is what is left divided by the full length: at 10:48 a Block from 9:00 to 12:00 has
  // 72 of 180 minutes left, so 0.4. A Block without an end takes the moment as its end, giving
  // "until 10:48" and 0. One that ended at 10:00 keeps that time, and its progress stops at 0
  // instead of going negative. Several names are joined with a dot, and an unlock replaces the
  // time left in the detail. The no-break spaces keep a duration on one line.
  const Row rows[] = {
      {"the sample Block", WidgetFixtures::moment(State::now, berlin),
       {State::now, "Now", "Deep Work", "until 12:00", "Until 12:00 · 1\u00A0h\u00A012\u00A0m left", "book",
        "lavender", 72.0 / 180, false, today}},
      {"paused, even over a running Block", WidgetFixtures::moment(State::paused, berlin),
       {State::paused, "Paused", "Blocking is paused", "Breathe now still works", "Your 3 Blocks are saved.", "pause",
        "lavender", std::nullopt, false, today}},
      {"paused without Blocks", pausedWithoutBlocks,
       {State::paused, "Paused", "Blocking is paused", "Breathe now still works", "Open Vossa to block again.",
        "pause", "lavender", std::nullopt, false, today}},
      {"a Block with an unlock",
       momentWith(WidgetSnapshot::State::block(
           running("Deep Work", at(9, 0), at(12, 0), {}, WidgetSnapshot::Unlock{"Slack", at(10, 42)}))),
       {State::now, "Now", "Deep Work", "until 12:00", "Slack open until 10:42", "shield", "lavender", 72.0 / 180,
        false, today}},
      {"a Block without an end", momentWith(WidgetSnapshot::State::block(running("Evening", at(9, 0), std::nullopt))),
       {State::now, "Now", "Evening", "until 10:48", "Until 10:48 · under\u00A0a\u00A0minute left", "shield",
        "lavender", 0.0, false, today}},
      {"several Blocks, one already past its end",
       momentWith(WidgetSnapshot::State::block(WidgetSnapshot::Running(
           "Deep Work", std::vector<std::string>{"Deep Work", "Reading"}, WidgetSnapshot::Look{"coral", "flame"},
           at(9, 0), at(10, 0), Level::gentle, {}))),
       {State::now, "Now", "Deep Work · Reading", "until 10:00", "Until 10:00 · under\u00A0a\u00A0minute left",
        "flame", "coral", 0.0, false, today}},
      {"the sample focus", WidgetFixtures::moment(State::focus, berlin),
       {State::focus, "Focus", "38 min left", "ends 11:30", "Ends at 11:30 · Social, Chat", "timer", "lavender",
        38.0 / 50, true, today}},
      {"a Focus filter",
       momentWith(WidgetSnapshot::State::focusFilter(running("Evenings", at(9, 0), std::nullopt, {"Social", "Chat"}))),
       {State::now, "Now", "Evenings", "Social and Chat quiet", "Social and Chat quiet · Firm", "moon", "lavender",
        std::nullopt, false, today}},
      {"the next Block, crossing midnight", WidgetFixtures::moment(State::next, berlin),
       {State::next, "Next", "Wind Down", "22:00 · Firm", "22:00 – 07:00 · Firm", "moon", "mauve", std::nullopt,
        false, today}},
      {"nothing scheduled", nothing,
       {State::none, std::nullopt, "No Blocks this week", "Breathe now still works",
        "Your Blocks are off this week. Breathe now still works.", "moon", "lavender", std::nullopt, false, today}},
      {"no Blocks", WidgetFixtures::moment(State::none, berlin),
       {State::none, std::nullopt, "No Blocks yet", "Set one up in Vossa", "Open Vossa to set one up.", "shield",
        "lavender", std::nullopt, false, VossaLink::main()}},
  };
  for (const Row& row : rows) {
    // Adds the row's name to failures reported inside expectLines, whose own line numbers are the
    // same for each row.
    SCOPED_TRACE(row.name);
    expectLines(content(row.moment), row.expected);
  }
}

TEST(WidgetContentTests, FocusMinutesAreRoundedUpAndListsAreOptional) {
  struct Row {
    double secondsLeft;
    std::vector<std::string> lists;
    const char* title;
    const char* detail;
  };
  const Date now = at(10, 48);
  // Minutes left go up to the next whole minute, while the end time drops its seconds: 59 s after
  // 10:48 gives "1 min left" but "Ends at 10:48". Exactly 120 s stays 2. An hour is still written
  // as 60 minutes, and an end five minutes ago gives 0 with its real time, 10:43. Without lists
  // the dot after the time is left out too.
  const Row rows[] = {
      {59, {"Social"}, "1 min left", "Ends at 10:48 · Social"},
      {30.5, {}, "1 min left", "Ends at 10:48"},
      {120, {}, "2 min left", "Ends at 10:50"},
      {3600, {"Social", "Chat", "News"}, "60 min left", "Ends at 11:48 · Social, Chat, News"},
      {-300, {}, "0 min left", "Ends at 10:43"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.secondsLeft);
    const auto c = content(
        momentWith(WidgetSnapshot::State::focus(running("Focus", at(10, 0), now + row.secondsLeft, row.lists)), now));
    EXPECT_EQ(c.title, row.title);
    EXPECT_EQ(c.detail, row.detail);
  }
}

TEST(WidgetContentTests, DayTimeNamesTheDayRelativeToNow) {
  // The 12th is a Monday, so the 13th is "Tomorrow" and the 14th "Wed". An earlier time on the
  // same day, such as 00:00, has no day name, and the day before gets its weekday like any other
  // day.
  const Words words{enGB, berlin, at(10, 48)};
  EXPECT_EQ(words.dayTime(at(22, 0)), "22:00");
  EXPECT_EQ(words.dayTime(at(0, 0)), "00:00");
  EXPECT_EQ(words.dayTime(at(22, 0, 13)), "Tomorrow 22:00");
  EXPECT_EQ(words.dayTime(at(22, 0, 14)), "Wed 22:00");
  EXPECT_EQ(words.dayTime(at(9, 0, 11)), "Sun 09:00");
  // Midnight in Berlin is still the previous day in New York.
  const Words newYork{enGB, testsupport::zonedCalendar("America/New_York"), at(10, 48)};
  // Half past midnight on the 13th in Berlin is 18:30 on the 12th in New York, where now is 04:48
  // on the 12th. The day is thus compared in the calendar's zone, and "Tomorrow" would be wrong
  // here.
  EXPECT_EQ(newYork.dayTime(at(0, 30, 13)), "18:30");
}

TEST(WidgetContentTests, TodaysNumbersAndTheWeekBars) {
  WidgetMoment m = WidgetFixtures::moment(State::now, berlin);
  // After the start come the breaths, the minutes breathed and the times stayed off. A 0 is
  // written as a dash, and 2048 without a thousands separator.
  m.today = WidgetSnapshot::Day{at(0, 0), 0, 7, 2048};
  m.week = {WidgetSnapshot::Day{at(0, 0, 9), 9, 9, 2}, WidgetSnapshot::Day{at(0, 0, 10), 9, 9, 0},
            WidgetSnapshot::Day{at(0, 0, 11), 0, 0, 8}, WidgetSnapshot::Day{at(0, 0, 12), 0, 7, 4}};
  const auto c = content(m);
  EXPECT_EQ(c.numbers, (std::vector<WidgetContent::Number>{
                           {"\u2014", "breaths"}, {"7", "min breathed"}, {"2048", "stayed off"}}));
  // A bar's height is the day's stayed-off count divided by the week's largest: 2, 0, 8 and 4 give
  // 0.25, 0, 1 and 0.5. The 9 breaths on the first two days have no effect. The flag is set for
  // the day of the moment, Monday the 12th.
  EXPECT_EQ(c.week, (std::vector<WidgetContent::Bar>{
                        {"F", 0.25, false}, {"S", 0, false}, {"S", 1, false}, {"M", 0.5, true}}));

  // With a largest count of 0 the height must be 0 and not the result of 0 / 0.
  m.week = {WidgetSnapshot::Day{at(0, 0), 0, 0, 0}};
  EXPECT_EQ(content(m).week, (std::vector<WidgetContent::Bar>{{"M", 0, true}}));
  m.week.clear();
  EXPECT_TRUE(content(m).week.empty());
  EXPECT_EQ(content(WidgetFixtures::moment(State::none, berlin)).week,
            (std::vector<WidgetContent::Bar>{{"T", 0, false}, {"W", 0, false}, {"T", 0, false}, {"F", 0, false},
                                             {"S", 0, false}, {"S", 0, false}, {"M", 0, true}}));
}

TEST(WidgetContentTests, TheSentenceSaysEachFullStopOnce) {
  // The detail already ends with a full stop here, so the sentence must not add another; the focus
  // detail below has none and gets one. The state's kicker and its colon are left out when there
  // is no kicker.
  EXPECT_EQ(content(WidgetFixtures::moment(State::paused, berlin)).sentence,
            "Vossa. Paused: Blocking is paused, Your 3 Blocks are saved. Today: 1 breaths, 1 minutes breathed, "
            "stayed off 0 times.");
  EXPECT_EQ(content(WidgetFixtures::moment(State::none, berlin)).sentence,
            "Vossa. No Blocks yet, Open Vossa to set one up. Nothing counted yet today.");
  EXPECT_EQ(content(WidgetFixtures::moment(State::focus, berlin)).sentence,
            "Vossa. Focus: 38 min left, Ends at 11:30 · Social, Chat. Today: 4 breaths, 9 minutes breathed, stayed "
            "off 6 times.");
  WidgetMoment stayedOffOnly = WidgetFixtures::moment(State::none, berlin);
  // One count above 0 is enough to replace "Nothing counted yet today" with the full list, zeros
  // included.
  stayedOffOnly.today.stayedOff = 2;
  EXPECT_TRUE(content(stayedOffOnly).sentence.ends_with("Today: 0 breaths, 0 minutes breathed, stayed off 2 times."));
  for (State state : domain::allCases<State>()) {
    // Breathe is skipped because its content comes from WidgetContent::breathe and not from a
    // moment.
    if (state == State::breathe) continue;
    EXPECT_EQ(content(WidgetFixtures::moment(state, berlin)).sentence.find(".."), std::string::npos)
        << domain::rawValue(state);
  }
}

TEST(WidgetContentTests, TheBreatheContentFollowsThePreset) {
  // The 5 minutes have to arrive unchanged in the detail, the minutes field, the sentence and the
  // link. An unknown style, tested last, is named "Calm".
  const auto c = WidgetContent::breathe(WidgetSnapshot::Breath{"reset", 5});
  EXPECT_EQ(c.state, State::breathe);
  EXPECT_EQ(c.kicker, std::nullopt);
  EXPECT_EQ(c.title, "Breathe now");
  EXPECT_EQ(c.smallTitle, "Breathe now");
  EXPECT_EQ(c.detail, "5 min · Reset");
  EXPECT_EQ(c.smallDetail, "5 min · Reset");
  EXPECT_EQ(c.symbol, "circle.circle");
  EXPECT_TRUE(c.showsMediumBreathe());
  EXPECT_TRUE(c.numbers.empty());
  EXPECT_TRUE(c.week.empty());
  EXPECT_EQ(c.breatheMinutes, 5);
  EXPECT_EQ(c.sentence, "Vossa, Breathe now, 5 minute. Opens a breath.");
  EXPECT_EQ(c.link, VossaLink::breathe("reset", 5));
  EXPECT_EQ(WidgetContent::breathe(WidgetSnapshot::Breath{"unknown", 1}).detail, "1 min · Calm");
}

// Dates far from now, or not dates at all, give counts within their bounds and never undefined
// behaviour (the sanitizer build checks the conversions).
TEST(WidgetContentTests, FarAndNonFiniteEndsGiveBoundedCounts) {
  const Date now = at(10, 48);
  struct Row {
    // Seconds since the reference date and not since now, which is why the finite rows add now's
    // own value.
    double end;
    const char* focusTitle;
    const char* blockLeft;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Counts stop at 10000000 minutes, which is 166666 h 40 m. The second row lies exactly on that
  // limit, as 600,000,000 s / 60 is 10,000,000. Infinity does not count as far away: both
  // infinities and NaN give nothing left, like an end in the past.
  const Row rows[] = {
      {now.timeIntervalSinceReferenceDate() + 1e15, "10000000 min left", "166666\u00A0h\u00A040\u00A0m"},
      {now.timeIntervalSinceReferenceDate() + 600'000'000, "10000000 min left", "166666\u00A0h\u00A040\u00A0m"},
      {now.timeIntervalSinceReferenceDate() - 1e15, "0 min left", "under\u00A0a\u00A0minute"},
      {inf, "0 min left", "under\u00A0a\u00A0minute"},
      {-inf, "0 min left", "under\u00A0a\u00A0minute"},
      {std::nan(""), "0 min left", "under\u00A0a\u00A0minute"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.end);
    const auto focus = content(momentWith(WidgetSnapshot::State::focus(running("Focus", now, Date(row.end))), now));
    EXPECT_EQ(focus.title, row.focusTitle);
    ASSERT_TRUE(focus.progress);
    // A NaN progress fails here as well, since comparisons with NaN are false. The focus starts at
    // now, so its length is the same odd value as the time left.
    EXPECT_GE(*focus.progress, 0);
    EXPECT_LE(*focus.progress, 1);
    const auto block = content(momentWith(WidgetSnapshot::State::block(running("Block", now, Date(row.end))), now));
    // Searches for the duration alone, because the detail begins with a clock time that the table
    // doesn't state.
    EXPECT_NE(block.detail.find(std::string(row.blockLeft) + " left"), std::string::npos) << block.detail;
  }
}

// What a damaged or hostile "widgets.json" gives: either no snapshot (the widgets show the
// fallback moment) or a snapshot whose content stays within its bounds; names stay plain text.
TEST(WidgetContentTests, BadSnapshotFilesGiveBoundedContent) {
  testsupport::TempFolder folder;
  const shared::SharedFile<WidgetSnapshot> file(WidgetSnapshot::fileName, folder.path());
  // 10:52 in Berlin is 08:52 UTC, after the phase's start at 08:00 and before the horizon on the
  // next day, so the snapshot's single phase applies.
  const Date now = at(10, 52);
  const std::string iso = "2026-10-12T08:";  // 10:xx in Berlin
  // Assembles the file as raw text, so that a row can insert values no encoder would write, such
  // as a bare NaN. The state, the breath and the days vary; the other fields stay well formed, so
  // a row's outcome comes from the part it changed.
  const auto snapshotText = [&](const std::string& state, const std::string& breathe, const std::string& days) {
    return R"({"blockCount":3,"blocks":[],"breathe":)" + breathe + R"(,"days":)" + days +
           R"(,"focusMinutes":50,"horizon":"2026-10-13T08:00:00Z","isRunning":true,"lists":[],"phases":[{"start":")" +
           iso + R"(00:00Z","state":)" + state + R"(}],"writtenAt":")" + iso + R"(00:00Z"})";
  };
  const std::string calm = R"({"minutes":1,"style":"calm"})";
  const std::string noDays = "[]";
  // This focus ends at 10:30, before now, so the rows that use it check the detail and not the
  // minutes left.
  const auto focusWithLists = [&](const std::string& lists) {
    return R"({"focus":{"_0":{"end":")" + iso + R"(30:00Z","level":"firm","listNames":)" + lists +
           R"(,"name":"Focus","names":["Focus"],"start":")" + iso + R"(00:00Z"}}})";
  };
  std::string manyLists = "[";
  // Puts a comma before each name but the first, giving "L0","L1" and so on up to "L9999".
  for (int i = 0; i < 10000; ++i) manyLists += (i ? ",\"L" : "\"L") + std::to_string(i) + "\"";
  manyLists += "]";

  struct Row {
    const char* name;
    std::string text;
    // Gets the status content and the breathe content of the same moment, as one damaged field can
    // reach both.
    std::function<void(const WidgetContent& status, const WidgetContent& breathe)> check;
  };
  const Row rows[] = {
      {"an unknown state word", snapshotText(R"({"sleeping":{}})", calm, noDays),
       [](const WidgetContent& c, const WidgetContent&) {
         EXPECT_EQ(c.title, "No Blocks yet");
         EXPECT_EQ(c.link, VossaLink::main());
       }},
      {"NaN minutes", snapshotText(R"({"noBlocks":{}})", R"({"minutes":NaN,"style":"calm"})", noDays),
       [](const WidgetContent& c, const WidgetContent& b) {
         EXPECT_EQ(c.title, "No Blocks yet");
         EXPECT_EQ(b.breatheMinutes, 1);  // the fallback's breath
       }},
      {"negative minutes", snapshotText(R"({"noBlocks":{}})", R"({"minutes":-5,"style":"calm"})",
                                        R"([{"breaths":1,"minutesBreathed":-9,"start":"2026-10-11T22:00:00Z","stayedOff":-4}])"),
       [](const WidgetContent& c, const WidgetContent& b) {
         // Negative counts become 0 everywhere they appear: in the minutes, in the breathe link,
         // as a dash in the numbers and as a bar without height. The day starts at 22:00 UTC on
         // the 11th, which is midnight of the 12th in Berlin, so it counts as today.
         EXPECT_EQ(c.breatheMinutes, 0);
         EXPECT_EQ(b.detail, "0 min · Calm");
         EXPECT_EQ(b.link, VossaLink::breathe("calm", 0));
         EXPECT_EQ(c.numbers[1].value, "\u2014");
         EXPECT_EQ(c.week.back().height, 0);
       }},
      {"10^12 minutes", snapshotText(R"({"noBlocks":{}})", R"({"minutes":1000000000000,"style":"ground"})",
                                     R"([{"breaths":1,"minutesBreathed":1000000000000,"start":"2026-10-11T22:00:00Z","stayedOff":1}])"),
       [](const WidgetContent& c, const WidgetContent& b) {
         // The same limit of 10000000 must hold in the detail, the link, today's number and the
         // sentence, not just in the field.
         EXPECT_EQ(c.breatheMinutes, 10'000'000);
         EXPECT_EQ(b.detail, "10000000 min · Ground");
         EXPECT_EQ(b.link, VossaLink::breathe("ground", 10'000'000));
         EXPECT_EQ(c.numbers[1].value, "10000000");
         EXPECT_NE(c.sentence.find("10000000 minutes breathed"), std::string::npos);
       }},
      {"an empty list name", snapshotText(focusWithLists(R"(["","Chat"])"), calm, noDays),
       [](const WidgetContent& c, const WidgetContent&) { EXPECT_EQ(c.detail, "Ends at 10:30 · , Chat"); }},
      {"10,000 lists", snapshotText(focusWithLists(manyLists), calm, noDays),
       [](const WidgetContent& c, const WidgetContent&) {
         // The list names are neither cut nor reordered: both the first and the last of the 10,000
         // have to be in the detail.
         EXPECT_TRUE(c.detail.starts_with("Ends at 10:30 · L0, L1, L2")) << c.detail.substr(0, 40);
         EXPECT_TRUE(c.detail.ends_with("L9998, L9999"));
       }},
      {"names and looks that look like links or paths",
       snapshotText(R"({"block":{"_0":{"end":")" + iso +
                        R"(59:00Z","level":"gentle","listNames":[],"look":{"color":"../../tones","symbol":"../../../etc/passwd"},"name":"vossa://settings","names":["vossa://settings","<b>x</b>"],"start":")" +
                        iso + R"(00:00Z"}}})",
                    R"({"minutes":3,"style":"calm&minutes=999"})", noDays),
       [](const WidgetContent& c, const WidgetContent& b) {
         // The names are shown as given, and the link follows from the state, not from a name that
         // looks like a link.
         EXPECT_EQ(c.title, "vossa://settings · <b>x</b>");
         EXPECT_EQ(c.link, VossaLink::today());
         EXPECT_EQ(c.symbol, "../../../etc/passwd");
         // The content passes the symbol's name on unchanged; the lookup is what must find no file
         // for it. The tone's name likewise matches no known tone.
         EXPECT_FALSE(design::Symbols::file(c.symbol));
         EXPECT_FALSE(design::IdentityTones::fromRawValue(c.tone));
         EXPECT_EQ(b.link, VossaLink::breathe("calm&minutes=999", 3));
         // Writing the link as a URL and reading it back must give the same link, so
         // "&minutes=999" has to remain part of the style and must not replace the 3 minutes.
         EXPECT_EQ(VossaLink(b.link.url("vossa")), b.link);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The result is false on success. Stopping matters because the rows share one path, and after
    // a failed write the next read would get the previous row's file.
    ASSERT_FALSE(writeFileAtomically(file.path(), row.text));
    const auto snapshot = file.read();
    // An unreadable file gives no snapshot, and then both contents, the breath included, come from
    // the fallback moment.
    const WidgetMoment moment = snapshot ? snapshot->moment(now, berlin) : WidgetMoment::withoutSnapshot(now, berlin);
    row.check(content(moment), WidgetContent::breathe(moment.breathe));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
