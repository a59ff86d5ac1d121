/*
 * Checks the JSON form of WidgetSnapshot and the file that carries it. fullSnapshot() builds one
 * value, which the tests encode, edit as a JSON tree and decode again, so an expected value is
 * that snapshot with at most a small change. encodedJSON() goes from a value to a tree, decoded()
 * from text back to a value or nothing. Reading tolerates extra keys and null in optional fields,
 * but one value of the wrong kind refuses the whole snapshot. The last test makes the round trip
 * through WidgetSnapshot::file(), whose path stays fixed after its first use.
 */
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include <support/Scoped.h>
#include <support/TempFolder.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::shared;
using vossa::testsupport::ScopedEnv;
using vossa::testsupport::ScopedInfo;
using vossa::testsupport::TempFolder;


using Snap = WidgetSnapshot;
using Level = WidgetSnapshot::Level;

// Has to lie on a whole second: encoding drops fractions, so the round trips would no longer
// compare equal.
const Date t0 = Date::fromTimeIntervalSince1970(1767605400);  // 2026-01-05T09:30:00Z

// Both results are dereferenced unchecked, so the literals must parse. The encoded text is
// compared with blockID in this same upper-case spelling.
const UUID listID = *UUID::parse("0B9E4C2A-1111-4A6B-9C3D-5E6F7A8B9C0D");
const UUID blockID = *UUID::parse("7F3A2B1C-2222-4D5E-8F9A-0B1C2D3E4F50");

// Sets every optional part: two names, a look, an end after 3600 seconds (10:30) and an unlock
// ending after 600 (09:40). The list names are empty on purpose of the check that they are written
// as [] and not left out.
Snap::Running blocksRunning() {
  return Snap::Running("Deep work", std::vector<std::string>{"Deep work", "Evening"}, Snap::Look{"sage", "leaf"}, t0,
                       t0 + 3600, Level::ultraHard, {}, Snap::Unlock{"Mail", t0 + 600});
}

// A snapshot that holds every case of State and every optional field in both forms.
Snap fullSnapshot() {
  Snap s;
  s.writtenAt = t0;
  s.isRunning = true;
  s.blockCount = 2;
  // The tests reach these phases by index: 0 block, 1 focus, 2 focusFilter, 3 next, 4
  // nothingScheduled, 5 noBlocks. Reordering them breaks the edits made by path.
  s.phases = {
      {t0, Snap::State::block(blocksRunning())},
      {t0 + 3600, Snap::State::focus(Snap::Running("Focus", std::nullopt, std::nullopt, t0 + 3600, t0 + 5100,
                                                   Level::firm, {"Social"}))},
      {t0 + 5100, Snap::State::focusFilter(Snap::Running("Work", std::nullopt, std::nullopt, t0 + 5100, std::nullopt,
                                                         Level::gentle, {"Social", "News"}))},
      {t0 + 7200, Snap::State::next(Snap::Upcoming{"Evening", Snap::Look{"rose", "moon.stars"}, t0 + 9000,
                                                   t0 + 12600, Level::firm})},
      {t0 + 12600, Snap::State::nothingScheduled()},
      {t0 + 20000, Snap::State::noBlocks()},
  };
  s.horizon = t0 + 86400;
  // Counts down so that the oldest day comes first: days[0] lies six days before t0 with the
  // counts 6, 12 and 0, and days[6] is t0 itself with all counts 0.
  for (int i = 6; i >= 0; --i) s.days.push_back(Snap::Day{t0 - 86400.0 * i, i, 2 * i, 0});
  s.breathe = Snap::Breath{"reset", 3};
  s.focusMinutes = 50;
  s.lists = {Snap::ListItem{listID, "Social", Snap::Look{"sky", "bubble.left"}}};
  s.blocks = {Snap::BlockItem{blockID, "Deep work", Snap::Look{"sage", "leaf"}, Level::ultraHard, true, true}};
  return s;
}

// Folds every decoding error into std::nullopt, so a test can compare the result with a Snap or
// with nothing. A test that needs the error's message has to call json::decode itself.
std::optional<Snap> decoded(const std::string& text) {
  auto r = json::decode<Snap>(text, json::DateStrategy::iso8601);
  if (!r) return std::nullopt;
  return *r;
}

nlohmann::json encodedJSON(const Snap& s) {
  auto text = json::encode(s, json::DateStrategy::iso8601);
  EXPECT_TRUE(text);
  return nlohmann::json::parse(*text);
}


// A state is an object whose key is the case name; a payload sits under "_0", and a case without
// one holds {}. These comparisons work on parsed trees and so ignore key order, which only the
// text check at the end covers.
TEST(WidgetSnapshotTests, StatesAreObjectsWithOneCaseKey) {
  auto j = encodedJSON(fullSnapshot());
  const auto& phases = j["phases"];
  EXPECT_EQ(phases[4]["state"], nlohmann::json::parse(R"({"nothingScheduled": {}})"));
  EXPECT_EQ(phases[5]["state"], nlohmann::json::parse(R"({"noBlocks": {}})"));
  EXPECT_EQ(phases[0]["state"], nlohmann::json::parse(R"({"block": {"_0": {
      "name": "Deep work", "names": ["Deep work", "Evening"], "look": {"color": "sage", "symbol": "leaf"},
      "start": "2026-01-05T09:30:00Z", "end": "2026-01-05T10:30:00Z", "level": "ultraHard", "listNames": [],
      "unlock": {"name": "Mail", "end": "2026-01-05T09:40:00Z"}}}})"));
  // The payload's times are t0 + 9000 seconds (12:00) and t0 + 12600 (13:00). The start of the
  // phase itself, 11:30, belongs to the phase and is absent here.
  EXPECT_EQ(phases[3]["state"], nlohmann::json::parse(R"({"next": {"_0": {
      "name": "Evening", "look": {"color": "rose", "symbol": "moon.stars"}, "start": "2026-01-05T12:00:00Z",
      "end": "2026-01-05T13:00:00Z", "level": "firm"}}})"));
  // A Running without look, end and unlock leaves those keys out.
  EXPECT_EQ(phases[2]["state"], nlohmann::json::parse(R"({"focusFilter": {"_0": {
      "name": "Work", "names": ["Work"], "start": "2026-01-05T10:55:00Z", "level": "gentle",
      "listNames": ["Social", "News"]}}})"));
  EXPECT_EQ(j["blocks"][0], nlohmann::json::parse(R"({"id": "7F3A2B1C-2222-4D5E-8F9A-0B1C2D3E4F50",
      "name": "Deep work", "look": {"color": "sage", "symbol": "leaf"}, "level": "ultraHard",
      "isEnabled": true, "isRunning": true})"));
  EXPECT_EQ(j["days"][6], nlohmann::json::parse(
                              R"({"start": "2026-01-05T09:30:00Z", "breaths": 0, "minutesBreathed": 0, "stayedOff": 0})"));
  EXPECT_EQ(j["breathe"], nlohmann::json::parse(R"({"style": "reset", "minutes": 3})"));

  // Written compactly with sorted keys, and read back to the same value.
  auto text = *json::encode(fullSnapshot(), json::DateStrategy::iso8601);
  // These 46 characters show both properties: no space follows a colon or comma, and blockCount
  // precedes blocks because 'C' sorts before 's'.
  EXPECT_EQ(text.substr(0, 46), R"({"blockCount":2,"blocks":[{"id":"7F3A2B1C-2222)");
  EXPECT_EQ(decoded(text), fullSnapshot());
}

TEST(WidgetSnapshotTests, NullsAndUnknownKeysReadAsLeftOut) {
  auto j = encodedJSON(fullSnapshot());
  // This payload has no look, end or unlock to begin with, so the nulls must change nothing. The
  // next phase did have a look, so there null removes it, and that is the one difference in the
  // expected value.
  auto& filter = j["phases"][2]["state"]["focusFilter"];
  filter["_0"]["look"] = nullptr;
  filter["_0"]["end"] = nullptr;
  filter["_0"]["unlock"] = nullptr;
  j["phases"][3]["state"]["next"]["_0"]["look"] = nullptr;
  // Keys nobody names: at the top, beside a case name, inside a case's object and a payload.
  j["extra"] = 1;
  // Only known case names count towards the single one a state must have, so "other" beside
  // "block" is no second case.
  j["phases"][0]["state"]["other"] = {{"x", 1}};
  j["phases"][0]["state"]["block"]["_1"] = "ignored";
  j["phases"][4]["state"]["nothingScheduled"]["why"] = true;
  j["lists"][0]["colour"] = "red";

  Snap expected = fullSnapshot();
  // The cast result is dereferenced unchecked, so phases[3] must stay the next phase.
  Snap::Upcoming withoutLook = expected.phases[3].state.as<Snap::State::Next>()->upcoming;
  withoutLook.look.reset();
  expected.phases[3].state = Snap::State::next(withoutLook);
  EXPECT_EQ(decoded(j.dump()), expected);
}

TEST(WidgetSnapshotTests, OneBadValueAnywhereMakesTheWholeFileUnreadable) {
  const auto good = encodedJSON(fullSnapshot());
  // If the unedited text did not decode, every case below would give std::nullopt and pass for the
  // wrong reason.
  ASSERT_TRUE(decoded(good.dump()));

  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so a change can work only
    // on the tree it is given.
    void (*change)(nlohmann::json&);
  };
  // Each entry spoils one spot of a good tree. Several use values a lenient reader might convert,
  // such as 1 for a Boolean or "3" for a number. The large blockCount is 2^64 - 1, more than a
  // signed 64-bit integer holds.
  const Case cases[] = {
      {"a level in another letter case", [](nlohmann::json& j) { j["blocks"][0]["level"] = "Firm"; }},
      {"an unknown level in a payload",
       [](nlohmann::json& j) { j["phases"][0]["state"]["block"]["_0"]["level"] = "hard"; }},
      {"two case names", [](nlohmann::json& j) { j["phases"][4]["state"]["noBlocks"] = nlohmann::json::object(); }},
      {"no case name", [](nlohmann::json& j) { j["phases"][4]["state"] = {{"nothing", nlohmann::json::object()}}; }},
      {"a case name in another letter case",
       [](nlohmann::json& j) { j["phases"][5]["state"] = {{"NoBlocks", nlohmann::json::object()}}; }},
      {"an empty state", [](nlohmann::json& j) { j["phases"][5]["state"] = nlohmann::json::object(); }},
      {"a case without its payload", [](nlohmann::json& j) { j["phases"][1]["state"]["focus"].erase("_0"); }},
      {"a case without a value holding null", [](nlohmann::json& j) { j["phases"][5]["state"]["noBlocks"] = nullptr; }},
      {"a case without a value holding a number", [](nlohmann::json& j) { j["phases"][4]["state"]["nothingScheduled"] = 0; }},
      {"a state that is a string", [](nlohmann::json& j) { j["phases"][5]["state"] = "noBlocks"; }},
      {"running without names", [](nlohmann::json& j) { j["phases"][0]["state"]["block"]["_0"].erase("names"); }},
      {"an upcoming without end", [](nlohmann::json& j) { j["phases"][3]["state"]["next"]["_0"].erase("end"); }},
      {"an unlock without name", [](nlohmann::json& j) { j["phases"][0]["state"]["block"]["_0"]["unlock"].erase("name"); }},
      {"a look without symbol", [](nlohmann::json& j) { j["lists"][0]["look"].erase("symbol"); }},
      {"a fractional count", [](nlohmann::json& j) { j["days"][2]["breaths"] = 1.5; }},
      {"a count beyond 64 bits", [](nlohmann::json& j) { j["blockCount"] = 18446744073709551615ULL; }},
      {"a Boolean as a number", [](nlohmann::json& j) { j["blocks"][0]["isEnabled"] = 1; }},
      {"a bad UUID", [](nlohmann::json& j) { j["lists"][0]["id"] = "not-a-uuid"; }},
      {"a date with a fraction", [](nlohmann::json& j) { j["horizon"] = "2026-01-06T09:30:00.5Z"; }},
      {"a date as a number", [](nlohmann::json& j) { j["phases"][2]["start"] = 789300000; }},
      {"minutes as text", [](nlohmann::json& j) { j["breathe"]["minutes"] = "3"; }},
      {"a name that is null", [](nlohmann::json& j) { j["blocks"][0]["name"] = nullptr; }},
      {"phases that are an object", [](nlohmann::json& j) { j["phases"] = nlohmann::json::object(); }},
      {"the whole file an array", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
  };
  for (const auto& c : cases) {
    // A fresh copy keeps the cases apart; in a shared tree the first bad value would make all
    // later cases pass.
    auto j = good;
    c.change(j);
    EXPECT_EQ(decoded(j.dump()), std::nullopt) << c.what;
  }
  // None of these keys has a default on reading, not even those whose value could be an empty
  // array or 0.
  for (const char* key : {"writtenAt", "isRunning", "blockCount", "phases", "horizon", "days", "breathe",
                          "focusMinutes", "lists", "blocks"}) {
    auto j = good;
    j.erase(key);
    EXPECT_EQ(decoded(j.dump()), std::nullopt) << key;
  }

  // As a Snap this text already fails for lack of the top-level keys. Decoding it as a State
  // reaches the check for exactly one case name, whose message is compared word for word.
  auto r = json::decode<Snap>(R"({"nothingScheduled": {}, "noBlocks": {}})", json::DateStrategy::iso8601);
  ASSERT_FALSE(r);
  EXPECT_EQ(json::decode<Snap::State>(R"({"nothingScheduled": {}, "noBlocks": {}})", json::DateStrategy::iso8601)
                .error()
                .message,
            "Invalid number of keys found, expected one.");
}

TEST(WidgetSnapshotTests, ValuesOfTheParts) {
  // Without names, a Running holds its own name; an empty array stays empty.
  Snap::Running alone("Focus", std::nullopt, std::nullopt, t0, std::nullopt, Level::firm, {});
  EXPECT_EQ(alone.names, std::vector<std::string>{"Focus"});
  Snap::Running none("Focus", std::vector<std::string>{}, std::nullopt, t0, std::nullopt, Level::firm, {});
  EXPECT_TRUE(none.names.empty());

  // Each count is set to 1 in turn, and any one of them makes the day non-empty. The start is t0
  // in all four rows, so a day with a date but no counts is still empty.
  const std::pair<Snap::Day, bool> days[] = {
      {{t0, 0, 0, 0}, true}, {{t0, 1, 0, 0}, false}, {{t0, 0, 1, 0}, false}, {{t0, 0, 0, 1}, false}};
  for (const auto& [day, empty] : days)
    EXPECT_EQ(day.isEmpty(), empty) << day.breaths << day.minutesBreathed << day.stayedOff;

  EXPECT_EQ(domain::fromRawValue<Level>("ultraHard"), Level::ultraHard);
  EXPECT_EQ(domain::fromRawValue<Level>("UltraHard"), std::nullopt);
  EXPECT_EQ(domain::rawValue(Level::gentle), "gentle");

  EXPECT_EQ(Snap::Kind::status, "app.vossa.widget.status");
  EXPECT_EQ(Snap::Kind::breathe, "app.vossa.widget.breathe");
  EXPECT_EQ(Snap::Kind::breatheControl, "app.vossa.control.breathe");
  EXPECT_EQ(Snap::Kind::focusControl, "app.vossa.control.focus");
}

TEST(WidgetSnapshotTests, DatesAreWrittenOnTheWholeSecond) {
  Snap s = fullSnapshot();
  // The fraction 0.75 tells dropping from rounding: rounding would read back as t0 + 1.
  s.writtenAt = t0 + 0.75;
  auto back = decoded(*json::encode(s, json::DateStrategy::iso8601));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->writtenAt, t0);
}

TEST(WidgetSnapshotTests, TheFileIsWidgetsJsonInTheContainerFixedOnFirstUse) {
  TempFolder data;
  ScopedEnv home("XDG_DATA_HOME", data.path());
  ScopedInfo info(R"({"VossaAppGroup": "Q3R7HX5K8N.app.vossa.Vossa"})");
  // This has to be the first call of file() in the process, made after both settings are in place.
  // An earlier call would have fixed another path, and the next check would fail.
  const auto& file = WidgetSnapshot::file();
  EXPECT_EQ(file.path(), data / "Q3R7HX5K8N.app.vossa.Vossa/widgets.json");
  // A missing file reads as no snapshot. The write below must then succeed although the test
  // itself creates no folder for it.
  EXPECT_EQ(file.read(), std::nullopt);
  ASSERT_TRUE(file.write(fullSnapshot()));
  EXPECT_EQ(file.read(), fullSnapshot());

  {
    TempFolder other;
    ScopedEnv moved("XDG_DATA_HOME", other.path());
    EXPECT_EQ(&WidgetSnapshot::file(), &file);
    EXPECT_EQ(WidgetSnapshot::file().path(), data / "Q3R7HX5K8N.app.vossa.Vossa/widgets.json");
  }

  // A file spoiled by one bad level is no snapshot; the readers then show their defaults.
  auto j = encodedJSON(fullSnapshot());
  j["phases"][0]["state"]["block"]["_0"]["level"] = "Firm";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before read() opens it.
  std::ofstream(file.path(), std::ios::trunc) << j.dump();
  EXPECT_EQ(file.read(), std::nullopt);
  // This text breaks off inside an object and fails as JSON, whereas the one before was valid JSON
  // with a refused value.
  std::ofstream(file.path(), std::ios::trunc) << "{\"writtenAt\":";
  EXPECT_EQ(file.read(), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
