// The German table as a user reads it: the keyed texts worded apart from the plain ones, the house
// style that every German text follows, and a few texts of each kind read through vossa-copy.

#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

using namespace vossa::copy;
using copy_test::run;

namespace {
namespace VOSSA_FILE {

const std::string kNbsp = "\u00A0";

// One member's text with VOSSA_LANGUAGE=de, through vossa-copy and the built resource bundle.
std::string inGerman(const std::vector<std::string>& memberAndArguments) {
  return copy_test::evaluatedIn("de", memberAndArguments);
}

// Every entry of the German table in the bundle built next to this program, checked as it loads.
std::map<std::string, std::string> germanTable() {
  const auto bundle = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VossaKit_VossaCopy.bundle";
  auto check = checkLanguageFolder((bundle / "de.lproj").string(), true);
  for (const auto& p : check.problems) ADD_FAILURE() << p;
  return check.entries;
}

// Whether the word at `at` of `length` bytes is a whole word, not part of a longer one.
bool standsAlone(const std::string& text, std::size_t at, std::size_t length) {
  auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80) != 0; };
  const bool startsWord = at == 0 || !isLetter(text[at - 1]);
  const bool endsWord = at + length >= text.size() || !isLetter(text[at + length]);
  return startsWord && endsWord;
}


using VOSSA_FILE::inGerman;
using VOSSA_FILE::kNbsp;

// "length.reset" names the one-minute length; the plain "Reset" names a breathing style. German
// words them apart, and each member reads the translation of its own key.
TEST(GermanTable, LengthResetAndStyleResetReadTheirOwnKeys) {
  const auto table = VOSSA_FILE::germanTable();
  ASSERT_TRUE(table.contains("length.reset"));
  ASSERT_TRUE(table.contains("Reset"));
  const std::string length = table.at("length.reset"), style = table.at("Reset");
  EXPECT_NE(length, style);
  for (const std::string member : {"Copy.BreatheView.lengthOne", "Copy.Pause.reset", "Copy.TabPage.reset"})
    EXPECT_EQ(inGerman({member}), length) << member;
  EXPECT_EQ(inGerman({"Copy.BreatheWindow.reset"}), style);
  EXPECT_EQ(length, "Durchatmen");
  EXPECT_EQ(style, "Neustart");
}

// Typography and terms that hold for every German text: typographic quotes, apostrophes and
// ellipses, a number kept with its unit, one word for a breath, the modes and the product named as
// the glossary does, and the user addressed as "du".
TEST(GermanTable, EveryTextFollowsTheHouseStyle) {
  using VOSSA_FILE::standsAlone;
  for (const auto& [key, german] : VOSSA_FILE::germanTable()) {
    SCOPED_TRACE(key + " -> " + german);
    EXPECT_EQ(german.find('"'), std::string::npos) << "use „…“";
    EXPECT_EQ(german.find('\''), std::string::npos) << "use ’";
    EXPECT_EQ(german.find("..."), std::string::npos) << "use …";
    for (auto at = german.find("…"); at != std::string::npos; at = german.find("…", at + 1))
      EXPECT_TRUE(at >= kNbsp.size() && german.compare(at - kNbsp.size(), kNbsp.size(), kNbsp) == 0)
          << "a no-break space stands before …";
    for (const std::string unit : {"Minute", "Min.", "Stunde", "Std.", "%%"}) {
      for (auto at = german.find(" " + unit); at != std::string::npos; at = german.find(" " + unit, at + 1)) {
        const bool afterNumber = (at > 0 && std::isdigit(static_cast<unsigned char>(german[at - 1]))) ||
                                 (at >= 3 && german.compare(at - 3, 3, "lld") == 0);
        EXPECT_FALSE(afterNumber) << "a number and its unit take a no-break space";
      }
    }
    EXPECT_EQ(german.find("Atemzug"), std::string::npos) << "a breath is an Atempause";
    for (const std::string formal : {"Sie", "Ihnen", "Ihr", "Ihre", "Ihren", "Ihrem", "Ihrer", "Ihres"}) {
      for (auto at = german.find(" " + formal); at != std::string::npos; at = german.find(" " + formal, at + 1)) {
        const char before = at > 0 ? german[at - 1] : '.';
        const bool midSentence = std::islower(static_cast<unsigned char>(before)) || before == ',';
        EXPECT_FALSE(midSentence && standsAlone(german, at + 1, formal.size())) << "the user is addressed as du";
      }
    }
    for (const std::string english : {"Ultra Hard", "Firm", "Gentle", "Block", "Blocks", "Focus"}) {
      for (auto at = german.find(english); at != std::string::npos; at = german.find(english, at + 1))
        EXPECT_FALSE(standsAlone(german, at, english.size())) << "untranslated " << english;
    }
    if (key.find("Vossa") != std::string::npos) {
      EXPECT_NE(german.find("Vossa"), std::string::npos) << "Vossa is never translated";
    }
  }
}

// Terms of the glossary where they stand alone, sentences that move their arguments, and texts
// joined with phrases from elsewhere in the catalogue.
TEST(GermanTable, KeyTextsReadAsAGermanUserExpects) {
  struct Case {
    std::vector<std::string> call;
    std::string german;
  };
  const Case cases[] = {
      {{"Copy.Window.blocks"}, "Sperren"},
      {{"Copy.Window.lists"}, "Listen"},
      {{"Copy.focusName"}, "Fokus"},
      {{"Copy.Window.breathe"}, "Atmen"},
      {{"Copy.Blocks.gentle"}, "Sanft"},
      {{"Copy.Blocks.firm"}, "Streng"},
      {{"Copy.Widgets.ultraHard"}, "Ultrastreng"},
      {{"Copy.Pause.stayOff"}, "Fernbleiben"},
      {{"Copy.Pause.howDoYouFeel"}, "Wie geht’s dir?"},
      {{"Copy.Menus.settings"}, "Einstellungen" + kNbsp + "…"},
      {{"Copy.Window.focusNow"}, "Fokus starten" + kNbsp + "…"},
      {{"Copy.Lists.noMatch", "Spiel"}, "Keine Liste passt zu „Spiel“"},
      {{"Copy.Blocks.overlap", "Arbeit", "9:00", "12:00", "werktags"},
       "Überschneidet sich werktags von 9:00 bis 12:00 mit Arbeit. Dort folgt Vossa der strengeren."},
      {{"Copy.Blocks.overlap", "Arbeit", "9:00", "12:00", ""},
       "Überschneidet sich von 9:00 bis 12:00 mit Arbeit. Dort folgt Vossa der strengeren."},
      {{"Copy.Blocks.firmSummary"},
       "Eine Atempause soll beruhigen, nicht die Tür öffnen. Zum vorzeitigen Beenden brauchst du eine Atempause "
       "von 3" + kNbsp + "Minuten."},
      {{"Copy.Shortcuts.firmRefusal(_:until:from:)", "Arbeit", "17:00", "false"},
       "Arbeit ist bis 17:00 streng und lässt sich darum nicht per Kurzbefehl ausschalten. Zum vorzeitigen "
       "Beenden brauchst du in Vossa eine Atempause von 3" + kNbsp + "Minuten."},
      {{"Copy.FirstRun.found(_:websites:)", "Mail, Notizen", "12"},
       "Mail, Notizen auf diesem Computer gefunden, dazu 12 Websites"},
      {{"Copy.Shortcuts.firmRefusal(_:until:from:)", "Arbeit", "17:00", "true"},
       "Arbeit ist bis 17:00 streng und lässt sich darum nicht über das Fenster „Steuerelemente“ ausschalten. "
       "Zum vorzeitigen Beenden brauchst du in Vossa eine Atempause von 3" + kNbsp + "Minuten."},
      {{"Copy.Pause.endedTitle", "10"}, "Deine 10" + kNbsp + "Minuten sind um."},
      {{"Copy.BreatheWindow.breathsToday", "3"}, "Schön. Heute schon 3-mal."},
      {{"Copy.Insights.moodsNote", "1"}, "Aus 1 Stimmungsangabe."},
      {{"Copy.Insights.moodsNote", "4"}, "Aus 4 Stimmungsangaben."},
      // Minutes never read as metres, and counts of times need no plural of "Mal".
      {{"Format.shortMinutes(_:)", "1500"}, "25" + kNbsp + "Min."},
      {{"Copy.Insights.stayedOff(_:of:)", "3", "5"}, "In 3 von 5 Fällen bist du ferngeblieben."},
  };
  for (const auto& c : cases) EXPECT_EQ(inGerman(c.call), c.german) << c.call.front();

  // A return time from Copy.When completes the toast after an emergency exit.
  const auto backAt = inGerman({"Copy.When.tomorrow(at:)", "9:00"});
  EXPECT_EQ(backAt, "morgen um 9:00");
  EXPECT_EQ(inGerman({"Copy.Toasts.emergencyExit", "Arbeit", backAt}),
            "Arbeit ist beendet. Das ist in Ordnung. Weiter geht es morgen um 9:00.");
}

}  // namespace VOSSA_FILE
}  // namespace
