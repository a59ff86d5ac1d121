// The texts of Blocks, the breathe window, blocking, toasts, notifications, announcements, lists,
// the pause flow and the tab page: their members, their case choices, their keys and their
// translations.

#include <VossaCopy/Copy.h>
#include <VossaCopy/Manifest.h>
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
  // A forced language would win over every preference, so it is removed. LANGUAGE is read before
  // the LC_ variables and LANG, so "en" there settles the rest. This happens while the program's
  // globals are set up, before a test makes the first lookup.
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  return true;
}();

// The path comes from the build as a macro. Tests that need another language start this program as
// a process of its own.
const std::string kTool = VOSSA_COPY_TOOL;

// One member's text through vossa-copy and the built resource bundle, in a forced language.
std::string evaluatedIn(const std::string& language, const std::vector<std::string>& memberAndArguments) {
  // The qualified name matters: without it the call would find this function again and recurse.
  return copy_test::evaluatedIn(language, memberAndArguments);
}

// Names are compared whole, with their labels, so a function is found as "tileLength(_:)" and not
// as "tileLength".
const ManifestMember* member(std::string_view nameSpace, std::string_view name) {
  for (const auto& m : manifest())
    if (m.nameSpace == nameSpace && m.member == name) return &m;
  // Records the failure but lets the test go on, so callers must cope with null: keyOf below does,
  // and others assert before they read the result.
  ADD_FAILURE() << "no member " << nameSpace << "." << name;
  return nullptr;
}

// The rows of each namespace's member table, counted once.
const std::map<std::string, int> kMemberRows = {
    {"Copy.Blocks", 117}, {"Copy.BreatheWindow", 33}, {"Copy.Blocking", 5},
    {"Copy.Toasts", 4},   {"Copy.Notifications", 16}, {"Copy.Announce", 3},
    {"Copy.Lists", 62},   {"Copy.Pause", 43},         {"Copy.TabPage", 23},
};


using VOSSA_FILE::evaluatedIn;

TEST(BlocksAndPauseTexts, EveryNamespaceListsEachMemberOnce) {
  auto r = run(VOSSA_FILE::kTool, {"members"});
  // Without a successful run the output means nothing, so the test stops here.
  ASSERT_EQ(r.status, 0);
  std::map<std::string, int> listed;
  std::istringstream lines(r.output);
  // Each line holds the namespace, the member and its kind, with tabs between; the part before the
  // first tab is counted. A member listed twice would raise its namespace's count.
  for (std::string line; std::getline(lines, line);) ++listed[line.substr(0, line.find('\t'))];
  // A namespace absent from the output is counted as 0 by operator[], and so fails against its
  // expected rows. Adding or removing a member means changing kMemberRows as well.
  for (const auto& [nameSpace, rows] : VOSSA_FILE::kMemberRows) EXPECT_EQ(listed[nameSpace], rows) << nameSpace;
  // The closing newline makes the kind match to the end of the line, not just its beginning.
  EXPECT_NE(r.output.find("Copy.Pause\treset\tkeyed\n"), std::string::npos);
  EXPECT_NE(r.output.find("Copy.Blocks\tblocksSummary(apps:websites:readyMade:)\tfunc\n"), std::string::npos);
}

TEST(BlocksAndPauseTexts, SummaryAndLengthOfABlock) {
  using namespace Copy::Blocks;
  // The two counts choose singular or plural separately, with 0 taking the plural, and the flag
  // adds the second sentence.
  EXPECT_EQ(blocksSummary(3, 0, true), "Blocks 3 apps and 0 websites. Ready-made Lists add new apps you install.");
  EXPECT_EQ(blocksSummary(1, 1, false), "Blocks 1 app and 1 website.");
  EXPECT_EQ(blocksSummary(0, 2, false), "Blocks 0 apps and 2 websites.");

  // Three forms meet at 60: below it a number of minutes, at whole hours the hour texts, and
  // otherwise the short form with both. Negative values lie below 60 and so read as minutes, down
  // to the smallest integer. The largest, 9223372036854775807, is 153722867280912930 times 60 with
  // 7 left over.
  const std::pair<std::int64_t, std::string_view> lengths[] = {
      {45, "45 minutes"}, {1, "1 minutes"},  {59, "59 minutes"}, {60, "1 hour"},     {61, "1 h 1 min"},
      {90, "1 h 30 min"}, {119, "1 h 59 min"}, {120, "2 hours"},  {1440, "24 hours"}, {0, "0 minutes"},
      {-5, "-5 minutes"}, {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 minutes"},
      {std::numeric_limits<std::int64_t>::max(), "153722867280912930 h 7 min"},
  };
  for (const auto& [minutes, text] : lengths) EXPECT_EQ(hours(minutes), text) << minutes;
}

TEST(BlocksAndPauseTexts, CountsChooseWholeSentences) {
  namespace B = Copy::Blocks;
  namespace L = Copy::Lists;
  // Some members have a separate text for 1, such as apps and websites, while others put any count
  // into one sentence, such as overCap. The same count can therefore read differently:
  // breathsToday(1) says "your first today", but nice(1) and stayedOff(1) say "1 today". A count
  // of -1 takes the plural. readyMadeNote has a sentence of its own for 0.
  const std::pair<std::string, std::string> cases[] = {
      {B::apps(0), "0 apps"},
      {B::apps(1), "1 app"},
      {B::apps(2), "2 apps"},
      {B::websites(1), "1 website"},
      {B::websites(-1), "-1 websites"},
      {B::problemWebsites(41), "That’s 41 websites. A Block holds 40 at most, so take a List out."},
      {L::overCap(1), "A List holds 40 websites at most, so 1 didn’t fit."},
      {L::overCap(3), "A List holds 40 websites at most, so 3 didn’t fit."},
      {L::appsOnThisMac(1), "1 app on this computer"},
      {L::appsOnThisMac(0), "0 apps on this computer"},
      {L::readyMadeIncludes(1), "Ready-made · includes the 1 app on this computer"},
      {L::readyMadeIncludes(4), "Ready-made · includes the 4 apps on this computer"},
      {L::readyMadeNote(0),
       "A ready-made List. None of its apps are on this computer yet; each is blocked if you install it."},
      {L::readyMadeNote(1),
       "A ready-made List. Vossa found 1 of its apps on this computer; the others are blocked if you install them."},
      {L::readyMadeNote(2),
       "A ready-made List. Vossa found 2 of its apps on this computer; the others are blocked if you install them."},
      {L::counter(40, 40), "40 of 40"},
      {Copy::BreatheWindow::breathsToday(1), "Nice. That’s your first today."},
      {Copy::BreatheWindow::breathsToday(0), "Nice. That’s 0 today."},
      {Copy::BreatheWindow::playerLabel("Calm", 1, 40), "Calm breath, 1 minute, 40% done"},
      {Copy::BreatheWindow::playerLabel("Calm", 3, 0), "Calm breath, 3 minutes, 0% done"},
      {Copy::BreatheWindow::floatingReady("Calm", 1), "Calm · 1 min"},
      {Copy::Pause::playerLabel(5, 0), "Calm breath, 5 minutes, 0% done"},
      {Copy::Pause::tileLabel(1, "Reset", 1, 3), "1 minute, Reset, 1 of 3"},
      {Copy::Pause::tileLabel(0, "Settle", 2, 3), "0 minutes, Settle, 2 of 3"},
      {Copy::Pause::endedTitle(10), "That’s your 10 minutes."},
      {Copy::TabPage::spokenLength(1, "Reset"), "1 minute, Reset"},
      {Copy::TabPage::spokenLength(3, "Settle"), "3 minutes, Settle"},
      {Copy::TabPage::minutes(5), "5 min"},
      {Copy::TabPage::nice(1), "Nice. That’s 1 today."},
      {Copy::Toasts::stayedOff(1), "Nice. That’s 1 today."},
      {Copy::Notifications::focusDoneBody(1, std::nullopt), "1 minutes, start to finish."},
      {Copy::Notifications::recapBody(1, 0, 1), "1 breaths, 0 minutes breathed, and you stayed off 1 times."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(BlocksAndPauseTexts, FlagsAndOptionalTextsChooseTheSentence) {
  namespace B = Copy::Blocks;
  // While the first flag is false the second has no effect: both of its values must give the text
  // of the overload without arguments.
  for (bool admin : {false, true}) {
    EXPECT_EQ(B::ultraHardSummary(false, admin), B::ultraHardSummary());
    EXPECT_EQ(B::ultraHardDetail(false, admin), B::ultraHardDetail());
  }
  // With the first flag true, the second chooses between the two guarded texts. Comparing with the
  // members themselves checks the choice alone, so new wording doesn't break these lines.
  EXPECT_EQ(B::ultraHardSummary(true, true), B::ultraHardSummaryGuardedAdmin());
  EXPECT_EQ(B::ultraHardSummary(true, false), B::ultraHardSummaryGuarded());
  EXPECT_EQ(B::ultraHardDetail(true, true), B::ultraHardDetailGuardedAdmin());
  EXPECT_EQ(B::ultraHardDetail(true, false), B::ultraHardDetailGuarded());

  // An absent optional chooses a shorter or different sentence, never one with a hole in it. An
  // empty text counts as present and is inserted, which is why coverage("Safari", "") has two
  // spaces in a row. Some arguments are catalogue texts themselves: the result of When::tomorrow
  // becomes the end of the emergencyExit sentence.
  const std::pair<std::string, std::string> cases[] = {
      {B::rowSentence("Work", "Firm", "Weekdays · 9:00–17:00", true), "Work, Firm, Weekdays · 9:00–17:00"},
      {B::rowSentence("Work", "Firm", "Weekdays · 9:00–17:00", false), "Work, Firm, Weekdays · 9:00–17:00, off"},
      {B::coverage("Safari and Chrome", "Arc"), "Websites are blocked in Safari and Chrome. Arc isn’t covered yet."},
      {B::coverage("Safari", std::nullopt), "Websites are blocked in Safari."},
      {B::coverageNone("Arc"), "No browser is covered yet, and Arc can’t be."},
      {B::coverageNone(std::nullopt), "Websites are blocked once a browser is covered in Settings › Browsers."},
      {B::overlap("Evening", "18:00", "20:00", "on weekdays"),
       "Overlaps with Evening from 18:00 to 20:00 on weekdays. Where they overlap, Vossa follows the stricter one."},
      {B::overlap("Evening", "18:00", "20:00", std::nullopt),
       "Overlaps with Evening from 18:00 to 20:00. Where they overlap, Vossa follows the stricter one."},
      {Copy::Blocking::quitRefused("Work", true, "17:00"),
       "Work is in Ultra Hard mode until 17:00. Vossa has to keep running to block."},
      {Copy::Blocking::quitRefused("Work", false, "17:00"), "Work is Firm until 17:00. Vossa has to keep running to block."},
      {Copy::Notifications::relaunchBody("Focus", true, "17:00"),
       "Focus is in Ultra Hard mode until 17:00, so Vossa started itself again after it was quit."},
      {Copy::Notifications::relaunchBody("Focus", false, "17:00"),
       "Focus is Firm until 17:00, so Vossa started itself again after it was quit."},
      {Copy::Notifications::focusDoneBody(25, "Social, Video"), "25 minutes, start to finish. Open again: Social, Video."},
      {Copy::Toasts::emergencyExit("Work", Copy::When::tomorrow("9:00")),
       "Work ended. That’s okay. It’ll be back tomorrow at 9:00."},
      {Copy::Toasts::emergencyExit("Work", std::nullopt), Copy::Toasts::endedEarly("Work")},
      {Copy::Toasts::blockUpdated("Work", "17:00"), "Work updated. Active until 17:00."},
      {Copy::Toasts::blockUpdated("Work", std::nullopt), "Work updated."},
      {Copy::Lists::invalidWebsite("example.com"),
       "That doesn’t look like a website yet. Try example.com. Vossa blocks whole websites, so there’s no need for a "
       "page address."},
      {Copy::Lists::invalidWebsite(std::nullopt),
       "That doesn’t look like a website yet. Vossa blocks whole websites, so there’s no need for a page address."},
      // A present but empty text still takes the longer sentence.
      {Copy::Lists::invalidWebsite(""),
       "That doesn’t look like a website yet. Try . Vossa blocks whole websites, so there’s no need for a page address."},
      {Copy::Lists::coverage("Safari", std::nullopt), "Blocked in Safari."},
      {Copy::Lists::coverage("Safari", ""), "Blocked in Safari.  isn’t covered yet."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(BlocksAndPauseTexts, ArgumentsStandWhereTheSentenceSays) {
  // The members insert their arguments without tidying them: an empty name leaves its space in
  // notBlocked and its empty quotation marks in noMatch. In arrival and status the arguments are
  // finished texts of other members, so these rows check the joining as well.
  const std::pair<std::string, std::string> cases[] = {
      {Copy::Pause::arrival(Copy::Pause::blocked("Puzzle", "17:00", "Work"), Copy::Pause::breatheFirst()),
       "Puzzle is blocked until 17:00 by Work. Breathe first."},
      {Copy::Pause::notBlocked(""), " isn’t blocked any more. The breath is still here if you want it."},
      {Copy::Pause::status(Copy::Pause::captionsOff(), Copy::Pause::soundOn()),
       "Captions off · Sound on · esc ends the breath"},
      {Copy::Lists::noMatch(""), "No Lists match “”"},
      {Copy::Lists::addSiteToList("example.com", "Social"), "Add example.com to Social…"},
      {Copy::TabPage::opening("example.com"), "Opening example.com\u2026"},
      {Copy::BreatheWindow::settingsLine("Captions on", "Sound off"), "Captions on · Sound off ·"},
      {Copy::BreatheWindow::floatingLabel("In", "0:42"), "Breathing, floating orb. In, 0:42 left"},
      {Copy::Blocks::deleteTitle("Work"), "Delete Work?"},
      {Copy::Blocks::scheduleWithLists("Weekdays", "9:00–17:00", "Social, Video"), "Weekdays · 9:00–17:00 · Social, Video"},
      {Copy::Notifications::fixTitle("Arc"), "Vossa can’t see Arc’s tabs"},
      // Arguments are inserted as they are, never read as formats.
      {Copy::Blocks::editTitle("%@ 100%"), "Edit %@ 100%"},
  };
  // The "%@ 100%" row holds because fillFormat scans the format alone and appends an argument's
  // characters without looking at them.
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(BlocksAndPauseTexts, ColourAndSymbolNames) {
  using Copy::Blocks::colourName;
  using Copy::Blocks::symbolName;
  // Names match exactly, letter case included, and anything else reads "Mauve": "Rose" and the
  // empty name show this. The "mauve" row would therefore pass through the fallback too.
  const std::pair<std::string_view, std::string_view> colours[] = {
      {"lavender", "Lavender"}, {"periwinkle", "Periwinkle"}, {"sky", "Sky"},  {"teal", "Teal"}, {"sage", "Sage"},
      {"sand", "Sand"},         {"rose", "Rose"},             {"mauve", "Mauve"}, {"Rose", "Mauve"}, {"", "Mauve"},
  };
  for (const auto& [name, text] : colours) EXPECT_EQ(colourName(name), text) << name;
  // Here the fallback is "Mail", which "envelope" also reads. "sun" shows that the beginning of a
  // name is not enough, and the two bubble names, one of which begins with the other, must stay
  // apart.
  const std::pair<std::string_view, std::string_view> symbols[] = {
      {"sun.max", "Sun"},         {"moon.stars", "Night"}, {"house", "Home"},      {"briefcase", "Work"},
      {"bubble.left", "Social"},  {"bubble.left.and.bubble.right", "Chat"},        {"gamecontroller", "Games"},
      {"bag", "Shopping"},        {"envelope", "Mail"},    {"Sun.max", "Mail"},    {"sun", "Mail"},
  };
  for (const auto& [name, text] : symbols) EXPECT_EQ(symbolName(name), text) << name;
}

TEST(BlocksAndPauseTexts, SharedAndSeparateKeys) {
  using VOSSA_FILE::member;
  // Gives the key of one of the member's texts, the first unless an index is passed. A missing
  // member or text gives "(none)" instead of a read out of bounds, and for a missing member the
  // lookup has already recorded a failure.
  auto keyOf = [](const ManifestMember* m, std::size_t text = 0) {
    return m && text < m->texts.size() ? std::string(m->texts[text].key) : std::string("(none)");
  };
  // Same English words, one key.
  const std::pair<const char*, const char*> shared[] = {
      {"edit", "menuEdit"}, {"templateWeekendOff", "weekendOff"}, {"firmSummary", "firmCard"},
      {"duplicate", "menuDuplicate"},
  };
  // With one key there is one entry to translate, so both members change together in every
  // language.
  for (const auto& [a, b] : shared) EXPECT_EQ(keyOf(member("Copy.Blocks", a)), keyOf(member("Copy.Blocks", b))) << a;
  // The menu's wording is a text of its own, so it must not take its translation from the other.
  EXPECT_NE(keyOf(member("Copy.Blocks", "startAsFocus")), keyOf(member("Copy.Blocks", "menuStartAsFocus")));
  EXPECT_EQ(keyOf(member("Copy.Pause", "tileLength(_:)")), keyOf(member("Copy.Pause", "openLength(_:)")));
  // Keys are shared across namespaces too: a key belongs to the words, not to the member that
  // shows them.
  EXPECT_EQ(keyOf(member("Copy.Toasts", "stayedOff(_:)")), keyOf(member("Copy.TabPage", "nice(_:)")));
  EXPECT_EQ(keyOf(member("Copy.BreatheWindow", "timeLeft(_:)")), keyOf(member("Copy.Blocks", "left(_:)")));
  // Index 1 is the sentence used when no return time is given, so this relies on the order of the
  // member's texts. It is the manifest's side of the earlier check that emergencyExit without a
  // time reads like endedEarly.
  EXPECT_EQ(keyOf(member("Copy.Toasts", "emergencyExit(_:backAt:)"), 1), keyOf(member("Copy.Toasts", "endedEarly(_:)")));
  // The first text is the one for a single minute, so its format has no placeholder for the
  // minutes. "%%" stands for a plain percent sign and takes no argument.
  EXPECT_EQ(keyOf(member("Copy.BreatheWindow", "playerLabel(style:minutes:percent:)")), "%@ breath, 1 minute, %lld%% done");

  // The name of a breathing style has a plain key; the length's name is keyed.
  const auto* style = member("Copy.BreatheWindow", "reset");
  // ASSERT, since the next line reads through the pointer.
  ASSERT_TRUE(style);
  EXPECT_EQ(style->kind, "fixed");
  EXPECT_EQ(keyOf(style), "Reset");
  for (const char* nameSpace : {"Copy.Pause", "Copy.TabPage"}) {
    const auto* length = member(nameSpace, "reset");
    ASSERT_TRUE(length);
    EXPECT_EQ(length->kind, "keyed");
    EXPECT_EQ(keyOf(length), "length.reset");
    // The key "length.reset" is not what is shown, so the English words have to be stored beside
    // it. For the style the key itself is the English text.
    EXPECT_EQ(length->texts[0].english, "Reset");
  }
}

// A table that words the two "Reset"s apart: each member reads its own key.
TEST(BlocksAndPauseTexts, BreathingStyleAndLengthAreWordedApart) {
  // The tool looks for its bundle in its own folder first. A copy of it placed beside a small
  // bundle therefore reads these two entries and leaves the built tables alone.
  vossa::testsupport::TempFolder folder;
  const std::string tool = vossa::joinPath(folder.path(), "vossa-copy");
  std::filesystem::copy_file(VOSSA_FILE::kTool, tool);
  copy_test::writeTable(vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle"), "de", "Fixture.json",
                        R"({"Reset": "Stil Reset", "length.reset": "Länge Reset"})");
  // Returns the raw output, so the expected texts below end with the tool's newline.
  auto eval = [&](const std::string& name) {
    return run(tool, {"eval", name}, {{"VOSSA_LANGUAGE", "de"}}).output;
  };
  // Both members read "Reset" in English, so a mix-up of their keys would stay hidden there; the
  // invented German words bring it out.
  EXPECT_EQ(eval("Copy.BreatheWindow.reset"), "Stil Reset\n");
  EXPECT_EQ(eval("Copy.Pause.reset"), "Länge Reset\n");
  EXPECT_EQ(eval("Copy.TabPage.reset"), "Länge Reset\n");
}

// These go through the tool because the catalogue of this process is already fixed to English.
// They read the built bundle, so a new wording in its tables has to be repeated here.
TEST(BlocksAndPauseTexts, TranslationsShareKeysAndReorderArguments) {
  // Every language has its own words for a text built from several lookups.
  for (const std::string language : {"es", "es-419", "de", "ja"})
    EXPECT_NE(evaluatedIn(language, {"Copy.Blocks.blocksSummary", "3", "0", "true"}),
              "Blocks 3 apps and 0 websites. Ready-made Lists add new apps you install.")
        << language;
  // Members under one key read alike; the menu's capitalised twin has a translation of its own.
  EXPECT_EQ(evaluatedIn("de", {"Copy.Blocks.edit"}), evaluatedIn("de", {"Copy.Blocks.menuEdit"}));
  EXPECT_EQ(evaluatedIn("ja", {"Copy.Blocks.menuStartAsFocus"}), "今すぐ集中モードとして開始");
  // One app and two websites: the singular and the plural are chosen separately in German as well.
  // The tool receives its arguments as text, hence the quoted numbers and "false".
  EXPECT_EQ(evaluatedIn("de", {"Copy.Blocks.blocksSummary", "1", "2", "false"}), "Sperrt 1 App und 2 Websites.");
  // 61 minutes are 1 hour and 1 minute. The spaces inside each part are no-break spaces, written
  // as escapes because they look like ordinary ones.
  EXPECT_EQ(evaluatedIn("de", {"Copy.Blocks.hours", "61"}), "1\u00A0Std. 1\u00A0Min.");
  // The two Spanish tables differ in the closing verb, so this pair shows that es-419 reads its
  // own entry and not the one for es.
  EXPECT_EQ(evaluatedIn("es", {"Copy.Lists.overCap", "3"}),
            "Una Lista admite 40 sitios web como máximo, así que 3 no han cabido.");
  EXPECT_EQ(evaluatedIn("es-419", {"Copy.Lists.overCap", "3"}),
            "Una Lista admite 40 sitios web como máximo, así que 3 no cupieron.");
  // Japanese begins with the fourth argument, the days, then gives the two times and the name
  // last, so its format must number its placeholders.
  EXPECT_EQ(evaluatedIn("ja", {"Copy.Blocks.overlap", "夜", "18:00", "20:00", "平日"}),
            "平日の18:00〜20:00に夜と重なっています。重なる時間帯では、Vossaはより厳しい方に従います。");
  // The block's name, passed third, comes before the time, passed second.
  EXPECT_EQ(evaluatedIn("ja", {"Copy.Pause.blocked", "Puzzle", "17:00", "仕事"}),
            "Puzzleは仕事により17:00までブロックされています。");
}

}  // namespace VOSSA_FILE
}  // namespace
