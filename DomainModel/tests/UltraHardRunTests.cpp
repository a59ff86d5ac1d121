/*
 * Tests a run measured on the trusted clock: when it is active, how much remains, and how its ends
 * translate to wall dates through a moment that pairs both clocks. RunSource tells what started
 * the run and for which occurrence, and its kind, id and date all take part in equality and
 * hashing. The JSON tests pin the stored form, in which the source is an object whose single known
 * key names the case.
 */
#include <DomainModel/UltraHardRun.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

const UUID runBlockID = *UUID::parse("6B29FC40-CA47-1067-B31D-00DD010662DA");
const Date runWallStart(789264000);

// Runs from trusted 1000 to 1600 by default. The stretch start, the wall start and the occurrence
// start all have different values, so a mix-up between fields shows.
UltraHardRun sampleRun(double length = 600) {
  return UltraHardRun(RunSource::block(runBlockID, Date(789260000)), TrustedInstant{1000}, length,
                      TrustedInstant{400}, runWallStart);
}

template <class T>
Expected<T, json::Error> readRun(const std::string& text) {
  return json::decode<T>(text, DateStrategy::secondsSince2001);
}


// The start is included and the end is not: active at 1000, no longer at 1600. Before the start
// the remaining time is capped at the full length, so 900 gives 600 and not 700; after the end it
// stays at 0.
TEST(UltraHardRun, ActivityAndRemainingOnTheTrustedClock) {
  using namespace VOSSA_FILE;
  UltraHardRun run = sampleRun();
  EXPECT_EQ(run.trustedEnd(), TrustedInstant{1600});
  struct Case {
    double at;
    bool active;
    double remaining;
  } cases[] = {
      {900, false, 600}, {999.9, false, 600}, {1000, true, 600}, {1500, true, 100},
      {1599.9, true, 0.1}, {1600, false, 0},  {1700, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(run.isActive(TrustedInstant{c.at}), c.active);
    // 1600 - 1599.9 is not exactly 0.1 in floating point, hence the tolerance.
    EXPECT_NEAR(run.remaining(TrustedInstant{c.at}), c.remaining, 1e-9);
  }
  UltraHardRun empty = sampleRun(0);
  for (double at : {999.0, 1000.0, 1001.0}) {
    EXPECT_FALSE(empty.isActive(TrustedInstant{at}));
    EXPECT_EQ(empty.remaining(TrustedInstant{at}), 0);
  }
  // A negative length read from storage is never active and has nothing remaining.
  UltraHardRun negative = sampleRun(-50);
  // The end lies at 950, before the start. At 900 a plain end minus now would give 50, so the
  // result has to be bounded by the length as well as by zero.
  for (double at : {900.0, 960.0, 1000.0}) {
    EXPECT_FALSE(negative.isActive(TrustedInstant{at}));
    EXPECT_EQ(negative.remaining(TrustedInstant{at}), 0);
  }
}

TEST(UltraHardRun, WallTranslationThroughAMoment) {
  using namespace VOSSA_FILE;
  UltraHardRun run = sampleRun();
  // At trusted 1300 the run has 300 s left and began 300 s ago, so both dates are offsets from
  // this moment's wall date; the run's stored wall start plays no part.
  Moment m{Date(5000000), TrustedInstant{1300}};
  EXPECT_EQ(run.endsAt(m), Date(5000000 + 300));
  EXPECT_EQ(run.startsAt(m), Date(5000000 - 300));
}

TEST(RunSource, CasesEqualityAndHash) {
  using namespace VOSSA_FILE;
  RunSource a = RunSource::block(runBlockID, Date(100));
  EXPECT_EQ(a.occurrenceStart(), Date(100));
  EXPECT_EQ(RunSource::focus(runBlockID, Date(7)).occurrenceStart(), Date(7));
  // Dates compare exactly here: a millisecond makes another source, unlike the tolerant match used
  // for ended occurrences.
  EXPECT_NE(a, RunSource::block(runBlockID, Date(100.001)));
  EXPECT_NE(a, RunSource::focus(runBlockID, Date(100)));
  std::unordered_set<RunSource> sources{a, RunSource::block(runBlockID, Date(100)), RunSource::focus(runBlockID, Date(100))};
  EXPECT_EQ(sources.size(), 2u);
  std::unordered_set<UltraHardRun> runs{sampleRun(), sampleRun(), sampleRun(601)};
  EXPECT_EQ(runs.size(), 2u);
}

TEST(UltraHardRunJSON, FormAndRoundTrip) {
  using namespace VOSSA_FILE;
  // 600.25, like the .125 further down, is exact in binary, so the round trip can be compared with
  // plain equality.
  UltraHardRun run = sampleRun(600.25);
  auto text = json::encode(run, DateStrategy::secondsSince2001).value();
  EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(R"({
      "source": {"block": {"_0": "6B29FC40-CA47-1067-B31D-00DD010662DA", "occurrenceStart": 789260000}},
      "trustedStart": {"elapsed": 1000},
      "length": 600.25,
      "stretchStart": {"elapsed": 400},
      "wallStart": 789264000})"));
  EXPECT_EQ(readRun<UltraHardRun>(text).value(), run);

  UltraHardRun focus = run;
  focus.source = RunSource::focus(runBlockID, Date(789264000.125));
  auto focusText = json::encode(std::vector<UltraHardRun>{run, focus}, DateStrategy::secondsSince2001).value();
  auto back = readRun<std::vector<UltraHardRun>>(focusText).value();
  EXPECT_EQ(back, (std::vector<UltraHardRun>{run, focus}));

  for (const char* key : {"source", "trustedStart", "length", "stretchStart", "wallStart"}) {
    nlohmann::json missing = nlohmann::json::parse(text);
    missing.erase(key);
    EXPECT_FALSE(readRun<UltraHardRun>(missing.dump()).has_value()) << key;
  }
}

TEST(UltraHardRunJSON, SourceNeedsExactlyOneCase) {
  using namespace VOSSA_FILE;
  // Known keys are what is counted: none, an unknown one and two known ones all give the same
  // error.
  const char* sources[] = {
      R"({})",
      R"({"other": {}})",
      R"({"block": {"_0": "6B29FC40-CA47-1067-B31D-00DD010662DA", "occurrenceStart": 1},
          "focus": {"_0": "6B29FC40-CA47-1067-B31D-00DD010662DA", "occurrenceStart": 1}})",
  };
  for (const char* text : sources) {
    auto r = readRun<RunSource>(text);
    // The error may be read only when there is no value, so a successful decode must stop the test
    // here.
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.") << text;
  }
  EXPECT_FALSE(readRun<RunSource>(R"({"focus": {"_0": "6B29FC40-CA47-1067-B31D-00DD010662DA"}})").has_value());
  EXPECT_FALSE(readRun<RunSource>(R"({"focus": {"occurrenceStart": 1}})").has_value());
  // Lowercase hex gives the same id, and an unknown key beside the case does not add to the count.
  auto ok = readRun<RunSource>(R"({"focus": {"_0": "6b29fc40-ca47-1067-b31d-00dd010662da", "occurrenceStart": 2},
                                  "note": true})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, RunSource::focus(runBlockID, Date(2)));
}

}  // namespace VOSSA_FILE
}  // namespace
