// The extension prompt's texts (Copy.ExtensionPrompt) in every language of the built resource
// bundle: the browser's name where each language puts it, the browser's own words for its
// switches, and the keys shared with the first run read as they do there.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {
namespace VOSSA_FILE {

std::string promptText(const std::string& language, const std::string& member, const std::string& browser = "") {
  return copy_test::memberText(language, "Copy.ExtensionPrompt", member, browser);
}

TEST(ExtensionPromptTexts, EveryLanguageSaysThePrompt) {
  struct Case {
    std::string member, browser;
    std::string en, es, es419, de, ja;
  };
  const Case cases[] = {
      {"title(_:)", "Chromium", "Add Vossa’s extension to Chromium", "Añade la extensión de Vossa a Chromium",
       "Agrega la extensión de Vossa a Chromium", "Die Erweiterung von Vossa zu Chromium hinzufügen",
       "ChromiumにVossaの拡張機能を追加"},
      {"stepOne(_:)", "Brave", "In Brave, open chrome://extensions and switch on “Developer mode”.",
       "En Brave, abre chrome://extensions y activa el “Modo de desarrollador”.",
       "En Brave, abre chrome://extensions y activa el “Modo de desarrollador”.",
       "Öffne in Brave chrome://extensions und schalte den „Entwicklermodus“ ein.",
       "Braveでchrome://extensionsを開き、「デベロッパー モード」をオンにします。"},
      {"showFolder", "", "Show the folder", "Mostrar la carpeta", "Mostrar la carpeta", "Ordner zeigen", "フォルダを表示"},
      // Keys that other screens hold first read their translations there.
      {"notNow", "", "Not now", "Ahora no", "Ahora no", "Nicht jetzt", "今はしない"},
      {"done", "", "Done", "Listo", "Listo", "Fertig", "完了"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(promptText("", c.member, c.browser), c.en);
    EXPECT_EQ(promptText("es", c.member, c.browser), c.es);
    EXPECT_EQ(promptText("es-419", c.member, c.browser), c.es419);
    EXPECT_EQ(promptText("de", c.member, c.browser), c.de);
    EXPECT_EQ(promptText("ja", c.member, c.browser), c.ja);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
