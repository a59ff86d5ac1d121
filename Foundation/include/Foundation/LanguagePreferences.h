#pragma once
// The user's language preferences as the process environment gives them, and the rule that picks
// one of a bundle's languages for a preference. The text catalogue, the design system's type and
// the breathing sessions all choose their language by these rules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {

// The values of the environment that choose the language.
struct LanguageEnvironment {
  std::optional<std::string> vossaLanguage;  // VOSSA_LANGUAGE
  std::optional<std::string> languageList;   // LANGUAGE, a colon-separated list
  std::optional<std::string> lcAll;          // LC_ALL
  std::optional<std::string> lcMessages;     // LC_MESSAGES
  std::optional<std::string> lang;           // LANG

  static LanguageEnvironment fromProcess();
  // The user's language preferences, most preferred first: LANGUAGE's entries, then the messages
  // locale (the first set of LC_ALL, LC_MESSAGES, LANG). "C" and "POSIX" name no language.
  std::vector<std::string> preferences() const;
};

// The first of the bundle's languages that a preference ("es_MX.UTF-8", "de", "en-GB") asks for, or
// none. Spanish of Latin America and the United States, and "es_419", prefer "es-419"; other
// Spanish prefers "es"; either falls back to the other.
std::optional<std::string> bundleLanguageFor(std::string_view preference, const std::vector<std::string>& bundleLanguages);

}  // namespace vossa
