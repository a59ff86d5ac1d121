#include <VossaBreathing/SessionLibrary.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace vossa;
using namespace vossa::breathing;
using domain::Ambience;
using domain::BreathLength;
using domain::BreathStyle;
using domain::SessionKey;
using domain::Voice;

namespace {
namespace VOSSA_FILE {

// A small bundle (tests/Fixtures): calm-1 in Sessions and Sessions/de, calm-1-pause only in
// Sessions, calm-3 holding reset-5's key with only its higher voice and its tones, reset-1 that
// does not decode, reset-3 whose pause script is cut short, ground-3 with a pause script only,
// the room tone in both folders and rain only in Sessions.
std::string fixtureBundle() {
  const char* source = std::getenv("VOSSA_TEST_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "run through ctest";
  return joinPath(source ? source : ".", "tests/Fixtures/VossaBreathing_VossaBreathing.bundle");
}

std::string sessionFile(const std::string& relative) { return joinPath(fixtureBundle(), "Sessions/" + relative); }

constexpr SessionKey key(BreathStyle style, BreathLength length) { return SessionKey{style, length}; }


TEST(SessionLibraryTests, VariantsAndFileNames) {
  EXPECT_EQ(domain::rawValue(SessionVariant::standard), "standard");
  EXPECT_EQ(domain::fromRawValue<SessionVariant>("pause"), SessionVariant::pause);
  EXPECT_EQ(domain::fromRawValue<SessionVariant>("Pause"), std::nullopt);
  EXPECT_EQ(SessionLibrary::baseName(key(BreathStyle::calm, BreathLength::three), SessionVariant::standard), "calm-3");
  EXPECT_EQ(SessionLibrary::baseName(key(BreathStyle::ground, BreathLength::five), SessionVariant::pause),
            "ground-5-pause");
}

TEST(SessionLibraryTests, SessionLanguageFromTheEnvironment) {
  struct Case {
    LanguageEnvironment environment;
    std::optional<std::string> language;
  } cases[] = {
      {{"de"}, "de"},
      {{"es-419"}, "es"},
      {{"-ja"}, "ja"},
      // VOSSA_LANGUAGE is taken whatever it holds, so these name no session language even for a
      // Spanish user; codes are compared exactly.
      {{"en", "es"}, std::nullopt},
      {{"", "es"}, std::nullopt},
      {{"ES", "es"}, std::nullopt},
      {{"fr", "de"}, std::nullopt},
      {{"des"}, std::nullopt},
      {{"-"}, std::nullopt},
      // Without it, the first preference naming one of the localisations.
      {{std::nullopt, "es_MX"}, "es"},
      {{std::nullopt, "fr:de_DE"}, "de"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "ja_JP.UTF-8"}, "ja"},
      {{std::nullopt, "en_GB:de"}, std::nullopt},  // English is a localisation: the default resources
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "fr_FR.UTF-8"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto code = SessionLibrary::languageCode(c.environment);
    EXPECT_EQ(SessionLibrary::sessionLanguage(code), c.language)
        << c.environment.vossaLanguage.value_or("(unset)") << " / " << c.environment.languageList.value_or("(unset)");
  }
  EXPECT_EQ(SessionLibrary::sessionLanguage(std::nullopt), std::nullopt);
}

TEST(SessionLibraryTests, ScriptsFallBackToThePlainThenTheBuiltInScript) {
  const SessionResources plain(fixtureBundle(), std::nullopt);
  const SessionResources german(fixtureBundle(), "de");
  struct Case {
    const SessionResources& resources;
    SessionKey key;
    SessionVariant variant;
    std::optional<std::string> variantOfFile;  // the fixture's "variant"; nothing: the built-in script
  } cases[] = {
      {german, key(BreathStyle::calm, BreathLength::one), SessionVariant::standard, "german"},  // language first
      {plain, key(BreathStyle::calm, BreathLength::one), SessionVariant::standard, "top"},
      {german, key(BreathStyle::calm, BreathLength::one), SessionVariant::pause, "pause"},  // then Sessions
      {german, key(BreathStyle::calm, BreathLength::three), SessionVariant::standard, "elsewhere"},
      {plain, key(BreathStyle::calm, BreathLength::three), SessionVariant::pause, "elsewhere"},  // no pause script
      {plain, key(BreathStyle::reset, BreathLength::three), SessionVariant::pause, "plain"},  // pause cut short
      {plain, key(BreathStyle::reset, BreathLength::one), SessionVariant::standard, std::nullopt},  // undecodable
      {plain, key(BreathStyle::reset, BreathLength::one), SessionVariant::pause, std::nullopt},
      {plain, key(BreathStyle::ground, BreathLength::three), SessionVariant::standard, std::nullopt},  // at once
      {plain, key(BreathStyle::ground, BreathLength::three), SessionVariant::pause, "pause"},
      {plain, key(BreathStyle::ground, BreathLength::five), SessionVariant::pause, std::nullopt},
  };
  for (const auto& c : cases) {
    const SessionScript script = c.resources.script(c.key, c.variant);
    const std::string what = c.key.fileStem() + " " + std::string(domain::rawValue(c.variant)) + " in " +
                             c.resources.language().value_or("Sessions");
    EXPECT_EQ(script.variant(), c.variantOfFile) << what;
    if (!c.variantOfFile) {
      EXPECT_EQ(script, SessionLibrary::builtInScript(c.key)) << what;
    }
  }

  // A file under another session's name keeps its own key.
  EXPECT_EQ(plain.script(key(BreathStyle::calm, BreathLength::three), SessionVariant::standard).key(),
            key(BreathStyle::reset, BreathLength::five));
}

TEST(SessionLibraryTests, TheBuiltInScriptSettlesForTheWholeLength) {
  const SessionKey five = key(BreathStyle::ground, BreathLength::five);
  const SessionScript script = SessionLibrary::builtInScript(five);
  EXPECT_EQ(script.key(), five);
  EXPECT_EQ(script.duration(), 300);
  ASSERT_EQ(script.markers().size(), 1u);
  PhaseMarker settle{0, BreathPhase::settle};
  settle.d = 300;
  EXPECT_EQ(script.markers()[0], settle);
  EXPECT_TRUE(script.captions().empty());
  EXPECT_EQ(script.variant(), std::nullopt);
  EXPECT_EQ(SessionLibrary::builtInScript(key(BreathStyle::calm, BreathLength::one)).duration(), 60);
  EXPECT_EQ(SessionLibrary::builtInScript(key(BreathStyle::calm, BreathLength::three)).duration(), 180);
}

TEST(SessionLibraryTests, AudioFilesAreFoundOrAbsent) {
  const SessionResources plain(fixtureBundle(), std::nullopt);
  const SessionResources german(fixtureBundle(), "de");
  const SessionKey calm3 = key(BreathStyle::calm, BreathLength::three);
  const SessionKey calm1 = key(BreathStyle::calm, BreathLength::one);

  // Only calm-3-higher.m4a: the pause variant finds it on its second lookup, standard on its first.
  EXPECT_EQ(plain.voiceURL(calm3, Voice::higher, SessionVariant::pause), sessionFile("calm-3-higher.m4a"));
  EXPECT_EQ(plain.voiceURL(calm3, Voice::higher, SessionVariant::standard), sessionFile("calm-3-higher.m4a"));
  EXPECT_EQ(plain.voiceURL(calm3, Voice::lower, SessionVariant::pause), std::nullopt);
  EXPECT_EQ(plain.voiceURL(calm3, Voice::lower, SessionVariant::standard), std::nullopt);
  EXPECT_EQ(plain.voiceURL(calm1, Voice::higher, SessionVariant::pause), std::nullopt);

  EXPECT_EQ(german.tonesURL(calm3), sessionFile("calm-3-tones.m4a"));
  EXPECT_EQ(plain.tonesURL(calm1), std::nullopt);

  EXPECT_EQ(plain.ambienceURL(Ambience::none), std::nullopt);
  EXPECT_EQ(german.ambienceURL(Ambience::none), std::nullopt);
  EXPECT_EQ(german.ambienceURL(Ambience::roomTone), sessionFile("de/ambience-roomTone.caf"));
  EXPECT_EQ(plain.ambienceURL(Ambience::roomTone), sessionFile("ambience-roomTone.caf"));
  EXPECT_EQ(german.ambienceURL(Ambience::rain), sessionFile("ambience-rain.caf"));
  EXPECT_EQ(german.ambienceURL(Ambience::ocean), std::nullopt);

  // Only files count: a folder under a resource's name is no resource.
  EXPECT_EQ(plain.resourceURL("de", ""), std::nullopt);
  EXPECT_EQ(plain.resourceURL("calm-1", "json"), sessionFile("calm-1.json"));
}

TEST(SessionLibraryTests, TheBundleIsFoundInTheFirstFolderHoldingItOrTheProgramStops) {
  const std::string fixtures = std::filesystem::path(fixtureBundle()).parent_path().string();
  const std::string elsewhere = std::filesystem::path(fixtures).parent_path().string();  // holds no bundle
  EXPECT_EQ(SessionLibrary::findBundle({elsewhere, fixtures}), fixtureBundle());
  EXPECT_DEATH(SessionLibrary::findBundle({elsewhere, "/nonexistent"}),
               "unable to find bundle named VossaBreathing_VossaBreathing");
}

}  // namespace VOSSA_FILE
}  // namespace
