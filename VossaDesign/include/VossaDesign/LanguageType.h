#pragma once
// The interface language as far as the typography cares (is it Japanese?), the names of the
// Japanese faces, and the font files the application ships for them: registering them for the
// process and sharing them with the widget host through the app-group container.
//
// The language is decided once per process: VOSSA_LANGUAGE when it is exactly one of
// `languages()`, else the first of the user's preferences (LANGUAGE, a colon-separated list,
// then the first set of LC_ALL, LC_MESSAGES, LANG) that names one of them, else "en". Spanish
// of a Latin-American region ("es_MX.UTF-8") is "es-419", other Spanish "es"; "C" and "POSIX"
// name no language.

#include <Foundation/LanguagePreferences.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::design {

// The weights of fonts, lightest first. One scale serves both of the font builders.
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The CSS/OpenType weight (100 ... 900) Qt selects faces by.
int qtWeight(FontWeight weight);

// What the process environment says about the language (VOSSA_LANGUAGE, LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG); the text catalogue reads the same variables the same way.
using LanguageEnvironment = vossa::LanguageEnvironment;

// The face families of the bundled fonts, by PostScript name.
struct FontFace {
  std::string_view postScriptName;
  std::string_view family;  // as the font's name table gives it to Qt
  int weight;               // 100 ... 900
};

namespace LanguageType {

inline constexpr double japaneseLineSpacing = 0.15;

// "en", "es", "es-419", "de", "ja", in this order.
std::span<const std::string_view> languages();

// The interface language for an environment (the rules above).
std::string languageFor(const LanguageEnvironment& environment);

// The interface language of this process, decided on first use (from any thread) and then fixed.
const std::string& language();
bool isJapanese();
// Japanese, and the regular Japanese rounded face can be loaded (its file has been registered).
// Read afresh each time.
bool usesBundledJapaneseFace();

// The Japanese rounded face for a weight: "RoundedMplus1c-Light" (ultra light, thin, light),
// "-Medium" (medium), "-Bold" (semibold and heavier), "-Regular" otherwise.
std::string_view postScriptName(FontWeight weight);
// The mincho fallback of Japanese serif text: "HiraMinProN-W3" below medium, "HiraMinProN-W6" from
// medium up. On this platform both are served by the IPAex mincho face.
std::string_view minchoName(FontWeight weight);

// The four Japanese rounded faces, and the family and weight under which Qt finds each.
std::span<const FontFace> japaneseFaces();
// The face of a PostScript name among the Japanese rounded and mincho faces; absent when unknown.
std::optional<FontFace> face(std::string_view postScriptName);
// True when Qt resolves the named face to its own family at 12 pixels (it is installed or registered).
bool canLoadFace(std::string_view postScriptName);

// The folder's entries whose name begins with "MPLUSRounded1c-" and ends in ".ttf" (exactly), in
// the order of the listing. No folder, or one that cannot be read: none.
std::vector<std::string> fontFiles(const std::optional<std::string>& folder);

// Registers every font file of the folder for this process. Files already registered, damaged
// files and a missing folder are passed over. Needs a QGuiApplication; without one it does nothing.
void registerFonts(const std::optional<std::string>& folder);

// Copies every font file of `from` into `to` (created when missing) unless a file of the same size
// is there already. File-system errors are passed over.
void shareFonts(const std::optional<std::string>& from, const std::string& to);

// The "Fonts" folder of the application bundle's resources; absent when there is no resource folder.
std::optional<std::string> bundleFontsFolder();
// The "Fonts" folder directly inside the app-group container.
std::string sharedContainerFontsFolder();

// What the application does when launching finishes: registers the bundle's Japanese fonts and,
// when the language is Japanese, shares them with the widget host.
void registerApplicationFonts();

}  // namespace LanguageType

// Registers the rounded (Nunito) and serif (Newsreader) system design faces from the first
// resource folder holding a "SystemFonts" folder. Every Qt program calls it once after making its
// QGuiApplication; later calls do nothing. Returns the number of faces registered by this call.
int registerSystemFonts();

// The family names of the system designs, and of the mincho fallback.
inline constexpr std::string_view roundedSystemFamily = "Nunito";
inline constexpr std::string_view serifSystemFamily = "Newsreader";
inline constexpr std::string_view minchoFamily = "IPAexMincho";

// The design module's resource bundle "VossaDesign_VossaDesign.bundle": the first candidate
// folder holding it (the main bundle's resources, the resources of the bundle holding this code,
// the main bundle's own folder), looked up once. A program without it stops with
// "unable to find bundle named VossaDesign_VossaDesign".
const std::string& designResourceBundle();
// The lookup itself, over given folders.
std::optional<std::string> findDesignResourceBundle(std::span<const std::string> folders);

}  // namespace vossa::design
