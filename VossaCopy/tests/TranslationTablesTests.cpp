#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>

#include "TestSupport.h"
#include "UnwantedWords.h"

#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace vossa::copy;
using vossa::testsupport::TempFolder;
using copy_test::writeTable;

namespace {
namespace VOSSA_FILE {

std::string sourceBundle() {
  const char* dir = std::getenv("VOSSA_TEST_SOURCE_DIR");
  return vossa::joinPath(dir ? dir : ".", "Resources/VossaKit_VossaCopy.bundle");
}

// Every translation of a language: the English text (a sound translation of every key).
std::string completeTable(std::string_view except = {}) {
  std::map<std::string, std::string> table;
  for (const auto& m : manifest())
    for (const auto& t : m.texts)
      if (t.key != except) table.emplace(t.key, t.english);
  return vossa::json::encode(table, vossa::json::DateStrategy::secondsSince2001).value();
}

// Every text of the five languages by key: the English of the manifest, then the four tables of
// the bundle.
using Texts = std::vector<std::pair<std::string, std::map<std::string, std::string>>>;
Texts textsOf(const std::string& bundle) {
  Texts languages{{"en", {}}};
  for (const auto& m : manifest())
    for (const auto& t : m.texts) languages[0].second.emplace(t.key, t.english);
  for (const auto& code : Catalogue::languages())
    languages.emplace_back(code, checkLanguageFolder(vossa::joinPath(bundle, code + ".lproj"), false).entries);
  return languages;
}

// A text allowed to hold an unwanted word, with why: the member, the language ("" for every one,
// "es" for both Spanish tables) and the word.
struct Exception {
  std::string_view language;
  std::string_view member;  // "Copy.Menus.differences"
  std::string_view word;
  const char* reason;
};
// None so far: every text that named a macOS place was reworded.
const std::vector<Exception> kExceptions = {};

// The members that use each key ("Copy.Today.focus").
std::map<std::string, std::vector<std::string>> membersByKey() {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& m : manifest())
    for (const auto& t : m.texts) {
      auto& members = out[std::string(t.key)];
      const std::string name = std::string(m.nameSpace) + "." + std::string(m.member);
      if (members.empty() || members.back() != name) members.push_back(name);
    }
  return out;
}

// Every text that holds an unwanted word and no exception allows, one line each
// (de: "Minimize" (Copy.Menus.minimize): "Im Dock ablegen" holds the name of a macOS thing "Dock").
std::vector<std::string> unwantedWords(const Texts& languages, const std::vector<Exception>& exceptions) {
  const auto members = membersByKey();
  auto allowed = [&](const std::string& language, const std::string& key, std::string_view word) {
    const auto owners = members.find(key);
    if (owners == members.end()) return false;
    return std::any_of(exceptions.begin(), exceptions.end(), [&](const Exception& e) {
      return e.word == word && copy_test::holdsFor(e.language, language) &&
             std::find(owners->second.begin(), owners->second.end(), e.member) != owners->second.end();
    });
  };
  std::vector<std::string> found;
  for (const auto& [language, table] : languages)
    for (const auto& [key, text] : table)
      for (const auto& [what, word] : copy_test::unwantedIn(language, text)) {
        if (allowed(language, key, word)) continue;
        std::string owners;
        if (auto it = members.find(key); it != members.end())
          for (const auto& name : it->second) owners += (owners.empty() ? "" : ", ") + name;
        found.push_back(language + ": \"" + key + "\" (" + owners + "): \"" + text + "\" holds " + what + " \"" +
                        std::string(word) + "\"");
      }
  return found;
}

// The checker over the tables as they are in the source tree: every language has a sound
// translation of every key of the manifest and nothing else.
TEST(TranslationTables, EveryTableIsSound) {
  auto problems = checkTables(sourceBundle());
  for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(TranslationTables, NoTextOfAnyLanguageHoldsAnUnwantedWord) {
  for (const auto& found : unwantedWords(textsOf(sourceBundle()), kExceptions)) ADD_FAILURE() << found;

  // Fixture tables: each unwanted word is caught in its language, under its key and its members; a
  // German word is no fault in English, and a word inside a longer one is no word.
  TempFolder folder;
  const std::string bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
  writeTable(bundle, "ja", "Copy.json", R"({"Focus": "\u2318F"})");
  writeTable(bundle, "de", "Copy.json", R"({"Open Settings": "Systemeinstellungen öffnen"})");
  writeTable(bundle, "es", "Copy.json", R"({"Focus": "Machacar"})");
  Texts texts = textsOf(bundle);
  texts[0].second = {{"Show in the panel", "Show in menu bar"}, {"Systemeinstellungen", "Systemeinstellungen"}};
  const auto found = unwantedWords(texts, {});
  ASSERT_EQ(found.size(), 3u) << testing::PrintToString(found);
  EXPECT_TRUE(found[0].starts_with("en: \"Show in the panel\" (Copy.Settings.showInMenuBar): ")) << found[0];
  EXPECT_TRUE(found[0].ends_with("holds a macOS place \"menu bar\"")) << found[0];
  EXPECT_TRUE(
      found[1].starts_with("de: \"Open Settings\" (Copy.FirstRun.openSystemSettings, "
                           "Copy.Settings.openSystemSettings, Copy.Today.openSystemSettings): "))
      << found[1];
  EXPECT_TRUE(found[1].ends_with("holds a macOS place \"Systemeinstellungen\"")) << found[1];
  EXPECT_TRUE(found[2].starts_with("ja: \"Focus\" (")) << found[2];

  // An exception allows its word in its member's text in its language, and nothing else.
  const std::vector<Exception> settingsButton = {
      {"de", "Copy.Settings.openSystemSettings", "Systemeinstellungen", "a fixture"}};
  EXPECT_EQ(unwantedWords(texts, settingsButton).size(), 2u);
  const std::vector<Exception> otherLanguage = {
      {"ja", "Copy.Settings.openSystemSettings", "Systemeinstellungen", "a fixture"}};
  EXPECT_EQ(unwantedWords(texts, otherLanguage).size(), 3u);
}

// Each exception names a member that exists and still needs it: without it, the scan finds more.
TEST(TranslationTables, EveryExceptionNamesAMemberThatStillNeedsIt) {
  const Texts texts = textsOf(sourceBundle());
  const std::size_t found = unwantedWords(texts, kExceptions).size();
  for (std::size_t i = 0; i < kExceptions.size(); ++i) {
    const Exception& e = kExceptions[i];
    SCOPED_TRACE(std::string(e.member) + ": " + e.reason);
    EXPECT_TRUE(std::any_of(manifest().begin(), manifest().end(), [&](const ManifestMember& m) {
      return std::string(m.nameSpace) + "." + std::string(m.member) == e.member;
    })) << "no such member";
    std::vector<Exception> others = kExceptions;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_GT(unwantedWords(texts, others).size(), found) << "no text of the member holds \"" << e.word << "\"";
  }
}

TEST(TranslationTables, TheBuiltBundleHoldsEveryLanguage) {
  auto catalogue = Catalogue::open(vossa::joinPath(
                                       std::filesystem::read_symlink("/proc/self/exe").parent_path().string(),
                                       "VossaKit_VossaCopy.bundle"),
                                   {});
  ASSERT_TRUE(catalogue);
  EXPECT_EQ(catalogue->bundleLanguages(), (std::vector<std::string>{"de", "en", "es", "es-419", "ja"}));
  EXPECT_TRUE(checkTables(catalogue->resourceBundlePath()).empty());
}

TEST(TranslationTables, CheckerFindsEachKindOfFault) {
  struct Case {
    std::string_view replaces;  // the key whose sound translation the faulty file replaces
    std::string file;           // a second file of the German folder
    std::string problem;
  };
  const Case cases[] = {
      {"", R"({"Not a key": "x"})", "unknown key \"Not a key\""},
      {"at %@", R"({"at %@": "um %lld"})", "differ"},
      {"on %@ at %@", R"({"on %@ at %@": "am %@"})", "differ"},
      {"at %@", R"({"at %@": "um %s"})", "differ"},
      {"under a minute", R"({"under a minute": "50% weniger"})", "differ"},
      {"", R"({"Focus": 1})", "not a table of texts"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::string bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
    for (const auto& code : Catalogue::languages()) writeTable(bundle, code, "All.json", completeTable());
    ASSERT_TRUE(checkTables(bundle).empty()) << c.file;
    writeTable(bundle, "de", "All.json", completeTable(c.replaces));
    writeTable(bundle, "de", "Faulty.json", c.file);
    auto problems = checkTables(bundle);
    ASSERT_EQ(problems.size(), 1u) << c.file;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.file << ": " << problems[0];
  }

  TempFolder folder;
  std::string bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
  for (const auto& code : Catalogue::languages()) writeTable(bundle, code, "All.json", completeTable());
  writeTable(bundle, "ja", "All.json", completeTable("Games"));
  writeTable(bundle, "es", "More.json", R"({"Focus": "Concentración"})");
  std::filesystem::remove_all(vossa::joinPath(bundle, "es-419.lproj"));
  auto problems = checkTables(bundle);
  ASSERT_EQ(problems.size(), 3u);
  auto mentions = [&](std::string_view text) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(text) != p.npos; });
  };
  EXPECT_TRUE(mentions("no translation of \"Games\""));
  EXPECT_TRUE(mentions("\"Focus\" is also in"));
  EXPECT_TRUE(mentions("es-419.lproj: the language has no folder"));
}

}  // namespace VOSSA_FILE
}  // namespace
