// The extension prompt's texts (Copy.ExtensionPrompt) in every language of the built resource
// bundle: the browser's name where each language puts it, the browser's own words for its
// switches, and the keys shared with the first run read as they do there.

#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>


namespace {
namespace VOSSA_FILE {

using namespace vossa::copy;

// The text of a Copy.ExtensionPrompt member in a forced language (English for ""), through the
// bundle built next to this program; `browser` fills a format's one argument.
std::string promptText(const std::string& language, const std::string& member, const std::string& browser = "") {
  vossa::LanguageEnvironment environment;
  if (!language.empty()) environment.vossaLanguage = language;
  const auto bundle = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VossaKit_VossaCopy.bundle";
  auto catalogue = Catalogue::open(bundle.string(), environment);
  if (!catalogue) return "(no bundle)";
  for (const auto& m : manifest()) {
    if (m.nameSpace != "Copy.ExtensionPrompt" || m.member != member || m.texts.empty()) continue;
    const auto& t = m.texts[0];
    if (browser.empty()) return catalogue->text(t.key, t.english);
    const Argument args[] = {Argument(std::string_view(browser))};
    return catalogue->format(t.key, t.english, args);
  }
  return "(no member " + member + ")";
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
