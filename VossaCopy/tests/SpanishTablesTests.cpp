// The Spanish tables as a user reads them: Spain and Latin America each have their own words
// where they differ, texts that share a key read alike, and a reordered sentence keeps its
// arguments in place.

#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

using copy_test::run;

namespace {
namespace VOSSA_FILE {


// One member's text through vossa-copy and the built resource bundle, in a forced language.
std::string evaluatedIn(const std::string& language, const std::vector<std::string>& memberAndArguments) {
  return copy_test::evaluatedIn(language, memberAndArguments);
}

// One table file of the source bundle, key to translation.
std::map<std::string, std::string> sourceTable(const std::string& language, const std::string& file) {
  const char* dir = std::getenv("VOSSA_TEST_SOURCE_DIR");
  const std::string path =
      vossa::joinPath(dir ? dir : ".", "Resources/VossaKit_VossaCopy.bundle/" + language + ".lproj/" + file);
  const auto text = vossa::readFile(path);
  EXPECT_TRUE(text.has_value()) << path;
  if (!text) return {};
  auto table = vossa::json::decode<std::map<std::string, std::string>>(*text, vossa::json::DateStrategy::iso8601);
  EXPECT_TRUE(table.has_value()) << path;
  return table ? *table : std::map<std::string, std::string>{};
}

TEST(SpanishTables, SpainAndLatinAmericaUseTheirOwnWords) {
  struct Case {
    std::vector<std::string> member;
    std::string es, es419;
  };
  const std::vector<Case> cases = {
      {{"Copy.Menus.settings"}, "Ajustes…", "Configuración…"},
      {{"Copy.ReadyMade.video"}, "Vídeo", "Video"},
      {{"Copy.Window.phoneTitle"}, "Vossa para tu móvil", "Vossa para tu celular"},
      {{"Copy.Lists.add"}, "Añadir", "Agregar"},
      {{"Copy.FirstRun.phaseThisMac"}, "Este ordenador", "Esta computadora"},
      {{"Copy.FirstRun.keysSpoken(_:)", "⌃⌥Espacio"}, "Pulsa ⌃⌥Espacio", "Presiona ⌃⌥Espacio"},
      {{"Copy.Sheets.ok"}, "Vale", "De acuerdo"},
      {{"Copy.Toasts.endedEarly(_:)", "Trabajo"}, "Trabajo ha terminado. No pasa nada.", "Trabajo terminó. No pasa nada."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evaluatedIn("es", c.member), c.es) << c.member[0];
    EXPECT_EQ(evaluatedIn("es-419", c.member), c.es419) << c.member[0];
  }
  // Where the tables agree, both languages read the same words.
  EXPECT_EQ(evaluatedIn("es", {"Copy.Blocks.ultraHardUntil(_:)", "18:00"}), "Ultrafirme hasta 18:00");
  EXPECT_EQ(evaluatedIn("es-419", {"Copy.Blocks.ultraHardUntil(_:)", "18:00"}), "Ultrafirme hasta 18:00");
}

TEST(SpanishTables, SharedResetKeysReadTheirOwnValues) {
  for (const std::string language : {"es", "es-419"}) {
    const auto breatheView = sourceTable(language, "Copy.BreatheView.json");
    const auto breatheWindow = sourceTable(language, "Copy.BreatheWindow.json");
    ASSERT_TRUE(breatheView.count("length.reset")) << language;
    ASSERT_TRUE(breatheWindow.count("Reset")) << language;
    const std::string lengthReset = breatheView.at("length.reset");
    const std::string styleReset = breatheWindow.at("Reset");
    // The one-minute length and the breathing style are two names, not one word shown twice.
    EXPECT_NE(lengthReset, styleReset) << language;
    EXPECT_NE(lengthReset, "Reset") << language;
    for (const std::string member : {"Copy.BreatheView.lengthOne", "Copy.Pause.reset", "Copy.TabPage.reset"})
      EXPECT_EQ(evaluatedIn(language, {member}), lengthReset) << language << " " << member;
    EXPECT_EQ(evaluatedIn(language, {"Copy.BreatheWindow.reset"}), styleReset) << language;
  }
}

// A time after "hasta" or "desde" takes no article: "las" would be wrong at one o'clock.
TEST(SpanishTables, TimesReadRightAtEveryHour) {
  for (const std::string language : {"es", "es-419"}) {
    for (const std::string file : {"Copy.Blocking.json", "Copy.Blocks.json", "Copy.Lists.json", "Copy.Notifications.json",
                                   "Copy.Pause.json", "Copy.Popover.json", "Copy.Settings.json", "Copy.Shortcuts.json",
                                   "Copy.Toasts.json", "Copy.Today.json", "Copy.Widgets.json"}) {
      for (const auto& [key, text] : sourceTable(language, file)) {
        for (const std::string article : {"asta las %", "esde las %", "asta la %", "esde la %"})
          EXPECT_EQ(text.find(article), std::string::npos) << language << " " << key << ": " << text;
      }
    }
    EXPECT_EQ(evaluatedIn(language, {"Copy.Blocks.ultraHardUntil(_:)", "1:00"}), "Ultrafirme hasta 1:00") << language;
  }
}

TEST(SpanishTables, ReorderedSentenceAndTypography) {
  // The Block comes first in Spanish: "%3$@ bloquea %1$@ hasta %2$@."
  for (const std::string language : {"es", "es-419"}) {
    EXPECT_EQ(evaluatedIn(language, {"Copy.Pause.blocked(_:until:by:)", "Slack", "17:00", "Trabajo"}),
              "Trabajo bloquea Slack hasta 17:00.")
        << language;
    // Opening question mark, typographic quotes around a style name, no-break space before the percent sign.
    EXPECT_EQ(evaluatedIn(language, {"Copy.Notifications.breakTitle"}), "¿Una pausa para respirar?") << language;
    EXPECT_EQ(evaluatedIn(language, {"Copy.BreatheWindow.playerLabel(style:minutes:percent:)", "Calma", "3", "40"}),
              "Respiración “Calma”, 3 minutos, completada al 40\u00A0%")
        << language;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
