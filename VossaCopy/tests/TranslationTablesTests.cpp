#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>

#include "TestSupport.h"

#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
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

// Signs and words that no text of any language may hold, with what they are: a person reads the
// keys as their own keyboard prints them.
struct Unwanted {
  const char* what;
  std::vector<std::string_view> words;
};
const Unwanted kUnwanted[] = {
    {"a Mac key sign", {"\u2318", "\u2303", "\u2325", "\u21E7", "\u232B", "fn "}},
};

// Every text of the five languages that holds an unwanted word: the English of the manifest and
// the four tables of the bundle, one line each ("de: <key>: <text> holds a Mac key sign ...").
std::vector<std::string> unwantedWords(const std::string& bundle) {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> languages{{"en", {}}};
  for (const auto& m : manifest())
    for (const auto& t : m.texts) languages[0].second.emplace(t.key, t.english);
  for (const auto& code : Catalogue::languages())
    languages.emplace_back(code, checkLanguageFolder(vossa::joinPath(bundle, code + ".lproj"), false).entries);
  std::vector<std::string> found;
  for (const auto& [language, table] : languages)
    for (const auto& [key, text] : table)
      for (const auto& unwanted : kUnwanted)
        for (auto word : unwanted.words)
          if (text.find(word) != std::string::npos)
            found.push_back(language + ": " + key + ": \"" + text + "\" holds " + unwanted.what + " \"" +
                            std::string(word) + "\"");
  return found;
}


// The checker over the tables as they are in the source tree: every language has a sound
// translation of every key of the manifest and nothing else.
TEST(TranslationTables, EveryTableIsSound) {
  auto problems = checkTables(sourceBundle());
  for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(TranslationTables, NoTextOfAnyLanguageHoldsAnUnwantedWord) {
  for (const auto& found : unwantedWords(sourceBundle())) ADD_FAILURE() << found;

  // A table with a Mac key sign is caught, in its language, under its key.
  TempFolder folder;
  const std::string bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
  writeTable(bundle, "ja", "Copy.json", R"({"Focus": "\u2318F"})");
  const auto found = unwantedWords(bundle);
  ASSERT_EQ(found.size(), 1u) << testing::PrintToString(found);
  EXPECT_TRUE(found[0].starts_with("ja: Focus: ")) << found[0];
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
