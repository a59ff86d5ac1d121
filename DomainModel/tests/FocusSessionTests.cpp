/*
 * Checks the path of a focus session: FocusMemory supplies the last choices, FocusSetup::opening
 * turns them into an editable setup, and setup.session makes the FocusSession whose times,
 * strictness and content are then queried. Time queries take the moment as an argument, so the
 * tests work from one fixed start and offsets in seconds. The rule that ultraHard needs firm mode
 * runs through constructors, setup and decoding, and the JSON tests pin down which keys each form
 * requires.
 */
#include <DomainModel/FocusSession.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>
#include <vector>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

using D = FocusSession::Duration;

const Date sessionStart(789264000);  // 2026-01-05T00:00:00Z
const UUID sessionID = *UUID::parse("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
const UUID focusListA = *UUID::parse("00000000-0000-4000-8000-0000000000A1");
const UUID focusListB = *UUID::parse("00000000-0000-4000-8000-0000000000B2");
const UUID focusListC = *UUID::parse("00000000-0000-4000-8000-0000000000C3");
const UUID focusListD = *UUID::parse("00000000-0000-4000-8000-0000000000D4");

// The medium duration makes the scheduled end 3000 seconds after sessionStart, which the offsets
// in the tests below count on.
FocusSession mediumSession(std::optional<Date> endedEarlyAt = std::nullopt) {
  return FocusSession(sessionID, sessionStart, D::medium, {focusListA}, Mode::firm, false, endedEarlyAt);
}

AppList focusList(UUID id, std::vector<std::string> websites, std::vector<AppRef> apps = {}) {
  return AppList(id, "List", Look{}, std::nullopt, std::move(apps), {}, std::move(websites), Date(0));
}

// Each block gets the same sessionID as last argument, so blocks made here differ only in their
// lists and in isEnabled.
Block blockUsing(std::vector<UUID> lists, bool enabled) {
  Block b = makeBlock(BlockTemplate::blank, "B", std::move(lists), Date(0), sessionID);
  b.isEnabled = enabled;
  return b;
}

// T appears only in the return type, so callers must name it, as in readFocus<FocusSetup>(text).
template <class T>
Expected<T, json::Error> readFocus(const std::string& text) {
  return json::decode<T>(text, DateStrategy::secondsSince2001);
}

// Parsing the encoded text back into a JSON value makes comparisons independent of key order and
// spacing.
template <class T>
nlohmann::json writtenFocus(const T& value) {
  return nlohmann::json::parse(json::encode(value, DateStrategy::secondsSince2001).value());
}


TEST(FocusSessionDuration, MinutesIntervalsAndRawValues) {
  using namespace VOSSA_FILE;
  auto cases = allCases<D>();
  EXPECT_EQ(std::vector<D>(cases.begin(), cases.end()), (std::vector<D>{D::short_, D::medium, D::long_}));
  EXPECT_EQ(minutes(D::short_), 25);
  EXPECT_EQ(interval(D::short_), 1500.0);
  EXPECT_EQ(interval(D::medium), 3000.0);
  EXPECT_EQ(interval(D::long_), 5400.0);
  // The raw value is the length in minutes, so 90 gives long_, while a number between the cases,
  // such as 30, gives nothing rather than the nearest case.
  EXPECT_EQ(fromRawValue<D>(90), D::long_);
  EXPECT_EQ(fromRawValue<D>(30), std::nullopt);
  EXPECT_EQ(fromRawValue<D>(0), std::nullopt);
}

TEST(FocusSession, TimeQueriesOfASessionRunningItsCourse) {
  using namespace VOSSA_FILE;
  FocusSession s = mediumSession();
  EXPECT_EQ(s.scheduledEnd(), sessionStart + 3000);
  EXPECT_EQ(s.end(), sessionStart + 3000);
  EXPECT_EQ(s.interval(), DateInterval(sessionStart, sessionStart + 3000));
  // The active span is half-open: offset 0 is active, 3000 is already complete. Before the start,
  // remaining still counts to the end (3000 + 100 = 3100) while progress stays at 0; after the end
  // they stay at 0 and 1.
  struct Case {
    double offset;
    bool active, complete;
    double remaining, progress;
  } cases[] = {
      {-100, false, false, 3100, 0},  {0, true, false, 3000, 0},        {1500, true, false, 1500, 0.5},
      {2999.9, true, false, 0.1, 2999.9 / 3000}, {3000, false, true, 0, 1}, {9000, false, true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Date t = sessionStart + c.offset;
    EXPECT_EQ(s.isActive(t), c.active);
    EXPECT_EQ(s.isComplete(t), c.complete);
    // Adding 2999.9 to a start near 789 million seconds rounds in a double, so these two are
    // compared with a tolerance.
    EXPECT_NEAR(s.remaining(t), c.remaining, 1e-6);
    EXPECT_NEAR(s.progress(t), c.progress, 1e-9);
  }
}

TEST(FocusSession, EndingEarly) {
  using namespace VOSSA_FILE;
  Date e = sessionStart + 1000;
  FocusSession early = mediumSession(e);
  EXPECT_EQ(early.end(), e);
  EXPECT_EQ(early.interval(), DateInterval(sessionStart, e));
  EXPECT_TRUE(early.isActive(e - 0.001));
  EXPECT_FALSE(early.isActive(e));
  EXPECT_EQ(early.remaining(e), 0);
  EXPECT_EQ(early.remaining(e + 5000), 0);
  // Progress is measured against the planned 3000 seconds, not the shortened span, so stopping at
  // 1000 gives a third and not 1.
  EXPECT_DOUBLE_EQ(early.progress(e), 1000.0 / 3000);
  // A session ended early never becomes complete, even once its scheduled end has passed.
  EXPECT_FALSE(early.isComplete(sessionStart + 10000));

  FocusSession late = mediumSession(sessionStart + 4000);
  // An early end recorded after the scheduled one does not lengthen the session: end stays at
  // 3000. The mere presence of endedEarlyAt still keeps it from counting as complete.
  EXPECT_EQ(late.end(), sessionStart + 3000);
  EXPECT_FALSE(late.isComplete(sessionStart + 5000));

  // An early end at or before the start is held at the start, giving an empty interval instead of
  // an inverted one, so the session is not active even at its first instant.
  for (double offset : {0.0, -50.0}) {
    FocusSession none = mediumSession(sessionStart + offset);
    EXPECT_EQ(none.interval(), DateInterval(sessionStart, sessionStart)) << offset;
    EXPECT_FALSE(none.isActive(sessionStart)) << offset;
  }
}

TEST(FocusSession, UltraHardCountsOnlyWithFirmMode) {
  using namespace VOSSA_FILE;
  FocusSession gentle(sessionID, sessionStart, D::short_, {}, Mode::gentle, true, std::nullopt);
  // The constructor drops the flag when the mode is gentle, so the stored field itself is false
  // here.
  EXPECT_FALSE(gentle.ultraHard);
  EXPECT_EQ(gentle.strictness(), Strictness::gentle);
  FocusSession firm(sessionID, sessionStart, D::short_, {}, Mode::firm, true, std::nullopt);
  EXPECT_TRUE(firm.isUltraHard());
  EXPECT_EQ(firm.strictness(), Strictness::ultraHard);
  EXPECT_EQ(mediumSession().strictness(), Strictness::firm);

  // Decoded as stored, yet without effect, and not equal to what the maker gives.
  nlohmann::json stored = writtenFocus(gentle);
  stored["ultraHard"] = true;
  FocusSession decoded = readFocus<FocusSession>(stored.dump()).value();
  EXPECT_TRUE(decoded.ultraHard);
  // isUltraHard looks at the mode as well as the field, so callers should ask it or strictness
  // rather than read ultraHard directly.
  EXPECT_FALSE(decoded.isUltraHard());
  EXPECT_EQ(decoded.strictness(), Strictness::gentle);
  EXPECT_NE(decoded, gentle);

  EXPECT_FALSE(FocusSetup(D::medium, {}, Mode::gentle, true, false).ultraHard);
  FocusSetup setup(D::long_, {focusListA}, Mode::firm, true, true);
  // Changing the mode after construction leaves the setup's ultraHard set, so switching to gentle
  // and back to firm keeps the choice. The rule is applied again when session builds the
  // FocusSession.
  setup.mode = Mode::gentle;
  EXPECT_TRUE(setup.ultraHard);
  FocusSession started = setup.session(sessionStart, sessionID);
  EXPECT_FALSE(started.ultraHard);
  EXPECT_EQ(started, FocusSession(sessionID, sessionStart, D::long_, {focusListA}, Mode::gentle, false, std::nullopt));
  setup.mode = Mode::firm;
  EXPECT_TRUE(setup.session(sessionStart, sessionID).isUltraHard());
}

TEST(FocusSession, ContentAndCanStart) {
  using namespace VOSSA_FILE;
  AppListsByID lists;
  lists.emplace(focusListA, focusList(focusListA, {"a.com", "shared.com"}));
  lists.emplace(focusListB, focusList(focusListB, {"shared.com", "b.com"}, {AppRef{AppID("com.example.b"), "B"}}));
  lists.emplace(focusListC, focusList(focusListC, {}));

  FocusSession s = mediumSession();
  // The IDs include one without a list (D) and a repeated one (B). B comes first and gives
  // shared.com and b.com, then A adds only a.com, and the second B adds nothing.
  s.listIDs = {focusListD, focusListB, focusListA, focusListB};
  BlockContent c = s.content(lists);
  EXPECT_EQ(c.websites, (std::vector<std::string>{"shared.com", "b.com", "a.com"}));
  EXPECT_EQ(c.selection.apps, (std::set<AppID>{AppID("com.example.b")}));
  s.listIDs = {focusListD};
  EXPECT_TRUE(s.content(lists).isEmpty());
  s.listIDs = {};
  EXPECT_TRUE(s.content(lists).isEmpty());

  struct Case {
    std::vector<UUID> ids;
    bool canStart;
  } cases[] = {
      {{focusListA}, true},  // websites alone are enough
      {{focusListC, focusListD}, false},
      {{}, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(FocusSetup(D::short_, k.ids, Mode::gentle, false, false).canStart(lists), k.canStart);
}

TEST(FocusSetup, OpeningPrefersMemoryThenEnabledBlocksThenTheFirstList) {
  using namespace VOSSA_FILE;
  // B is left out of the existing lists, so it plays the deleted list in the cases below.
  std::vector<AppList> lists{focusList(focusListA, {}), focusList(focusListC, {}), focusList(focusListD, {})};
  std::vector<Block> blocks{blockUsing({focusListC, focusListA}, true), blockUsing({focusListB}, false),
                            blockUsing({focusListA, focusListD}, true)};
  struct Case {
    const char* what;
    std::vector<UUID> remembered;
    std::vector<Block> blocks;
    std::vector<AppList> lists;
    std::vector<UUID> expected;
  } cases[] = {
      {"remembered, one deleted", {focusListA, focusListB}, blocks, lists, {focusListA}},
      {"all remembered deleted: enabled Blocks", {focusListB}, blocks, lists, {focusListC, focusListA, focusListD}},
      {"no enabled Block: the first list", {}, {blocks[1]}, lists, {focusListA}},
      {"no lists at all", {focusListA}, blocks, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FocusSetup s = FocusSetup::opening(FocusMemory(c.remembered, D::long_, false), c.blocks, c.lists);
    // Duration and arrival come from memory, while every opening starts in firm mode with
    // ultraHard off.
    EXPECT_EQ(s, FocusSetup(D::long_, c.expected, Mode::firm, false, false));
  }
  AppListsByID none;
  // The blocks still name lists, but none exist, so the opened setup has nothing to block and
  // cannot start.
  EXPECT_FALSE(FocusSetup::opening(FocusMemory({}, D::medium, true), blocks, {}).canStart(none));
  EXPECT_EQ(FocusSetup::arriveBreath, (SessionKey{BreathStyle::calm, BreathLength::one}));
}

TEST(FocusMemory, RemembersListsDurationAndArrivalOnly) {
  using namespace VOSSA_FILE;
  FocusMemory memory({}, D::medium, true);
  FocusSetup ultra(D::short_, {focusListB, focusListA}, Mode::firm, true, false);
  memory.remember(ultra);
  // Remembering replaces the previous lists, duration and arrival. Mode and ultraHard have no
  // place in the memory, so the ultra-hard choice is gone at the next opening.
  EXPECT_EQ(memory, FocusMemory({focusListB, focusListA}, D::short_, false));
  std::vector<AppList> lists{focusList(focusListA, {}), focusList(focusListB, {})};
  // The remembered order B, A survives although the existing lists come as A, B.
  EXPECT_EQ(FocusSetup::opening(memory, {}, lists),
            FocusSetup(D::short_, {focusListB, focusListA}, Mode::firm, false, false));
}

TEST(FocusJSON, SessionForm) {
  using namespace VOSSA_FILE;
  FocusSession s = mediumSession();
  nlohmann::json written = writtenFocus(s);
  // The ID was parsed from lower case and is written in upper case. With no early end,
  // endedEarlyAt is left out rather than written as null.
  EXPECT_EQ(written, nlohmann::json::parse(R"({
      "id": "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9",
      "startedAt": 789264000,
      "duration": 50,
      "listIDs": ["00000000-0000-4000-8000-0000000000A1"],
      "mode": "firm",
      "ultraHard": false})"));
  EXPECT_EQ(readFocus<FocusSession>(written.dump()).value(), s);

  FocusSession ended = mediumSession(sessionStart + 12.5);
  nlohmann::json endedJSON = writtenFocus(ended);
  EXPECT_EQ(endedJSON["endedEarlyAt"], 789264012.5);
  EXPECT_EQ(readFocus<FocusSession>(endedJSON.dump()).value(), ended);

  written["endedEarlyAt"] = nullptr;
  written["extra"] = "ignored";
  // A null endedEarlyAt reads the same as an absent one, and an unknown key does not make decoding
  // fail.
  EXPECT_EQ(readFocus<FocusSession>(written.dump()).value(), s);

  // In turn: a whole number that is no duration, a fraction, a string and null. Each must fail
  // instead of falling back to a default.
  for (nlohmann::json bad : {nlohmann::json(30), nlohmann::json(50.5), nlohmann::json("50"), nlohmann::json()}) {
    nlohmann::json wrong = writtenFocus(s);
    wrong["duration"] = bad;
    EXPECT_FALSE(readFocus<FocusSession>(wrong.dump()).has_value()) << bad.dump();
  }
  // endedEarlyAt is not in this list because it is the one optional key.
  for (const char* key : {"id", "startedAt", "duration", "listIDs", "mode", "ultraHard"}) {
    nlohmann::json missing = writtenFocus(s);
    missing.erase(key);
    EXPECT_FALSE(readFocus<FocusSession>(missing.dump()).has_value()) << key;
  }
}

TEST(FocusJSON, SetupAndMemoryForms) {
  using namespace VOSSA_FILE;
  FocusSetup setup(D::long_, {focusListA}, Mode::gentle, false, true);
  nlohmann::json setupJSON = writtenFocus(setup);
  EXPECT_EQ(setupJSON, nlohmann::json::parse(R"({"duration": 90, "listIDs": ["00000000-0000-4000-8000-0000000000A1"],
                                                 "mode": "gentle", "ultraHard": false, "arrive": true})"));
  EXPECT_EQ(readFocus<FocusSetup>(setupJSON.dump()).value(), setup);
  // Decoding skips the constructor's rule, so a gentle setup can hold the flag; session still
  // clears it.
  setupJSON["ultraHard"] = true;
  EXPECT_TRUE(readFocus<FocusSetup>(setupJSON.dump()).value().ultraHard);  // as stored
  for (const char* key : {"duration", "listIDs", "mode", "ultraHard", "arrive"}) {
    nlohmann::json missing = writtenFocus(setup);
    missing.erase(key);
    EXPECT_FALSE(readFocus<FocusSetup>(missing.dump()).has_value()) << key;
  }

  FocusMemory memory({focusListB}, D::short_, false);
  nlohmann::json memoryJSON = writtenFocus(memory);
  // Memory writes its IDs under "lists", where setups and sessions use "listIDs".
  EXPECT_EQ(memoryJSON, nlohmann::json::parse(
                            R"({"lists": ["00000000-0000-4000-8000-0000000000B2"], "duration": 25, "arrive": false})"));
  EXPECT_EQ(readFocus<FocusMemory>(memoryJSON.dump()).value(), memory);
  for (const char* key : {"lists", "duration", "arrive"}) {
    nlohmann::json missing = memoryJSON;
    missing.erase(key);
    EXPECT_FALSE(readFocus<FocusMemory>(missing.dump()).has_value()) << key;
  }
}

TEST(FocusSession, HashAgreesWithEquality) {
  using namespace VOSSA_FILE;
  std::unordered_set<FocusSession> sessions{mediumSession(), mediumSession(), mediumSession(sessionStart + 1)};
  EXPECT_EQ(sessions.size(), 2u);
  // Both sessions end at the same moment, yet equality compares the stored endedEarlyAt, not the
  // resulting end.
  EXPECT_NE(mediumSession(), mediumSession(sessionStart + 3000));  // absent and present differ
  EXPECT_EQ(std::hash<FocusMemory>{}(FocusMemory({focusListA}, D::long_, true)),
            std::hash<FocusMemory>{}(FocusMemory({focusListA}, D::long_, true)));
}

}  // namespace VOSSA_FILE
}  // namespace
