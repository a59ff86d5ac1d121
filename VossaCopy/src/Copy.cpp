/*
 * Answers questions about the shown language from the shared catalogue and derives two things from
 * it: web addresses and the locale for text set beside the catalogue's. The first call that needs
 * the language opens that catalogue, which ends the program if no bundle is found.
 */
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Copy.h>

#include <VossaIdentity.h>

namespace vossa::copy::Copy {
namespace {
namespace VOSSA_FILE {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A URI of RFC 3986's characters: a scheme, then unreserved and reserved characters, "%" only
// before two hex digits, at most one "#".
bool isValidURL(std::string_view s) {
  auto colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  static constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
  int hashes = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // Both digits must lie inside the text: "a:%4" fails on the bound, "a:%4F" passes. The
      // loop's own step then moves past the second digit.
      if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
      i += 2;
      continue;
    }
    if (allowed.find(c) == std::string_view::npos) return false;
    if (c == '#' && ++hashes > 1) return false;
  }
  return true;
}

// The language subtag of a locale or language identifier: "en" of "en_GB", "es" of "es-419".
std::string_view languageOf(std::string_view identifier) {
  // Without a separator find_first_of gives npos, and substr returns the whole identifier.
  return identifier.substr(0, identifier.find_first_of("_-@"));
}

}  // namespace VOSSA_FILE
}  // namespace

const std::vector<std::string>& languages() { return Catalogue::languages(); }

const std::optional<std::string>& language() { return Catalogue::shared().language(); }

std::string_view shownLanguage() { return Catalogue::shared().shownLanguage(); }

std::string website(std::string_view path) {
  const std::string_view shown = shownLanguage();
  // Stays empty for English and for any language not listed below.
  std::string_view prefix;
  if (shown == "es" || shown == "es-419")
    prefix = "es/";
  else if (shown == "de")
    prefix = "de/";
  else if (shown == "ja")
    prefix = "ja/";
  std::string joined = std::string(identity::siteRoot) + std::string(prefix) + std::string(path);
  if (!VOSSA_FILE::isValidURL(joined)) return "file:///";
  return joined;
}

Locale interfaceLocale(const Locale& preferred) {
  const std::string_view shown = shownLanguage();
  // Only the language part counts, so "es_MX" is kept for "es-419", region and all.
  if (VOSSA_FILE::languageOf(preferred.identifier()) == VOSSA_FILE::languageOf(shown)) return preferred;
  std::string identifier(shown);
  for (char& c : identifier)
    if (c == '-') c = '_';
  return Locale(identifier);
}

}  // namespace vossa::copy::Copy
