/*
 * Checks the breathing enums, the fixed list of sessions and the record of one breath: raw values
 * and their order, the JSON form in both directions, equality and hashing. JSON goes out through
 * `written` and comes back through `read`, and encoded text is parsed before it is compared, so
 * key order does not affect the result. sampleRecord supplies one fixed record that the record
 * tests encode, compare with decoded text, or change one field at a time.
 */
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>

#include <support/JSONFiles.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

using testsupport::written;

// Dates are read as plain seconds since 2001, so 789264000.25 in the test text gives the same Date
// that sampleRecord builds. A failed decode comes back inside the Expected; tests of bad input
// check for that before they look at the error.
template <class T>
Expected<T, json::Error> read(const std::string& text) {
  return json::decode<T>(text, json::DateStrategy::secondsSince2001);
}

// Follows the order of allCases, so a comparison with its result pins both the spelling and the
// order of the cases.
template <class E>
std::vector<std::string> rawNames() {
  std::vector<std::string> out;
  for (E e : allCases<E>()) out.emplace_back(rawValue(e));
  return out;
}

const UUID breathID = UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();

// Only the mood can be chosen. The quarter second and 42.5 are exact in binary, so a record that
// went through JSON text can be compared with == and needs no tolerance.
BreathRecord sampleRecord(std::optional<Mood> mood = std::nullopt) {
  return BreathRecord(breathID, SessionKey{BreathStyle::reset, BreathLength::three}, BreathEntry::pause,
                      Date(789264000.25), 42.5, false, mood);
}


TEST(BreathingVocabulary, CasesAreListedInDeclarationOrderWithTheirRawValues) {
  using V = std::vector<std::string>;
  EXPECT_EQ(rawNames<BreathStyle>(), (V{"calm", "reset", "ground"}));
  EXPECT_EQ(rawNames<Voice>(), (V{"lower", "higher"}));
  EXPECT_EQ(rawNames<Ambience>(), (V{"none", "rain", "ocean", "roomTone"}));
  EXPECT_EQ(rawNames<Mood>(), (V{"calmer", "same", "restless"}));
  EXPECT_EQ(rawNames<BreathEntry>(),
            (V{"pause", "breathe", "firstRun", "arrive", "endEarly", "emergencyExit", "widget"}));
  // The raw values here are integers, which rawNames cannot turn into strings, so the cases
  // themselves are compared.
  EXPECT_EQ(allCases<BreathLength>(), (std::array{BreathLength::one, BreathLength::three, BreathLength::five}));
}

TEST(BreathingVocabulary, LengthsInMinutesAndSecondsAndOnlyListedRawValuesBuildOne) {
  EXPECT_EQ(seconds(BreathLength::one), 60.0);
  EXPECT_EQ(seconds(BreathLength::three), 180.0);
  EXPECT_EQ(seconds(BreathLength::five), 300.0);
  EXPECT_EQ(minutes(BreathLength::three), 3);
  EXPECT_TRUE(BreathLength::one < BreathLength::three && BreathLength::three < BreathLength::five);
  // A raw value must match a case exactly: 2 and 4 lie between listed lengths and are neither
  // rounded nor clamped to one.
  for (int raw : {0, 2, 4, 6, -1, -3}) EXPECT_EQ(fromRawValue<BreathLength>(raw), std::nullopt) << raw;
  // Letter case counts, so "Calm" is not "calm".
  EXPECT_EQ(fromRawValue<BreathStyle>("Calm"), std::nullopt);
  EXPECT_EQ(fromRawValue<Ambience>("roomTone"), Ambience::roomTone);
  EXPECT_EQ(fromRawValue<BreathEntry>("firstRun"), BreathEntry::firstRun);

  EXPECT_EQ(written(Ambience::roomTone), "\"roomTone\"");
  EXPECT_EQ(read<Voice>("\"higher\"").value(), Voice::higher);
  // Unknown text fails the decode; there is no fallback to a default case.
  EXPECT_FALSE(read<Mood>("\"slow\""));
  EXPECT_FALSE(read<BreathEntry>("\"Pause\""));
}

TEST(SessionKey, NineSessionsInOrderWithTheirFileStemsStartingWithTheDefault) {
  std::vector<std::string> stems;
  for (const auto& key : SessionKey::all()) stems.push_back(key.fileStem());
  // The style changes slowest and the length fastest, which gives 3 x 3 = 9 stems, each made of
  // the style text, a hyphen and the minutes.
  EXPECT_EQ(stems, (std::vector<std::string>{"calm-1", "calm-3", "calm-5", "reset-1", "reset-3", "reset-5",
                                             "ground-1", "ground-3", "ground-5"}));
  EXPECT_EQ(SessionKey::all().front(), defaultSessionKey);
  EXPECT_EQ(defaultSessionKey.fileStem(), "calm-1");
  EXPECT_EQ(&SessionKey::all(), &SessionKey::all());  // built once and shared
  // The set would swallow equal keys, so a size of 9 means that no two sessions are equal.
  std::unordered_set<SessionKey> distinct(SessionKey::all().begin(), SessionKey::all().end());
  EXPECT_EQ(distinct.size(), 9u);
}

TEST(SessionKey, JSONHoldsTheStyleTextAndTheMinutes) {
  SessionKey key{BreathStyle::ground, BreathLength::five};
  EXPECT_EQ(nlohmann::json::parse(written(key)), nlohmann::json::parse(R"({"style":"ground","length":5})"));
  // Key order is free and an unknown key is ignored.
  EXPECT_EQ(read<SessionKey>(R"({"length":5,"style":"ground","extra":1})").value(), key);

  // `fault` is only a part of the error description. For a length of the wrong type it is enough
  // that the key is named.
  struct Case {
    const char* text;
    const char* fault;
  } bad[] = {
      {R"({"style":"calm","length":2})", "Cannot initialize BreathLength from invalid Int value 2"},
      {R"({"style":"Calm","length":1})", "Cannot initialize BreathStyle"},
      {R"({"style":"calm","length":1.5})", "length"},
      {R"({"style":"calm","length":"1"})", "length"},
      {R"({"style":"calm"})", "No value associated with key \"length\""},
  };
  for (const auto& c : bad) {
    auto r = read<SessionKey>(c.text);
    // Must stop the test here, because the next line reads the error, which exists only after a
    // failed decode.
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().description().find(c.fault), std::string::npos) << r.error().description();
  }
}

TEST(BreathRecord, EncodesEveryFieldAndReadsBackUnchanged) {
  BreathRecord record = sampleRecord();
  auto encoded = nlohmann::json::parse(written(record));
  EXPECT_EQ(encoded, nlohmann::json::parse(R"({
      "id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301",
      "session": {"style": "reset", "length": 3},
      "entry": "pause",
      "startedAt": 789264000.25,
      "secondsBreathed": 42.5,
      "completed": false})"));
  // No mood means no key at all, not a null.
  EXPECT_FALSE(encoded.contains("mood"));
  EXPECT_EQ(read<BreathRecord>(written(record)).value(), record);

  record.mood = Mood::restless;
  encoded = nlohmann::json::parse(written(record));
  EXPECT_EQ(encoded["mood"], "restless");
  EXPECT_EQ(read<BreathRecord>(written(record)).value(), record);
}

TEST(BreathRecord, MissingOrNullMoodIsNoMoodAndOtherKeysAreRequired) {
  // The id is in lower case while breathID is parsed from upper case, so equality also shows that
  // letter case in a UUID does not matter. The outer braces are left off so that a mood can be
  // appended.
  const std::string base =
      R"("id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","session":{"style":"reset","length":3},"entry":"pause",)"
      R"("startedAt":789264000.25,"secondsBreathed":42.5,"completed":false)";
  EXPECT_EQ(read<BreathRecord>("{" + base + "}").value(), sampleRecord());
  EXPECT_EQ(read<BreathRecord>("{" + base + R"(,"mood":null})").value(), sampleRecord());
  EXPECT_EQ(read<BreathRecord>("{" + base + R"(,"mood":"calmer"})").value(), sampleRecord(Mood::calmer));

  // Each text breaks one thing. Types are strict: the number 1 is not accepted as true, nor the
  // text "1" as a number.
  struct Case {
    const char* what;
    std::string text;
  } bad[] = {
      {"no id", R"({"session":{"style":"reset","length":3},"entry":"pause","startedAt":1,"secondsBreathed":1,"completed":true})"},
      {"session length 2", R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","session":{"style":"reset","length":2},"entry":"pause","startedAt":1,"secondsBreathed":1,"completed":true})"},
      {"unknown entry", R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","session":{"style":"reset","length":3},"entry":"menu","startedAt":1,"secondsBreathed":1,"completed":true})"},
      {"completed as number", R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","session":{"style":"reset","length":3},"entry":"pause","startedAt":1,"secondsBreathed":1,"completed":1})"},
      {"seconds as text", R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","session":{"style":"reset","length":3},"entry":"pause","startedAt":1,"secondsBreathed":"1","completed":true})"},
      {"unknown mood", "{" + base + R"(,"mood":"happy"})"},
      {"bad id", R"({"id":"not-a-uuid","session":{"style":"reset","length":3},"entry":"pause","startedAt":1,"secondsBreathed":1,"completed":true})"},
  };
  for (const auto& c : bad) EXPECT_FALSE(read<BreathRecord>(c.text)) << c.what;
}

TEST(BreathRecord, EqualAndHashedOverAllSevenFields) {
  BreathRecord a = sampleRecord();
  // Seven copies, each changed in a different field below, so an equality that skipped a field
  // would leave one variant equal to `a`.
  std::vector<BreathRecord> variants(7, a);
  variants[0].id = UUID::parse("00000000-0000-4000-8000-000000000001").value();
  variants[1].session.length = BreathLength::five;
  variants[2].entry = BreathEntry::widget;
  variants[3].startedAt = a.startedAt + 1;
  variants[4].secondsBreathed = 42.0;
  variants[5].completed = true;
  variants[6].mood = Mood::same;
  std::unordered_set<BreathRecord> set{a};
  for (const auto& v : variants) {
    EXPECT_NE(v, a);
    set.insert(v);
  }
  // The original plus seven variants. A hash collision would not lower this number, since the set
  // still compares with ==.
  EXPECT_EQ(set.size(), 8u);
  // The record is built afresh, so finding it needs equal records to have equal hashes.
  EXPECT_TRUE(set.contains(sampleRecord()));
}

}  // namespace VOSSA_FILE
}  // namespace
