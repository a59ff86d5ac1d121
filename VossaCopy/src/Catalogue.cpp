/*
 * Finds the resource bundle, settles which language to show and which table to read, and answers
 * text lookups from that table with the English text as fallback. Catalogue::open does the
 * choosing and loads the table through checkLanguageFolder, which compares each entry with the
 * manifest. The free lookup functions go through Catalogue::shared, which opens the bundle on
 * first use and keeps it for the life of the process. checkTables runs the same folder check more
 * strictly and returns the problems that open ignores.
 */
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>

#include <Foundation/Bundle.h>
#include <Foundation/Fatal.h>
#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_map>

namespace vossa::copy {
namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

// The key of every text in the manifest, with its English text.
const std::unordered_map<std::string_view, const ManifestText*>& manifestKeys() {
  // Built once, on first use. The views and pointers refer into the manifest's own storage, so
  // that must stay unchanged. When several members share a key, emplace keeps the first one's
  // text.
  static const auto keys = [] {
    std::unordered_map<std::string_view, const ManifestText*> out;
    for (const auto& m : manifest())
      for (const auto& t : m.texts) out.emplace(t.key, &t);
    return out;
  }();
  return keys;
}

}  // namespace VOSSA_FILE
}  // namespace


const std::vector<std::string>& Catalogue::languages() {
  static const std::vector<std::string> codes = {"es", "es-419", "de", "ja"};
  return codes;
}

std::optional<Catalogue> Catalogue::open(const std::string& resourceBundlePath, const LanguageEnvironment& environment) {
  if (!isDirectory(resourceBundlePath)) return std::nullopt;
  Catalogue c;
  c.resourceBundlePath_ = resourceBundlePath;

  // The set sorts the codes and drops duplicates, and "en" is in it even when the bundle has no
  // folder for it.
  std::set<std::string> found = {"en"};
  std::error_code ec;
  // The error_code forms keep the scan from throwing; a failure ends it with the languages found
  // so far.
  for (VOSSA_FILE::fs::directory_iterator it(resourceBundlePath, ec), end; !ec && it != end; it.increment(ec)) {
    auto name = it->path().filename().string();
    // The length test rejects a folder named just ".lproj", which would give an empty code.
    // "es-419.lproj" has 12 characters, and dropping the last 6 leaves "es-419".
    if (name.size() > 6 && name.ends_with(".lproj") && isDirectory(it->path().string()))
      found.insert(name.substr(0, name.size() - 6));
  }
  c.bundleLanguages_.assign(found.begin(), found.end());

  const auto& forcible = languages();
  // The match is exact: "DE" or "es-MX" forces nothing, and the user's preferences decide.
  if (environment.vossaLanguage &&
      std::find(forcible.begin(), forcible.end(), *environment.vossaLanguage) != forcible.end())
    c.language_ = *environment.vossaLanguage;

  std::optional<std::string> preferred;
  // The assignment inside the condition is intended: the first preference that matches a bundle
  // language ends the loop, and with no match preferred stays empty.
  for (const auto& p : environment.preferences())
    if ((preferred = bundleLanguageFor(p, c.bundleLanguages_))) break;

  c.shownLanguage_ = c.language_ ? *c.language_ : preferred.value_or("en");
  const std::string forcedFolder = c.language_ ? joinPath(resourceBundlePath, *c.language_ + ".lproj") : std::string();
  // The shown language and the table can differ. With "ja" forced, no ja.lproj folder and
  // preferences that lead to "de", shownLanguage_ is "ja" while the texts come from the German
  // table.
  if (c.language_ && isDirectory(forcedFolder))
    c.tableLanguage_ = *c.language_;
  else
    c.tableLanguage_ = preferred.value_or("en");

  if (c.tableLanguage_ != "en") {
    // Problems are dropped here and missing translations aren't looked for, since a key absent
    // from table_ falls back to English at lookup.
    auto check = checkLanguageFolder(joinPath(resourceBundlePath, c.tableLanguage_ + ".lproj"), false);
    c.table_.insert(check.entries.begin(), check.entries.end());
  }
  return c;
}

const Catalogue& Catalogue::shared() {
  // A function-local static is initialised once even when several threads arrive together. The
  // first candidate folder that opens wins.
  static const Catalogue catalogue = [] {
    const auto environment = LanguageEnvironment::fromProcess();
    for (const auto& folder : resourceBundleCandidates()) {
      if (auto c = open(joinPath(folder, kResourceBundleName), environment)) return std::move(*c);
    }
    fatal("unable to find bundle named VossaKit_VossaCopy");
  }();
  return catalogue;
}

std::vector<std::string> resourceBundleCandidates() { return resourceFolderCandidates(); }

std::string Catalogue::text(std::string_view key, std::string_view english) const {
  if (auto it = table_.find(key); it != table_.end()) return it->second;
  return std::string(english);
}

std::string Catalogue::format(std::string_view key, std::string_view englishFormat,
                              std::span<const Argument> arguments) const {
  // Entries reach the table only if their placeholders match the English format, so the same
  // arguments fit either one.
  if (auto it = table_.find(key); it != table_.end()) return fillFormat(it->second, arguments);
  return fillFormat(englishFormat, arguments);
}

TableCheck checkLanguageFolder(const std::string& folder, bool requireAll) {
  TableCheck out;
  std::vector<std::string> files;
  std::error_code ec;
  for (VOSSA_FILE::fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    auto name = it->path().filename().string();
    if (name.ends_with(".json")) files.push_back(name);
  }
  // Also reached when the scan breaks off part-way; the files listed before that are still read.
  if (ec) out.problems.push_back(folder + ": the folder does not open");
  // Directory order is unspecified. Sorting fixes which file wins when two give the same key:
  // a.json before b.json.
  std::sort(files.begin(), files.end());

  const auto& keys = VOSSA_FILE::manifestKeys();
  std::map<std::string, std::string> origin;  // key -> the file that gave it
  for (const auto& file : files) {
    const std::string path = joinPath(folder, file);
    auto text = readFile(path);
    if (!text) {
      out.problems.push_back(path + ": the file does not read");
      continue;
    }
    auto table = json::decode<std::map<std::string, std::string>>(*text, json::DateStrategy::secondsSince2001);
    if (!table) {
      out.problems.push_back(path + ": not a table of texts: " + table.error().description());
      continue;
    }
    for (const auto& [key, value] : *table) {
      auto known = keys.find(key);
      if (known == keys.end()) {
        out.problems.push_back(path + ": unknown key \"" + key + "\"");
        continue;
      }
      // The key is recorded before its placeholders are checked. A faulty format therefore counts
      // as given: it isn't also reported as missing, and the same key in a later file is a
      // duplicate.
      if (auto [it, added] = origin.emplace(key, file); !added) {
        out.problems.push_back(path + ": the key \"" + key + "\" is also in " + it->second);
        continue;
      }
      const ManifestText& t = *known->second;
      if (t.isFormat) {
        auto expected = placeholderSignature(t.english);
        auto given = placeholderSignature(value);
        // Signatures compare kinds by position, so "%2$@, %1$@" may translate "%@ and %@." while
        // "%lld, %@" may not. The !given test matters because two empty optionals would compare
        // equal.
        if (!given || given != expected) {
          out.problems.push_back(path + ": the placeholders of \"" + value + "\" differ from those of \"" +
                                 std::string(t.english) + "\"");
          continue;
        }
      }
      out.entries.emplace(key, value);
    }
  }
  if (requireAll) {
    // Collected in a set because the manifest map has no fixed order; the messages come out sorted
    // by key.
    std::set<std::string_view> missing;
    for (const auto& [key, text] : keys)
      if (!origin.count(std::string(key))) missing.insert(key);
    for (const auto& key : missing) out.problems.push_back(folder + ": no translation of \"" + std::string(key) + "\"");
  }
  return out;
}

std::vector<std::string> checkTables(const std::string& resourceBundlePath) {
  std::vector<std::string> problems;
  for (const auto& code : Catalogue::languages()) {
    const std::string folder = joinPath(resourceBundlePath, code + ".lproj");
    if (!isDirectory(folder)) {
      problems.push_back(folder + ": the language has no folder");
      continue;
    }
    auto check = checkLanguageFolder(folder, true);
    problems.insert(problems.end(), check.problems.begin(), check.problems.end());
  }
  return problems;
}

std::string lookupText(std::string_view key, std::string_view english) {
  return Catalogue::shared().text(key, english);
}

std::string lookupFormat(std::string_view key, std::string_view englishFormat, std::initializer_list<Argument> arguments) {
  // The span only views the list's array, which lives until the end of the caller's full
  // expression, so it must not be kept.
  return Catalogue::shared().format(key, englishFormat, std::span<const Argument>(arguments.begin(), arguments.size()));
}

}  // namespace vossa::copy
