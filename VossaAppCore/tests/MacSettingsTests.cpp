/*
 * Checks how the MacSettings record is written to and read from stored JSON, and what its small
 * derived answers give. The fresh record's JSON is the shared base: decoding tests take it, change
 * a key and pass it through decoded, so a failure points at that change. Bad data has two
 * outcomes: a well-formed shortcut that can't be used turns into none, while a missing required
 * key, a wrong type or an unknown word fails the whole record. The remaining tests set fields
 * directly and ask for text steps, the settings pane and sound.
 */
#include <VossaAppCore/MacSettings.h>

#include <VossaData/StoreCoding.h>
#include <support/JSONFiles.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using nlohmann::json;

// Every field of a fresh record, as stored.
json freshJSON() {
  // There is no "voice" key, because an empty optional is left out when written. The fresh record
  // is compared with this as a whole, so a null written in its place, or a stored field missing
  // from here, fails the first test.
  return json::parse(R"({
    "showInMenuBar": true,
    "breatheShortcut": {"carbonModifiers": 6400, "keyCode": 11},
    "focusShortcut": {"carbonModifiers": 6400, "keyCode": 3},
    "newBlockMode": "firm",
    "hideOnStayOff": true,
    "blockUncoveredBrowsers": false,
    "style": "calm",
    "length": 1,
    "ambience": "none",
    "captions": "whenNoHeadphones",
    "breatheBreak": false,
    "notifyOneMinuteLeft": true,
    "notifyFocusDone": true,
    "notifyWeeklyRecap": true,
    "firstRunCompleted": false,
    "lastSettingsPane": "general",
    "textSizeOffset": 0
  })");
}

Expected<MacSettings, vossa::json::Error> decoded(const json& value) {
  return data::StoreCoding::decoder.decode<MacSettings>(value.dump());
}

TEST(MacSettings, AFreshRecordStoresEveryFieldWithTheDefaultShortcutsAndNoVoice) {
  auto text = data::StoreCoding::encoder.encode(MacSettings());
  ASSERT_TRUE(text);
  EXPECT_EQ(testsupport::parsedJSON(*text), freshJSON());
  EXPECT_EQ(MacSettings::key().name, "settings");
}

TEST(MacSettings, ReadsBackWhatItWrote) {
  MacSettings s;
  s.voice = domain::Voice::higher;
  // The default record has a shortcut here, so a cleared one has to come back as none and not as
  // the default again.
  s.breatheShortcut.reset();
  s.focusShortcut = blocking::HotKey(49, blocking::HotKey::shiftKey | blocking::HotKey::commandKey);
  s.length = domain::BreathLength::five;
  s.captions = CaptionsSetting::off;
  s.lastSettingsPane = "browsers";
  s.textSizeOffset = 6;
  auto text = data::StoreCoding::encoder.encode(s);
  ASSERT_TRUE(text);
  auto back = data::StoreCoding::decoder.decode<MacSettings>(*text);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, s);
}

TEST(MacSettings, AnAbsentOptionalKeyMeansNoneAndUnknownKeysAreIgnored) {
  json value = freshJSON();
  value.erase("breatheShortcut");
  value["someLaterSetting"] = 42;
  auto s = decoded(value);
  ASSERT_TRUE(s) << s.error().description();
  EXPECT_EQ(s->breatheShortcut, std::nullopt);
  EXPECT_EQ(s->focusShortcut, blocking::HotKey::focusNow());
  EXPECT_EQ(s->voice, std::nullopt);
}

TEST(MacSettings, AStoredShortcutNoKeyPressCouldMakeReadsAsNone) {
  const struct {
    const char* key;
    json value;
  } cases[] = {
      {"breatheShortcut", json{{"keyCode", 122}, {"carbonModifiers", 6400}}},  // F1: no name
      {"breatheShortcut", json{{"keyCode", 4000}, {"carbonModifiers", 6400}}},
      {"focusShortcut", json{{"keyCode", 3}, {"carbonModifiers", 6400 | 1}}},
      {"focusShortcut", json{{"keyCode", 3}, {"carbonModifiers", 0x10000 | 256}}},
  };
  for (const auto& c : cases) {
    json value = freshJSON();
    value[c.key] = c.value;
    auto s = decoded(value);
    ASSERT_TRUE(s) << s.error().description();
    // Only the changed shortcut becomes none; the other keeps its default, which shows that one
    // bad shortcut costs neither its neighbour nor the record.
    const bool breathe = std::string_view(c.key) == "breatheShortcut";
    EXPECT_EQ(s->breatheShortcut, breathe ? std::nullopt : std::optional(blocking::HotKey::breatheNow())) << c.value;
    EXPECT_EQ(s->focusShortcut, breathe ? std::optional(blocking::HotKey::focusNow()) : std::nullopt) << c.value;
  }
}

TEST(MacSettings, ARecordWithAMissingKeyAWrongTypeOrAnUnknownWordFailsAsAWhole) {
  const struct {
    const char* key;
    json value;  // null: the key is left out
  } cases[] = {
      {"textSizeOffset", nullptr},
      {"lastSettingsPane", nullptr},
      {"captions", "sometimes"},
      {"newBlockMode", "strict"},
      {"length", 2},
      {"voice", "middle"},
      {"showInMenuBar", 1},
      {"textSizeOffset", 2.5},
      {"textSizeOffset", "2"},
      {"breatheShortcut", json{{"keyCode", 11}}},
      {"focusShortcut", json{{"keyCode", -3}, {"carbonModifiers", 6400}}},
  };
  for (const auto& c : cases) {
    json value = freshJSON();
    if (c.value.is_null())
      value.erase(c.key);
    else
      value[c.key] = c.value;
    auto s = decoded(value);
    ASSERT_FALSE(s) << c.key << " = " << c.value;
    // The error has to name the key at fault; for a broken shortcut that is the outer key, such as
    // breatheShortcut when carbonModifiers is missing.
    EXPECT_NE(s.error().description().find(c.key), std::string::npos) << s.error().description();
  }
}

// Two offset units make one step, rounded down and held between 0 and 4: 3 gives 1, 5 gives 2, 9
// still gives 4, and 1000 stops at 4.
TEST(MacSettings, TextSizeOffsetGivesWholeBiggerTextStepsUpToFour) {
  const std::pair<int, int> cases[] = {{-7, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {8, 4}, {9, 4}, {1000, 4}};
  for (auto [offset, steps] : cases) {
    MacSettings s;
    s.textSizeOffset = offset;
    EXPECT_EQ(s.biggerTextSteps(), steps) << offset;
  }
}

TEST(MacSettings, TheSettingsWindowOpensOnTheLastKnownPane) {
  MacSettings s;
  s.lastSettingsPane = "breathing";
  EXPECT_EQ(s.settingsPane(), Router::SettingsPane::breathing);
  // Pane names match by exact case, so this one is unknown and falls back to general.
  s.lastSettingsPane = "Breathing";
  EXPECT_EQ(s.settingsPane(), Router::SettingsPane::general);
}

TEST(MacSettings, SoundIsOnWithAVoiceOrAnAmbience) {
  MacSettings s;
  EXPECT_FALSE(s.soundOn());
  s.ambience = domain::Ambience::rain;
  EXPECT_TRUE(s.soundOn());
  // Back to none, so that only the voice can turn the sound on.
  s.ambience = domain::Ambience::none;
  s.voice = domain::Voice::lower;
  EXPECT_TRUE(s.soundOn());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
