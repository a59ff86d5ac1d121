#pragma once
// The catalogue's engine: the resource bundle, the choice of language and the lookup of texts.
//
// The resource bundle is the folder "VossaKit_VossaCopy.bundle" with one folder "<code>.lproj" per
// translated language. A language's default table is the union of the JSON files in its folder,
// each one flat object from key to translation (one file per namespace, so that namespaces are
// filled independently). English is the development language: its texts are the keys themselves
// (and the keyed texts' defaults), so it needs no table.
//
// Translations are data. When a table loads, a key that is not in the manifest is dropped, and so
// is a format whose placeholders differ from its key's English format; the English text stands in.
// Arguments are inserted as they are, never formatted again.

#include <VossaCopy/Placeholders.h>

#include <Foundation/LanguagePreferences.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::copy {

inline constexpr std::string_view kResourceBundleName = "VossaKit_VossaCopy.bundle";

// The language rules live in Foundation (LanguagePreferences.h); the catalogue's callers keep
// reaching them under these names.
using vossa::LanguageEnvironment;
using vossa::bundleLanguageFor;

class Catalogue {
 public:
  // The languages that can be forced: "es", "es-419", "de", "ja".
  static const std::vector<std::string>& languages();

  // The catalogue of the resource bundle at the folder; none when the folder does not open.
  static std::optional<Catalogue> open(const std::string& resourceBundlePath, const LanguageEnvironment& environment);

  // The process's catalogue: found once in resourceBundleCandidates() and kept; the program stops
  // with "unable to find bundle named VossaKit_VossaCopy" when none opens.
  static const Catalogue& shared();

  const std::string& resourceBundlePath() const { return resourceBundlePath_; }
  // The bundle's languages: its "<code>.lproj" folders and the development language "en", sorted.
  const std::vector<std::string>& bundleLanguages() const { return bundleLanguages_; }
  // The forced language (VOSSA_LANGUAGE when it is exactly one of languages()), or none.
  const std::optional<std::string>& language() const { return language_; }
  // The forced language; else the first of the bundle's languages by the user's preferences; else "en".
  const std::string& shownLanguage() const { return shownLanguage_; }
  // The language whose table the texts come from ("en": no table, the English texts).
  const std::string& tableLanguage() const { return tableLanguage_; }

  // The table's text for the key, or the English text.
  std::string text(std::string_view key, std::string_view english) const;
  // The table's format for the key (or the English format) with the arguments filled in.
  std::string format(std::string_view key, std::string_view englishFormat, std::span<const Argument> arguments) const;

 private:
  std::string resourceBundlePath_;
  std::vector<std::string> bundleLanguages_;
  std::optional<std::string> language_;
  std::string shownLanguage_;
  std::string tableLanguage_;
  std::map<std::string, std::string, std::less<>> table_;
};

// The folders tried for the resource bundle, in order: the main bundle's resources folder, the
// resources folder of the bundle holding this code, the main bundle's own folder. A program inside
// "<name>.app/Contents/MacOS/" has that application as its bundle; any other program's bundle is
// its own folder, which is also its resources folder.
std::vector<std::string> resourceBundleCandidates();

// The translations that a language's table files give, checked against the manifest.
struct TableCheck {
  std::map<std::string, std::string> entries;  // the usable translations
  std::vector<std::string> problems;           // each fault, in words
};
// Reads one language folder: every *.json file in it; a file that does not read, a key given twice,
// a key the manifest lacks, a format whose placeholders differ from its key's, and (when
// `requireAll`) a key of the manifest without a translation, are problems.
TableCheck checkLanguageFolder(const std::string& folder, bool requireAll);
// Checks every language of languages() in the bundle; an empty list means every table is sound.
std::vector<std::string> checkTables(const std::string& resourceBundlePath);

// The lookups behind every member, through the shared catalogue.
std::string lookupText(std::string_view key, std::string_view english);
std::string lookupFormat(std::string_view key, std::string_view englishFormat, std::initializer_list<Argument> arguments);

}  // namespace vossa::copy
