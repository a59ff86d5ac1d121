// The texts of the first run, the Focus filter, the guard, the menus, the popover, the sheets and
// Today: member counts, the members built from several lookups, the choices made before a lookup,
// and the texts that must never be looked up.

#include <VossaCopy/Copy.h>
#include <VossaCopy/Manifest.h>

#include <VossaIdentity.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace vossa::copy;
using copy_test::run;

namespace {
namespace VOSSA_FILE {

// The catalogue of this test program is chosen once per process: make it English.
const bool screenTextsInEnglish = [] {
  // Runs while the program's static objects are initialised, before a test body can ask for a
  // text. An inherited VOSSA_LANGUAGE has to go because it selects a language too, as inGerman in
  // BuiltMembersUseTranslatedParts does on purpose.
  unsetenv("VOSSA_LANGUAGE");
  // The last argument lets setenv replace a LANGUAGE that is already set.
  setenv("LANGUAGE", "en", 1);
  return true;
}();

const std::string kTool = VOSSA_COPY_TOOL;

// Reads a member in a given language. Direct calls such as Copy::Today::done() stay English for
// the life of this process, so comparing languages needs this route. The result carries no closing
// newline, unlike the raw output that run returns.
std::string eval(const std::string& language, const std::vector<std::string>& arguments) {
  return copy_test::evaluatedIn(language, arguments);
}


using VOSSA_FILE::eval;

// As many members of each kind as the rows of the member tables, as vossa-copy lists them.
TEST(ScreenTexts, EveryNamespaceHasItsMembers) {
  auto r = run(VOSSA_FILE::kTool, {"members"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::map<std::string, std::map<std::string, int>> counted;  // namespace → kind → members
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    // The namespace stands before the first tab and the kind after the last one; whatever lies
    // between is not looked at.
    const auto first = line.find('\t'), last = line.rfind('\t');
    // Equal positions mean one tab or none, and such a line can't be split into a namespace and a
    // kind.
    ASSERT_NE(first, last) << line;
    counted[line.substr(0, first)][line.substr(last + 1)]++;
  }
  // The counts are exact, so adding or removing a member in one of these namespaces means changing
  // its row. Whole maps are compared: a kind that turns up without being listed fails as well.
  // Namespaces without a row are not checked.
  const std::map<std::string, std::map<std::string, int>> expected = {
      {"Copy.FirstRun", {{"fixed", 82}, {"func", 9}}},
      {"Copy.FocusFilter", {{"fixed", 13}, {"func", 6}}},
      {"Copy.Guard", {{"fixed", 24}, {"func", 6}}},
      {"Copy.Menus", {{"constant", 2}, {"fixed", 54}, {"func", 1}}},  // 57
      {"Copy.Popover", {{"fixed", 25}, {"func", 19}}},
      {"Copy.Sheets", {{"fixed", 41}, {"func", 20}}},                 // 61
      {"Copy.Today", {{"fixed", 43}, {"func", 21}, {"keyed", 2}}},   // 66
  };
  for (const auto& [nameSpace, kinds] : expected) EXPECT_EQ(counted[nameSpace], kinds) << nameSpace;
}

// Durations round up to whole minutes: 61 s gives 2 minutes, and 3541 s gives 60, which reads as 1
// hour. Below 60 s there is no rounding, so 59.99 stays "under a minute", as do negative values
// and NaN. Infinity ends at a finite limit: 2500000000000000 hours are 9e18 seconds, which still
// fits a signed 64-bit integer.
TEST(ScreenTexts, PopoverSpeaksDurationsInWords) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::pair<double, std::string> cases[] = {
      {59, "under a minute"},   {59.99, "under a minute"}, {-60, "under a minute"},
      {std::nan(""), "under a minute"}, {-kInf, "under a minute"},
      {60, "1 minute"},         {61, "2 minutes"},          {3540, "59 minutes"},
      {3541, "1 hour"},         {3600, "1 hour"},           {3660, "1 hour 1 minute"},
      {3661, "1 hour 2 minutes"}, {7200, "2 hours"},        {7500, "2 hours 5 minutes"},
      {90000, "25 hours"},      {kInf, "2500000000000000 hours"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(Copy::Popover::spoken(seconds), text) << seconds;
}

// Each count chooses its own wording independently: one for 0, one for 1 and one for every other
// number. Negative counts take the plural wording, so -1 gives "-1 breaths".
TEST(ScreenTexts, TodaysNumbersSentenceHasThreeParts) {
  using Copy::Today::numbersSentence;
  EXPECT_EQ(numbersSentence(0, 0, 0), "Today: no breaths yet, no minutes breathed yet, not stayed off yet");
  EXPECT_EQ(numbersSentence(1, 1, 1), "Today: 1 breath, 1 minute breathed, stayed off once");
  EXPECT_EQ(numbersSentence(3, 12, 2), "Today: 3 breaths, 12 minutes breathed, stayed off 2 times");
  EXPECT_EQ(numbersSentence(-1, 0, -3), "Today: -1 breaths, no minutes breathed yet, stayed off -3 times");
  EXPECT_EQ(Copy::Popover::numbers(1, 1, 1), "Today: 1 breaths, 1 minutes breathed, stayed off 1 times");
}

// Flags, counts and optional texts choose a whole sentence before the lookup.
TEST(ScreenTexts, ChoicesBetweenWholeSentences) {
  using namespace Copy;
  // For cardBody and rowOff alike, false selects the wording about an administrator's password.
  EXPECT_EQ(Guard::cardBody(true), "Let Vossa guard itself, so it can’t be moved to the Bin and comes back if it’s closed.");
  EXPECT_EQ(Guard::cardBody(false), "Let Vossa guard itself, so switching it off needs an administrator’s password.");
  EXPECT_EQ(Guard::rowOff(false), "Optional: switching Vossa off would need an administrator’s password.");

  // The second flag matters only when the first is true. The expected values are the members
  // without arguments, so these lines pin the choice and leave the wording free to change.
  EXPECT_EQ(Sheets::safetyDelete(false, true), Sheets::safetyDelete());
  EXPECT_EQ(Sheets::safetyDelete(false, false), Sheets::safetyDelete());
  EXPECT_EQ(Sheets::safetyDelete(true, true), Sheets::safetyDeleteGuardedAdmin());
  EXPECT_EQ(Sheets::safetyDelete(true, false), Sheets::safetyDeleteGuarded());
  // Only guarded without admin selects the guarded text; the loop covers the other three
  // combinations. The first pair spells out its type so that the bare braces after it can convert
  // to it.
  EXPECT_EQ(Sheets::noneLeftDetail(true, false), Sheets::noneLeftDetailGuarded());
  for (auto [guarded, admin] : {std::pair{true, true}, {false, true}, {false, false}})
    EXPECT_EQ(Sheets::noneLeftDetail(guarded, admin), Sheets::noneLeftDetail()) << guarded << admin;
  // If both texts were equal, the comparisons above would pass whichever one was chosen.
  EXPECT_NE(Sheets::noneLeftDetail(), Sheets::noneLeftDetailGuarded());

  // The argument counts the exits left, including the one about to be used. Only 1 has a sentence
  // of its own; 0 falls through to the general one.
  EXPECT_EQ(Sheets::emergencyUses(1), "This uses your last emergency exit this month.");
  EXPECT_EQ(Sheets::emergencyUses(2), "This uses 1 of your 2 emergency exits this month.");
  EXPECT_EQ(Sheets::emergencyUses(0), "This uses 1 of your 0 emergency exits this month.");
  EXPECT_EQ(Sheets::breathSpoken(1, 40), "Calm breath, 1 minute, 40% done");
  EXPECT_EQ(Sheets::breathSpoken(3, 0), "Calm breath, 3 minutes, 0% done");
  EXPECT_EQ(Sheets::timeLeft("2:59", true), "2:59 left · Captions on");
  EXPECT_EQ(Sheets::timeLeft("2:59", false), "2:59 left");

  // An absent optional drops its separator along with its text. An empty string counts as present,
  // which is why blockingPaused("") keeps the space after the full stop.
  EXPECT_EQ(Popover::focusDetail("17:00", 25, "Social, Video"), "Until 17:00 · 25 min left · Social, Video");
  EXPECT_EQ(Popover::focusDetail("17:00", 25, std::nullopt), "Until 17:00 · 25 min left");
  EXPECT_EQ(Popover::blockingPaused(std::nullopt), "Blocking is paused.");
  EXPECT_EQ(Popover::blockingPaused(""), "Blocking is paused. ");
  EXPECT_EQ(Today::focusUntil("17:00", "5 m", std::nullopt), Today::until("17:00", "5 m"));
  EXPECT_EQ(Today::focusUntil("17:00", "5 m", "Social"), "Until 17:00 · 5 m left · Social");
}

// Most of these parameters are plain texts, so the compiler would accept them in the wrong order.
// Distinct values make a swap show up in the sentence. Empty arguments are inserted as they are
// and leave the surrounding space, as in "Press ".
TEST(ScreenTexts, ArgumentsStandWhereTheSentenceSays) {
  using namespace Copy;
  EXPECT_EQ(FirstRun::phaseLabel(2, 3, "This computer"), "Step 2 of 3, This computer");
  EXPECT_EQ(FirstRun::breathMeta("Captions on", "Sound off"), "1 minute · Calm · Captions on · Sound off");
  EXPECT_EQ(FirstRun::uncoveredDetail("Firefox"),
            "Vossa can’t see Firefox’s tabs yet. You can block Firefox itself during Blocks, in Settings.");
  EXPECT_EQ(FirstRun::browserSpoken("Safari", "Allow…"), "Safari, Allow…");
  EXPECT_EQ(FirstRun::found("Mail", 1), "Mail found on this computer, plus 1 websites");
  EXPECT_EQ(FirstRun::andMore("Mail, Notes, Music", 2), "Mail, Notes, Music and 2 more");
  EXPECT_EQ(FirstRun::keysSpoken(""), "Press ");
  EXPECT_EQ(FocusFilter::summary("Social, Video", "Firm"), "Social, Video · Firm");
  EXPECT_EQ(FocusFilter::sentence("Work", "Gentle", "Social"), "Work, Gentle, Social quiet, until your Focus ends");
  EXPECT_EQ(FocusFilter::nowDetail("Social"), "Social quiet · until your Focus ends");
  EXPECT_EQ(FocusFilter::blocked(""), " is quiet while your Focus is on.");
  EXPECT_EQ(Popover::browserNeedsPermission("Safari"), "Safari needs permission. Websites in Safari aren’t blocked.");
  EXPECT_EQ(Popover::nowUnlockSentence("Work", "Firm", "17:00", "Mail", "4 minutes"),
            "Work, Firm, until 17:00, Mail open for 4 minutes more");
  EXPECT_EQ(Today::browserNotice("Arc"), "Vossa can’t see Arc’s tabs, so websites in Arc aren’t blocked.");
  EXPECT_EQ(Today::uncoveredNotice("Firefox", "Work", "Safari and Chrome"),
            "Websites in Firefox aren’t blocked yet. Work covers your apps, Safari and Chrome.");
  EXPECT_EQ(Sheets::keep(""), "Keep ");
  EXPECT_EQ(Sheets::endingTurnsOff("Work", "tomorrow at 9:00"),
            "It’s okay either way. Ending now turns Work off until tomorrow at 9:00.");
  // Units and ranges: an ordinary space in the menus, a no-break space in the sheets, an en dash.
  EXPECT_EQ(Menus::minutes(1), "1 min");
  // The escapes make characters visible that look like ordinary ones in an editor: a no-break
  // space here, the en dash and the single-character ellipsis below.
  EXPECT_EQ(Sheets::minutes(50), "50\u00A0min");
  EXPECT_EQ(Today::span("9:00", "17:00"), "9:00 \u2013 17:00");
  EXPECT_EQ(Today::spanSpoken("9:00", "17:00"), "9:00 to 17:00");
  EXPECT_EQ(Today::newBlock(), "New Block\u2026");
  EXPECT_EQ(FirstRun::noBrowsers().find("..."), std::string::npos);
  EXPECT_NE(FirstRun::noBrowsers().find("Settings \u203A Browsers"), std::string::npos);
}

// Texts that name a place on the desktop name the one Vossa's Linux desktop has: Settings and its
// panes, Files, the panel, the Controls window.
TEST(ScreenTexts, PlacesAreTheLinuxDesktops) {
  using namespace Copy;
  // Whole sentences are compared, so any rewording of these members needs a change here too. The
  // true passed to firmRefusal selects the sentence about the Controls window.
  const std::pair<std::string, std::string> cases[] = {
      {FirstRun::openSystemSettings(), "Open Settings"},
      {Lists::dragApps(), "Drag apps here from Files, or"},
      {FirstRun::doneTitle(), "Vossa lives in your panel"},
      {Settings::takenBySystem("Ctrl+Alt+T"),
       "Ctrl+Alt+T is a shortcut of your desktop. Choose another, or change it in Settings \u203A Keyboard."},
      {Shortcuts::firmRefusal("Deep Work", "18:30", true),
       "Deep Work is Firm until 18:30, so the Controls window can\u2019t turn it off. Ending early takes a "
       "3-minute breath in Vossa."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

// Texts with the same words share one key; "Not Now" and "Not now" are two; "Done" of Today has
// an explicit key of its own.
TEST(ScreenTexts, SharedAndSeparateKeys) {
  // Maps a member's full name to its lookup keys, in manifest order. A member without texts gets
  // no entry, and operator[] then yields an empty list, which is what Copy.Menus.vossa expects. An
  // unknown name reads as empty too, so names must match the manifest exactly, argument labels
  // included.
  std::map<std::string, std::vector<std::string>> keysOf;
  for (const auto& m : manifest())
    for (const auto& t : m.texts) keysOf[std::string(m.nameSpace) + "." + std::string(m.member)].push_back(std::string(t.key));
  EXPECT_EQ(keysOf["Copy.Guard.notNow"], std::vector<std::string>{"Not Now"});
  EXPECT_EQ(keysOf["Copy.FirstRun.notNow"], std::vector<std::string>{"Not now"});
  EXPECT_EQ(keysOf["Copy.Guard.continueSetup"], keysOf["Copy.FirstRun.continueButton"]);
  EXPECT_EQ(keysOf["Copy.Guard.doneTitle"], keysOf["Copy.Guard.row"]);
  EXPECT_EQ(keysOf["Copy.Today.done"], std::vector<std::string>{"today.tag.done"});
  EXPECT_EQ(keysOf["Copy.Today.endedEarly"], std::vector<std::string>{"today.tag.endedEarly"});
  EXPECT_EQ(keysOf["Copy.Menus.vossa"], std::vector<std::string>{});
  EXPECT_EQ(keysOf["Copy.Popover.at(_:)"], keysOf["Copy.When.at(_:)"]);
  EXPECT_EQ(keysOf["Copy.Today.until(_:left:)"], std::vector<std::string>{"Until %@ · %@ left"});

  // English alone can't show why Today's "Done" has its own key, because both members read "Done".
  // German needs two words: "Erledigt" for Today and "Fertig" for the first run.
  EXPECT_EQ(Copy::Today::done(), "Done");
  EXPECT_EQ(eval("de", {"Copy.Today.done"}), "Erledigt");
  EXPECT_EQ(eval("de", {"Copy.FirstRun.done"}), "Fertig");
  EXPECT_NE(eval("ja", {"Copy.Guard.notNow"}), "Not Now");
}

// The product name of the application menu and the Window menu is never looked up.
TEST(ScreenTexts, ProductNameConstantsReadAlikeInEveryLanguage) {
  for (const auto& language : Copy::languages()) {
    EXPECT_EQ(eval(language, {"Copy.Menus.vossa"}), "Vossa") << language;
    EXPECT_EQ(eval(language, {"Copy.Menus.mainWindow"}), "Vossa") << language;
    // The direct calls give the English texts, as this process is fixed to English, and serve as
    // the reference for each language.
    const std::pair<std::string, std::string> named[] = {{"Copy.Menus.about", Copy::Menus::about()},
                                                         {"Copy.Menus.quit", Copy::Menus::quit()}};
    for (const auto& [member, english] : named) {
      const auto text = eval(language, {member});
      EXPECT_NE(text.find("Vossa"), std::string::npos) << language << " " << member;
      // Requires a real translation around the product name. This can hold only while languages()
      // does not list English itself.
      EXPECT_NE(text, english) << language << " " << member;
    }
  }
  EXPECT_EQ(Copy::Menus::vossa(), "Vossa");
  // Equal addresses show that the same stored string is returned on each call, not a fresh copy.
  EXPECT_EQ(&Copy::Menus::vossa(), &Copy::Menus::vossa());
}

// The hand-written members look up the keys that the tables translate, part by part, and join
// the parts with the translated sentence (a fixture table marks each key).
TEST(ScreenTexts, BuiltMembersUseTranslatedParts) {
  // The tool is copied next to a bundle folder of its own, so that it reads the fixture tables
  // written below and not the built ones.
  vossa::testsupport::TempFolder folder;
  const std::string tool = vossa::joinPath(folder.path(), "vossa-copy");
  const std::string bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
  std::filesystem::copy_file(VOSSA_FILE::kTool, tool);
  // The placeholders are swapped on purpose. 3660 s must come out as "M1 & H1", minutes first,
  // which fails if the code joins the parts in a fixed order.
  copy_test::writeTable(bundle, "de", "Copy.json", R"({"duration.hoursMinutes": "%2$@ & %1$@"})");
  copy_test::writeTable(bundle, "de", "Copy.Popover.json",
                        R"({"under a minute": "U", "1 minute": "M1", "%lld minutes": "%lld M", "1 hour": "H1",
                            "%lld hours": "%lld H"})");
  // Each marker stands for one key, and the sentence reverses its three parts. The counts 3, 12, 2
  // therefore give "2 S / 12 MB / 3 B", which shows both the key chosen for each part and the
  // order of the translation.
  copy_test::writeTable(bundle, "de", "Copy.Today.json",
                        R"({"1 breath": "B1", "no breaths yet": "B0", "%lld breaths": "%lld B",
                            "1 minute breathed": "MB1", "no minutes breathed yet": "MB0",
                            "%lld minutes breathed": "%lld MB", "stayed off once": "S1",
                            "not stayed off yet": "S0", "stayed off %lld times": "%lld S",
                            "Today: %@, %@, %@": "%3$@ / %2$@ / %1$@"})");
  auto inGerman = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"eval"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto r = run(tool, all, {{"VOSSA_LANGUAGE", "de"}});
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
    // returns a string.
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  };
  const std::pair<std::string, std::string> spoken[] = {
      {"30", "U"}, {"60", "M1"}, {"120", "2 M"}, {"3600", "H1"}, {"7200", "2 H"}, {"3660", "M1 & H1"},
      {"7500", "5 M & 2 H"}};
  for (const auto& [seconds, text] : spoken) EXPECT_EQ(inGerman({"Copy.Popover.spoken", seconds}), text + "\n");
  EXPECT_EQ(inGerman({"Copy.Today.numbersSentence", "0", "0", "0"}), "S0 / MB0 / B0\n");
  EXPECT_EQ(inGerman({"Copy.Today.numbersSentence", "1", "1", "1"}), "S1 / MB1 / B1\n");
  EXPECT_EQ(inGerman({"Copy.Today.numbersSentence", "3", "12", "2"}), "2 S / 12 MB / 3 B\n");
}

// The phone row shows the domain of the site that Copy.website links to.
TEST(ScreenTexts, PhoneRowShowsTheSiteDomain) {
  std::string_view root = vossa::identity::siteRoot;
  // Relies on siteRoot containing "://". Without it, find returns npos, the sum wraps round to 2
  // and two characters of the domain would be cut.
  root.remove_prefix(root.find("://") + 3);
  root.remove_suffix(1);  // the closing "/"
  EXPECT_EQ(Copy::Popover::phoneSite(), root);
}

}  // namespace VOSSA_FILE
}  // namespace
