// The names of the keys in each language, and the texts that name keys: each says them with its
// own language's names, as a PC keyboard prints them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
namespace VOSSA_FILE {

using copy_test::evaluatedIn;

TEST(KeyNames, EachLanguageNamesTheKeysAsItsKeyboardsPrintThem) {
  const struct {
    const char* language;  // "" for English
    const char* member;
    const char* name;
  } cases[] = {
      {"", "Copy.Keys.ctrl", "Ctrl"},           {"", "Copy.Keys.super", "Super"},
      {"", "Copy.Keys.backspace", "Backspace"}, {"de", "Copy.Keys.ctrl", "Strg"},
      {"de", "Copy.Keys.shift", "Umschalt"},    {"de", "Copy.Keys.space", "Leertaste"},
      {"es", "Copy.Keys.shift", "May\u00FAs"},  {"es-419", "Copy.Keys.space", "Espacio"},
      {"ja", "Copy.Keys.ctrl", "Ctrl"},         {"ja", "Copy.Keys.shift", "Shift"},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluatedIn(c.language, {c.member}), c.name) << c.language << " " << c.member;
}

TEST(KeyNames, TextsThatNameKeysUseTheirLanguagesNames) {
  const std::string fullScreen = "Copy.BreatheWindow.fullScreenStatus(left:)";
  EXPECT_EQ(evaluatedIn("", {fullScreen, "1:00 left"}),
            "1:00 left \u00B7 esc ends the breath \u00B7 Ctrl+Super+F leaves full screen");
  EXPECT_EQ(evaluatedIn("", {"Copy.Settings.needsModifier"}), "Use Ctrl, Alt or Super with a letter or number.");
  EXPECT_EQ(evaluatedIn("", {"Copy.Settings.hideOnStayOffDetail"}),
            "Like Ctrl+H. Off: the veil stays until you switch away.");

  // In every language, with that language's own names of the keys.
  for (const std::string language : {"", "es", "es-419", "de", "ja"}) {
    SCOPED_TRACE(language.empty() ? "en" : language);
    const std::string ctrl = evaluatedIn(language, {"Copy.Keys.ctrl"});
    const std::string alt = evaluatedIn(language, {"Copy.Keys.alt"});
    const std::string super = evaluatedIn(language, {"Copy.Keys.super"});
    EXPECT_NE(evaluatedIn(language, {fullScreen, "1:00"}).find(ctrl + "+" + super + "+F"), std::string::npos);
    EXPECT_NE(evaluatedIn(language, {"Copy.Settings.hideOnStayOffDetail"}).find(ctrl + "+H"), std::string::npos);
    const std::string modifiers = evaluatedIn(language, {"Copy.Settings.needsModifier"});
    for (const std::string& name : {ctrl, alt, super}) EXPECT_NE(modifiers.find(name), std::string::npos) << name;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
