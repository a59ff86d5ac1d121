// The texts of insights, the main window and its Breathe section, the keyboard map, settings,
// shortcuts, widgets and controls: their members, their case choices and their translations.

#include <VossaCopy/Copy.h>
#include <VossaCopy/Manifest.h>
#include <VossaCopy/Shortcuts.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>

#include "TestSupport.h"

using namespace vossa::copy;
using copy_test::run;

namespace {
namespace VOSSA_FILE {

// The catalogue of this test program is chosen once per process: make it English whatever the
// machine's settings.
const bool inEnglish = [] {
  // Runs while the program's globals are set up, before main starts a test. Generated members
  // without arguments keep their text in a function-local static after the first lookup, so a
  // language set later would not reach them.
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  return true;
}();

const std::string kTool = VOSSA_COPY_TOOL;
// A no-break space, which keeps a number and its unit on one line. In a comparison it differs from
// an ordinary space, though both look alike in a failure message.
const std::string kNbsp = "\u00A0";

// One member's text in a forced language (English for ""), through vossa-copy and the built
// resource bundle.
std::string evaluated(const std::string& language, const std::vector<std::string>& memberAndArguments) {
  // Other languages are asked of the tool because this process has already settled on English and
  // can't switch.
  return copy_test::evaluatedIn(language, memberAndArguments);
}

// The rows of each namespace's member table, counted once.
const std::map<std::string, int> kMemberRows = {
    {"Copy.Insights", 37},  {"Copy.Window", 30},    {"Copy.BreatheView", 40}, {"Copy.KeyboardMap", 63},
    {"Copy.Settings", 130}, {"Copy.Shortcuts", 20}, {"Copy.Widgets", 52},     {"Copy.Controls", 7},
};


using VOSSA_FILE::evaluated;
using VOSSA_FILE::kMemberRows;
using VOSSA_FILE::kNbsp;

// Counts the members by two routes, the manifest linked into this program and the tool's listing,
// and holds both against the hand-counted rows. Adding or removing a member in one of these
// namespaces means changing its number in kMemberRows too.
TEST(WindowAndSettingsTexts, EveryNamespaceListsEachMemberOnce) {
  std::map<std::string, int> inManifest;
  for (const auto& m : manifest()) ++inManifest[std::string(m.nameSpace)];
  auto r = run(VOSSA_FILE::kTool, {"members"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::map<std::string, int> listed;
  std::istringstream lines(r.output);
  // The namespace is what stands before the first tab of a line. A line without a tab would be
  // counted whole, under a name of its own.
  for (std::string line; std::getline(lines, line);) ++listed[line.substr(0, line.find('\t'))];
  // Namespaces outside the table are not compared. One that is in the table but missing from a
  // route reads as 0 here, since operator[] adds it, and so fails against its rows.
  for (const auto& [nameSpace, rows] : kMemberRows) {
    EXPECT_EQ(inManifest[nameSpace], rows) << nameSpace;
    EXPECT_EQ(listed[nameSpace], rows) << nameSpace;
  }
  // Keyed members stand under their explicit keys, apart from the same English words.
  std::map<std::string, std::string> keyOf;
  // Only the first text's key is kept, and a member without texts gets no entry. The names are the
  // manifest's, argument labels included, so a function is looked up as
  // "Copy.Insights.percent(_:)".
  for (const auto& m : manifest())
    if (!m.texts.empty()) keyOf[std::string(m.nameSpace) + "." + std::string(m.member)] = m.texts[0].key;
  // lengthOne and reset both read "Reset" in English. The explicit key is what lets a translation
  // word them differently, as German does with "Durchatmen" for the first.
  EXPECT_EQ(keyOf["Copy.BreatheView.lengthOne"], "length.reset");
  EXPECT_EQ(keyOf["Copy.BreatheView.reset"], "Reset");
  // Two members may share one explicit key. The generator then insists that their English is the
  // same, and each language has a single translation for both.
  EXPECT_EQ(keyOf["Copy.BreatheView.voiceOff"], "voice.off");
  EXPECT_EQ(keyOf["Copy.Settings.voiceOff"], "voice.off");
  EXPECT_EQ(keyOf["Copy.Settings.off"], "Off");
  EXPECT_EQ(keyOf["Copy.Settings.resetConfirm"], "settings.resetConfirm");
  // A function's key is its English format: an integer becomes %lld and a literal percent sign is
  // doubled. With 40 it prints "40%".
  EXPECT_EQ(keyOf["Copy.Insights.percent(_:)"], "%lld%%");
}

// Hours are whole sixties and the rest is minutes: 125 is 2 * 60 + 5. A part that is zero is left
// out, except that 0 itself reads "0 minutes", and each part has its own singular. Negative input
// counts as 0. The largest value is 153722867280912930 * 60 + 7, which shows that nothing
// overflows on the way.
TEST(WindowAndSettingsTexts, InsightsMinutesInHoursAndMinutes) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "0 minutes"},
      {1, "1 minute"},
      {59, "59 minutes"},
      {60, "1 hour"},
      {61, "1 hour 1 minute"},
      {119, "1 hour 59 minutes"},
      {120, "2 hours"},
      {125, "2 hours 5 minutes"},
      {180, "3 hours"},
      {-5, "0 minutes"},
      {-125, "0 minutes"},
      {std::numeric_limits<std::int64_t>::max(), "153722867280912930 hours 7 minutes"},
      {std::numeric_limits<std::int64_t>::min(), "0 minutes"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(Copy::Insights::minutes(n), text) << n;
}

TEST(WindowAndSettingsTexts, InsightsSentencesChooseTheirCases) {
  using namespace Copy::Insights;
  // Two zeros get a sentence of their own. Otherwise the breaths are named even at 0, while the
  // part about staying off is dropped at 0 and says "once" at 1.
  EXPECT_EQ(soFar(0, 0), "Nothing yet. Your breaths and the times you stay off show up here.");
  EXPECT_EQ(soFar(0, 2), "So far: 0 breaths, and you stayed off 2 times.");
  EXPECT_EQ(soFar(1, 0), "So far: 1 breath.");
  EXPECT_EQ(soFar(3, 1), "So far: 3 breaths, and you stayed off once.");
  EXPECT_EQ(summary("The last 7 days", 1, "3 minutes"), "The last 7 days · 1 breath, 3 minutes breathed.");
  EXPECT_EQ(summary("The last 7 days", 0, "3 minutes"), "The last 7 days · 0 breaths, 3 minutes breathed.");
  // A day without breaths says "no breaths", unlike the summary above, which says "0 breaths".
  EXPECT_EQ(chartDay("Monday", notMeasured(), 0), "Monday not measured, no breaths.");
  EXPECT_EQ(chartDay("Monday", "2 h 5 m", 1), "Monday 2 h 5 m, 1 breath.");
  EXPECT_EQ(chartDay("Monday", "2 h 5 m", 4), "Monday 2 h 5 m, 4 breaths.");
  EXPECT_EQ(chartSentence(rangeWeekSpoken(), "1 h 20 m", "Monday 2 h 5 m, 1 breath."),
            "Screen time, the last 7 days, about 1 h 20 m a day. Monday 2 h 5 m, 1 breath.");
  // Without an average the whole "about ... a day" part goes, along with its comma.
  EXPECT_EQ(chartSentence(rangeWeekSpoken(), std::nullopt, "Monday."), "Screen time, the last 7 days. Monday.");
  EXPECT_EQ(aboutADay("1 h 20 m"), "About 1 h 20 m a day");
  EXPECT_EQ(stayedOff(1, 1), "You stayed off 1 of 1 times.");
  EXPECT_EQ(daysOf(1, 1), "1 of 1 days");
  EXPECT_EQ(times(1), "once");
  EXPECT_EQ(times(0), "0 times");
  EXPECT_EQ(times(2), "2 times");
  EXPECT_EQ(percent(40), "40%");
  EXPECT_EQ(moodsNote(1), "From 1 check-in with a mood.");
  EXPECT_EQ(moodsNote(0), "From 0 check-ins with a mood.");
  EXPECT_EQ(adding(), "Adding up your week\u2026");
  // rangeWeekSpoken is worded for the middle of a sentence, as in the chart sentences above, so
  // the two can't stand in for each other.
  EXPECT_NE(lastSevenDays(), rangeWeekSpoken());
}

TEST(WindowAndSettingsTexts, MainWindowAndBreatheSection) {
  EXPECT_EQ(Copy::BreatheView::minutes(5), "5" + kNbsp + "min");
  // The menus' minutes keep an ordinary space.
  EXPECT_EQ(evaluated("", {"Copy.Menus.minutes", "5"}), "5 min");
  EXPECT_EQ(Copy::BreatheView::session(3, Copy::BreatheView::calm()), "3" + kNbsp + "min \u00B7 Calm");
  // Only 1 takes the singular; 0 is plural. The second argument is put in as it comes, whether it
  // is a catalogue text or any other string.
  EXPECT_EQ(Copy::BreatheView::minutesSpoken(1, Copy::BreatheView::lengthOne()), "1 minute, Reset");
  EXPECT_EQ(Copy::BreatheView::minutesSpoken(0, "Deep"), "0 minutes, Deep");
  EXPECT_EQ(Copy::BreatheView::minutesSpoken(3, Copy::BreatheView::lengthThree()), "3 minutes, Settle");
  EXPECT_EQ(Copy::BreatheView::voiceOff(), "Off");
  EXPECT_EQ(Copy::Window::fixBrowsers(2), "2 browsers need permission");
  EXPECT_EQ(Copy::Window::fixBrowser("Arc"), "Arc needs permission");
  EXPECT_EQ(Copy::Window::phoneSpoken(), "Vossa for your phone. The same breath, in your pocket.");
  EXPECT_EQ(Copy::KeyboardMap::either(Copy::KeyboardMap::esc(), "\u2318."), "esc or \u2318.");
  // An empty argument leaves the punctuation and space around it in place; nothing is trimmed.
  EXPECT_EQ(Copy::KeyboardMap::spoken("Begin", ""), "Begin, ");
  // "delete" is a C++ keyword, so the generator adds an underscore to the function's name. The
  // manifest's own member name does not change.
  EXPECT_EQ(Copy::KeyboardMap::delete_(), "Delete (when allowed)");
}

TEST(WindowAndSettingsTexts, SettingsChoices) {
  using namespace Copy::Settings;
  // The second flag matters only when the first is true: (false, true) gives the same text as
  // (false, false).
  EXPECT_EQ(ultraHardDetail(false, false), ultraHardDetail());
  EXPECT_EQ(ultraHardDetail(false, true), ultraHardDetail());
  EXPECT_EQ(ultraHardDetail(true, false), ultraHardDetailGuarded());
  EXPECT_EQ(ultraHardDetail(true, true), ultraHardDetailGuardedAdmin());
  // If these two texts were equal, the checks above could not tell whether the second flag is
  // heeded.
  EXPECT_NE(ultraHardDetailGuarded(), ultraHardDetailGuardedAdmin());
  EXPECT_EQ(minutes(1), "1 minute");
  EXPECT_EQ(minutes(3), "3 minutes");
  EXPECT_EQ(minutes(0), "0 minutes");
  EXPECT_EQ(browsersCovered(1, 1), "1 of 1 browsers covered");
  EXPECT_EQ(emergencyExitsLeft(1), "1 left this month");
  EXPECT_EQ(breakDetail(90), "After 90 minutes at your computer. Off until you turn it on.");
  EXPECT_EQ(version("1.0", "1"), "Version 1.0 (1) \u00B7 Debian 12 and later");
  EXPECT_EQ(shortcutSpoken(breatheNow(), ""), "Breathe now shortcut, ");
  EXPECT_EQ(lastChecked(""), "Last checked ");
  EXPECT_EQ(lastCheckedToday(""), "Last checked today at ");
  // The apostrophes are typographic ones (U+2019); a plain ' in the expected text would not match.
  EXPECT_EQ(uncoveredDetail("Arc"), "Vossa can\u2019t see Arc\u2019s tabs yet, so blocked websites still open there.");
}

TEST(WindowAndSettingsTexts, ShortcutRefusalsNameTheSurface) {
  using Copy::Shortcuts::Surface;
  // The surface changes only who can't turn it off, "the Controls window" or "a shortcut"; the
  // rest of the sentence stays the same.
  EXPECT_EQ(Copy::Shortcuts::firmRefusal("Work", "17:00", Surface::controlCenter),
            "Work is Firm until 17:00, so the Controls window can\u2019t turn it off. Ending early takes a 3-minute "
            "breath in Vossa.");
  EXPECT_EQ(Copy::Shortcuts::firmRefusal("Work", "17:00", Surface::shortcut),
            "Work is Firm until 17:00, so a shortcut can\u2019t turn it off. Ending early takes a 3-minute breath "
            "in Vossa.");
  EXPECT_EQ(Copy::Shortcuts::ultraHardRefusal(Copy::focusName(), "9:00", Surface::controlCenter),
            "Focus is in Ultra Hard mode until 9:00, so the Controls window can\u2019t turn it off. Nothing ends it "
            "early.");
  EXPECT_EQ(Copy::Shortcuts::ultraHardRefusal("Work", "9:00", Surface::shortcut),
            "Work is in Ultra Hard mode until 9:00, so a shortcut can\u2019t turn it off. Nothing ends it early.");
  // The flag is the state the block is already in, so false reads "already off".
  EXPECT_EQ(Copy::Shortcuts::blockAlready("Work", false), "Work was already off.");
  EXPECT_EQ(Copy::Shortcuts::blockAlready("Work", true), "Work was already on.");
  EXPECT_EQ(Copy::Shortcuts::blockOn(""), " is on.");
  EXPECT_EQ(Copy::Shortcuts::todaysNumbers(1, 1, 1), "1 breaths, 1 minutes breathed, stayed off 1 times.");
}

TEST(WindowAndSettingsTexts, WidgetsAndControls) {
  using namespace Copy::Widgets;
  EXPECT_EQ(sentence("Now", "Work", until("17:00"), todayEmpty()),
            "Vossa. Now: Work, until 17:00. Nothing counted yet today.");
  // Without a lead the colon goes too, so "Now: Work" becomes "Work".
  EXPECT_EQ(sentence(std::nullopt, "Work", until("17:00"), todayEmpty()),
            "Vossa. Work, until 17:00. Nothing counted yet today.");
  // Stored names are matched exactly, with case and spaces counted. Anything else falls back to
  // Calm, so "Reset" and "ground " show "Calm" although "reset" and "ground" are known.
  const std::pair<std::string, std::string> styles[] = {{"reset", "Reset"}, {"ground", "Ground"}, {"calm", "Calm"},
                                                        {"", "Calm"},       {"Reset", "Calm"},    {"ground ", "Calm"}};
  for (const auto& [stored, shown] : styles) EXPECT_EQ(style(stored), shown) << stored;
  // The list of names is optional, and its separating dot appears only with it.
  EXPECT_EQ(endsAt("17:00", std::nullopt), "Ends at 17:00");
  EXPECT_EQ(endsAt("17:00", "Social, Chat"), "Ends at 17:00 \u00B7 Social, Chat");
  EXPECT_EQ(spanMode(tomorrow("9:00"), "17:00", firm()), "Tomorrow 9:00 \u2013 17:00 \u00B7 Firm");
  EXPECT_EQ(pausedDetail(0), "Open Vossa to block again.");
  EXPECT_EQ(pausedDetail(1), "Your 1 Blocks are saved.");
  EXPECT_EQ(todaySentence(1, 1, 1), "Today: 1 breaths, 1 minutes breathed, stayed off 1 times.");
  EXPECT_EQ(breatheSentence(3), "Vossa, Breathe now, 3 minute. Opens a breath.");
  EXPECT_EQ(minutesLeft(0), "0 min left");
  EXPECT_NE(breatheName(), breatheNow());
  EXPECT_EQ(Copy::Controls::focusOff(25), "Off \u00B7 25 min");
  EXPECT_EQ(Copy::Controls::focusOnSpoken(12), "on, 12 minutes left");
}

// The tables in use: keyed texts worded apart from the same English words, arguments moved by a
// translation, and the regional Spanish.
TEST(WindowAndSettingsTexts, TranslationsInEachLanguage) {
  EXPECT_EQ(evaluated("de", {"Copy.BreatheView.lengthOne"}), "Durchatmen");
  EXPECT_EQ(evaluated("de", {"Copy.Settings.voiceOff"}), "Ohne Stimme");
  EXPECT_EQ(evaluated("de", {"Copy.Settings.off"}), "Aus");
  // The arguments go in as 3 and then 5, but the Japanese sentence names the total first, so its
  // format must pick them by position and not by order of appearance.
  EXPECT_EQ(evaluated("ja", {"Copy.Insights.stayedOff", "3", "5"}), "5回中3回、開かずにいました。");
  EXPECT_EQ(evaluated("ja", {"Copy.Window.phoneSpoken"}), "スマートフォン版Vossa。同じ呼吸を、ポケットの中に。");
  // On the command line the surface is a boolean: "true" gives the Controls window's wording, the
  // one Surface::controlCenter gives in C++.
  EXPECT_EQ(evaluated("es", {"Copy.Shortcuts.firmRefusal(_:until:from:)", "Trabajo", "17:00", "true"}),
            "Trabajo es Firme hasta 17:00, así que la ventana Controles no puede desactivarlo. Para terminar "
            "antes de tiempo, respira 3 minutos en Vossa.");
  // The two Spanish tables are separate, and this word shows which one was read.
  EXPECT_EQ(evaluated("es", {"Copy.KeyboardMap.settings"}), "Ajustes");
  EXPECT_EQ(evaluated("es-419", {"Copy.KeyboardMap.settings"}), "Configuración");
  EXPECT_EQ(evaluated("de", {"Copy.BreatheView.minutes", "5"}), "5" + kNbsp + "Min.");
  // The keyboard window's title and the menu's entry must read the same in every language, so they
  // are compared with each other and their wording stays free to change.
  for (const std::string language : {"", "es", "es-419", "de", "ja"})
    EXPECT_EQ(evaluated(language, {"Copy.KeyboardMap.windowTitle"}),
              evaluated(language, {"Copy.Menus.keyboardShortcuts"}))
        << language;
}

}  // namespace VOSSA_FILE
}  // namespace
