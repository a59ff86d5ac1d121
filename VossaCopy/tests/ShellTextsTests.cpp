// The shell's texts (the refusal alert, the status item's spoken labels, the move alerts) in every
// language of the built resource bundle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
namespace VOSSA_FILE {

std::string shellText(const std::string& language, const std::string& member, const std::string& argument = "") {
  return copy_test::memberText(language, "Copy.Shell", member, argument);
}

TEST(ShellTexts, EveryLanguageSaysTheShellsTexts) {
  struct Case {
    std::string member, argument;
    std::string en, es, es419, de, ja;
  };
  const std::string nbsp = "\u00A0";
  const Case cases[] = {
      {"quitRefusalTitle", "", "Vossa keeps running for now", "Vossa sigue abierta por ahora",
       "Vossa sigue abierta por ahora", "Vossa läuft vorerst weiter", "Vossaはこのまま起動を続けます"},
      // Keys shared with other screens read their translations there.
      {"ok", "", "OK", "Vale", "De acuerdo", "OK", "OK"},
      {"notNow", "", "Not Now", "Ahora no", "Ahora no", "Jetzt nicht", "今はしない"},
      {"idle", "", "Vossa", "Vossa", "Vossa", "Vossa", "Vossa"},
      // The unlock label takes the remaining time as the language's Format.remaining says it.
      {"openFor(_:)", "12 m", "Vossa, open for 12 m", "Vossa, abierto durante 12 m", "Vossa, abierto por 12 m",
       "Vossa, noch 12 m offen", "Vossa、あと12 m開いています"},
      {"moveFailedTitle", "", "Vossa couldn’t move itself", "Vossa no ha podido moverse", "Vossa no pudo moverse",
       "Vossa konnte sich nicht verschieben", "Vossaを移動できませんでした"},
      {"moveButton", "", "Move to Applications", "Mover a Aplicaciones", "Mover a Aplicaciones",
       "In „Programme“ verschieben", "「アプリケーション」に移動"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(shellText("", c.member, c.argument), c.en);
    EXPECT_EQ(shellText("es", c.member, c.argument), c.es);
    EXPECT_EQ(shellText("es-419", c.member, c.argument), c.es419);
    EXPECT_EQ(shellText("de", c.member, c.argument), c.de);
    EXPECT_EQ(shellText("ja", c.member, c.argument), c.ja);
  }
}

// A program run with VOSSA_LANGUAGE=de shows the German refusal title.
TEST(ShellTexts, AGermanRunShowsTheGermanRefusalTitle) {
  EXPECT_EQ(copy_test::evaluatedIn("de", {"Copy.Shell.quitRefusalTitle"}), "Vossa läuft vorerst weiter");
}

}  // namespace VOSSA_FILE
}  // namespace
