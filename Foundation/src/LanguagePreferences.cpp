/*
 * Turns the process's locale variables into an ordered list of language preferences and matches
 * one preference against the languages a bundle offers. The environment is read in one place and
 * copied into a plain value, so the ordering and matching work on that value alone. Matching
 * yields one of the bundle's own codes or nothing, which leaves the caller free to try its next
 * preference.
 */
#include <Foundation/LanguagePreferences.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace vossa {
namespace {
namespace VOSSA_FILE {

// An unset variable gives nullopt and one set to nothing gives an empty string, so callers can
// tell them apart.
std::optional<std::string> environmentValue(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Regions whose Spanish is Latin-American Spanish.
bool isLatinAmericanRegion(std::string_view region) {
  static const std::set<std::string_view> regions = {"419", "AR", "BO", "CL", "CO", "CR", "CU", "DO", "EC", "GT",
                                                     "HN",  "MX", "NI", "PA", "PE", "PR", "PY", "SV", "US", "UY", "VE"};
  return regions.count(region) > 0;
}

}  // namespace VOSSA_FILE
}  // namespace

LanguageEnvironment LanguageEnvironment::fromProcess() {
  using VOSSA_FILE::environmentValue;
  return {environmentValue("VOSSA_LANGUAGE"), environmentValue("LANGUAGE"), environmentValue("LC_ALL"),
          environmentValue("LC_MESSAGES"), environmentValue("LANG")};
}

std::vector<std::string> LanguageEnvironment::preferences() const {
  std::vector<std::string> out;
  // "C" and "POSIX", also with a codeset as in "C.UTF-8", name no language. Empty entries come
  // from lists such as "de::en".
  auto add = [&](std::string_view entry) {
    if (entry.empty() || entry == "C" || entry == "POSIX" || entry.starts_with("C.") || entry.starts_with("POSIX."))
      return;
    out.emplace_back(entry);
  };
  if (languageList) {
    std::string_view rest = *languageList;
    while (true) {
      auto colon = rest.find(':');
      add(rest.substr(0, colon));
      // The last entry has no colon after it and is added before the loop ends.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // The first non-empty variable decides, even if add drops its value: LC_ALL=C hides LANG=de_DE.
  for (const auto* v : {&lcAll, &lcMessages, &lang}) {
    if (*v && !(*v)->empty()) {
      add(**v);
      break;
    }
  }
  return out;
}

std::optional<std::string> bundleLanguageFor(std::string_view preference, const std::vector<std::string>& bundleLanguages) {
  // "es_MX.UTF-8@euro" -> language "es", region "MX".
  std::string_view name = preference.substr(0, preference.find_first_of(".@"));
  auto separator = name.find_first_of("_-");
  using namespace VOSSA_FILE;
  std::string language = asciiLower(name.substr(0, separator));
  std::string region = separator == std::string_view::npos ? std::string() : asciiUpper(name.substr(separator + 1));
  // Keeps the first part after the language: "es-MX-x" gives "MX".
  if (auto more = region.find_first_of("_-"); more != std::string::npos) region.resize(more);
  if (language.empty()) return std::nullopt;
  auto has = [&](const std::string& code) {
    return std::find(bundleLanguages.begin(), bundleLanguages.end(), code) != bundleLanguages.end();
  };
  // Either kind of Spanish stands in for the other: "es_MX" takes "es" when the bundle has no
  // "es-419".
  if (language == "es") {
    std::vector<std::string> order = isLatinAmericanRegion(region) ? std::vector<std::string>{"es-419", "es"}
                                                                   : std::vector<std::string>{"es", "es-419"};
    for (const auto& code : order)
      if (has(code)) return code;
    return std::nullopt;
  }
  // The region plays no part here, so "pt_BR" matches "pt". The comparison is exact, so bundle
  // codes must be lower case.
  if (has(language)) return language;
  return std::nullopt;
}

}  // namespace vossa
