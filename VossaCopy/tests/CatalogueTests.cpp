/*
 * Checks how a catalogue chooses its language and finds its texts. The fixture writes small tables
 * into a temporary bundle, and each fixture test opens catalogues on it with an environment of its
 * own making. The tests keep apart the language that is forced, the one that is shown and the one
 * whose table is read, since these can differ. The last two tests need no fixture: they check the
 * mapping of preferences to languages and the place where the bundle is looked for first.
 */
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace vossa::copy;
using vossa::testsupport::TempFolder;
using copy_test::writeTable;

// A bundle with tables for es, es-419 and de (no ja).
class FixtureBundle : public ::testing::Test {
 protected:
  // Runs before each test on a new folder, so tables that one test adds don't reach another.
  void SetUp() override {
    bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
    writeTable(bundle, "es", "Copy.json", R"({"Focus": "Concentración"})");
    // The j delimiter is needed because the text holds a bracket followed by a quote, which would
    // end a plain raw string.
    writeTable(bundle, "es-419", "Copy.json", R"j({"Focus": "Concentración (419)"})j");
    writeTable(bundle, "de", "Copy.json",
               R"({"Focus": "Fokus", "sentence.join": "%2$@ %1$@", "list.separator": " / "})");
    writeTable(bundle, "de", "Copy.When.json",
               R"j({"at %@": "um %lld", "tomorrow at %@": "morgen um %@", "on %@ at %@": "am %2$@ (%1$@)",
                   "not a key of the catalogue": "x"})j");
  }

  Catalogue open(LanguageEnvironment environment) {
    auto c = Catalogue::open(bundle, environment);
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_TRUE(c.has_value());
    return *c;
  }

  // Lets a test write its arguments in braces; the list's storage lasts until the call returns,
  // and the result is a string of its own.
  std::string format(const Catalogue& c, std::string_view key, std::string_view english,
                     std::initializer_list<Argument> arguments) {
    return c.format(key, english, std::span<const Argument>(arguments.begin(), arguments.size()));
  }

  TempFolder folder;
  std::string bundle;
};

TEST_F(FixtureBundle, ForcedLanguageMustMatchExactly) {
  struct Case {
    std::optional<std::string> forced;
    std::optional<std::string> language;
  };
  // Case, spaces and "_" for "-" all spoil a match. "ja" is accepted though the fixture has no
  // table for it, so the folders present don't decide.
  const Case cases[] = {
      {"es-419", "es-419"}, {"de", "de"}, {"ja", "ja"},
      {"ES", std::nullopt}, {"fr", std::nullopt}, {"", std::nullopt}, {"de ", std::nullopt},
      {" de", std::nullopt}, {"es_419", std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    LanguageEnvironment env;
    env.vossaLanguage = c.forced;
    // An English preference, so that a refused language shows as "en".
    env.lang = "en_GB.UTF-8";
    auto catalogue = open(env);
    EXPECT_EQ(catalogue.language(), c.language) << c.forced.value_or("(unset)");
    EXPECT_EQ(catalogue.shownLanguage(), c.language.value_or("en")) << c.forced.value_or("(unset)");
  }
}

TEST_F(FixtureBundle, ShownLanguageFollowsThePreferences) {
  struct Case {
    std::optional<std::string> languageList, lcAll, lcMessages, lang;
    std::string shown;
  };
  // The codeset and modifier are ignored, and an empty variable counts as unset. In "fr:es_AR:de"
  // French has no folder and is skipped, and es_AR then leads to es-419. In "en_GB:de" the search
  // stops at English instead of going on to German.
  const Case cases[] = {
      {{}, {}, {}, "es_MX.UTF-8", "es-419"},
      {{}, {}, {}, "es_ES", "es"},
      {{}, {}, {}, "es_US.UTF-8", "es-419"},
      {{}, {}, {}, "de_AT.UTF-8@euro", "de"},
      {{}, {}, {}, "C", "en"},
      {{}, {}, {}, "POSIX", "en"},
      {{}, {}, {}, "C.UTF-8", "en"},
      {{}, {}, {}, "fr_FR.UTF-8", "en"},
      {{}, {}, {}, "ja_JP.UTF-8", "en"},  // the fixture has no Japanese folder
      {{}, {}, {}, {}, "en"},
      {"fr:es_AR:de", {}, {}, "de_DE", "es-419"},  // LANGUAGE first, in its order
      {"", {}, {}, "de_DE", "de"},
      {"en_GB:de", {}, {}, {}, "en"},             // English is the development language
      {{}, "de_DE.UTF-8", "es_ES", "fr_FR", "de"},  // LC_ALL before LC_MESSAGES before LANG
      {{}, {}, "es_ES", "de_DE", "es"},
      {{}, "", {}, "de_DE", "de"},
  };
  for (const auto& c : cases) {
    LanguageEnvironment env{std::nullopt, c.languageList, c.lcAll, c.lcMessages, c.lang};
    auto catalogue = open(env);
    EXPECT_EQ(catalogue.shownLanguage(), c.shown) << c.languageList.value_or("-") << " " << c.lang.value_or("-");
    // A preferred language is not a forced one, so language() stays empty even when a table is
    // found.
    EXPECT_FALSE(catalogue.language());
    EXPECT_EQ(catalogue.tableLanguage(), c.shown);
  }
}

TEST_F(FixtureBundle, TextsComeFromTheForcedLanguageOrElseThePreferredOne) {
  LanguageEnvironment env;
  env.lang = "es_MX.UTF-8";
  EXPECT_EQ(open(env).text("Focus", "Focus"), "Concentración (419)");

  env.vossaLanguage = "de";  // forcing wins over the preferences
  EXPECT_EQ(open(env).text("Focus", "Focus"), "Fokus");

  // A forced language without a folder: named everywhere, but texts follow the preferences.
  env.vossaLanguage = "ja";
  auto japanese = open(env);
  EXPECT_EQ(japanese.shownLanguage(), "ja");
  EXPECT_EQ(japanese.language(), "ja");
  EXPECT_EQ(japanese.tableLanguage(), "es-419");
  EXPECT_EQ(japanese.text("Focus", "Focus"), "Concentración (419)");

  // "ja" is still forced, but there is no table for it and "C" names no language, so the English
  // text passed in comes back.
  env.lang = "C";
  EXPECT_EQ(open(env).text("Focus", "Focus"), "Focus");
}

TEST_F(FixtureBundle, TranslationsReorderArgumentsAndBadOnesFallBackToEnglish) {
  LanguageEnvironment env;
  env.vossaLanguage = "de";
  auto german = open(env);
  // The German entry is "%2$@ %1$@", so the second argument is written first.
  EXPECT_EQ(format(german, "sentence.join", "%@ %@", {"A.", "B."}), "B. A.");
  EXPECT_EQ(german.text("list.separator", ", "), " / ");
  EXPECT_EQ(format(german, "on %@ at %@", "on %@ at %@", {"Montag", "9:00"}), "am 9:00 (Montag)");
  EXPECT_EQ(format(german, "tomorrow at %@", "tomorrow at %@", {"9:00"}), "morgen um 9:00");
  // "um %lld" asks for an integer where the key has a text: dropped when the table loads.
  EXPECT_EQ(format(german, "at %@", "at %@", {"9:00"}), "at 9:00");
  // No entry: the English text with its arguments.
  EXPECT_EQ(format(german, "duration.hoursMinutes", "%@ %@", {"1 h", "5 m"}), "1 h 5 m");
  // No German table has this key, so the English text is returned.
  EXPECT_EQ(german.text("Social", "Social"), "Social");
}

TEST_F(FixtureBundle, MissingOrUnreadableBundlesAndTables) {
  EXPECT_FALSE(Catalogue::open(vossa::joinPath(folder.path(), "absent.bundle"), {}));
  // A table file that is not a table of texts gives nothing, and the other files still count.
  writeTable(bundle, "de", "Broken.json", R"({"Focus": 3})");
  writeTable(bundle, "de", "Garbage.json", "\xff\xfe not JSON");
  LanguageEnvironment env;
  env.vossaLanguage = "de";
  auto german = open(env);
  // Broken.json has "Focus" too, with a number, and must not displace the text from Copy.json.
  EXPECT_EQ(german.text("Focus", "Focus"), "Fokus");
}

TEST(BundleLanguages, PreferencesMapToTheBundlesLanguages) {
  const std::vector<std::string> all = {"de", "en", "es", "es-419", "ja"};
  const std::vector<std::string> onlySpain = {"en", "es"};
  EXPECT_EQ(bundleLanguageFor("es_MX.UTF-8", all), "es-419");
  EXPECT_EQ(bundleLanguageFor("es-419", all), "es-419");
  // Letter case doesn't matter here, unlike for a forced language.
  EXPECT_EQ(bundleLanguageFor("ES_es", all), "es");
  EXPECT_EQ(bundleLanguageFor("es", all), "es");
  // Without es-419 in the list, Latin American Spanish settles for es.
  EXPECT_EQ(bundleLanguageFor("es_MX", onlySpain), "es");
  EXPECT_EQ(bundleLanguageFor("ja_JP.eucJP", all), "ja");
  EXPECT_EQ(bundleLanguageFor("pt_BR", all), std::nullopt);
  EXPECT_EQ(bundleLanguageFor("", all), std::nullopt);
  // Nothing stands before the codeset, so there is no language to map.
  EXPECT_EQ(bundleLanguageFor(".UTF-8", all), std::nullopt);
}

TEST(ResourceBundle, CandidatesStartWithTheProgramsOwnFolder) {
  auto candidates = resourceBundleCandidates();
  // ASSERT, because front() below needs at least one candidate.
  ASSERT_FALSE(candidates.empty());
  // A test program is not inside an application, so its bundle is its own folder.
  auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates.front(), exe.parent_path().string());
}
