/*
 * Checks how a SessionScript answers questions about time and index, and how it passes through
 * JSON. Scripts come from the constructor, which sorts markers and captions by time, or from
 * decoded(), which keeps the order of the text. Lookups must give a defined answer for times
 * before, after and between markers, for infinities and NaN, and for indices outside the list. The
 * JSON tests compare parsed trees from written() with expected ones, then plant one fault at a
 * time and expect the error to name its path.
 */
#include <VossaBreathing/SessionScript.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::breathing;

namespace {
namespace VOSSA_FILE {

// Comparisons with NaN are false, so a search by time could fall through either way. The tests fix
// the answer: locate gives the first span at progress 0, caption gives none.
constexpr double nanTime = std::numeric_limits<double>::quiet_NaN();
constexpr double infTime = std::numeric_limits<double>::infinity();
constexpr domain::SessionKey calm3{domain::BreathStyle::calm, domain::BreathLength::three};

// Leaves the fields after the phase at their defaults, so comparing a whole marker with mark(...)
// also checks that nothing else was set.
PhaseMarker mark(double t, BreathPhase phase) { return PhaseMarker{t, phase}; }

// Markers at 0 settle, 4 inhale, 8 exhale; 12 s long.
SessionScript threePhases() {
  // Three spans of 4 s each. The last has no marker after it and ends at the duration: 12 - 8 = 4.
  return SessionScript(calm3, 12,
                       {mark(0, BreathPhase::settle), mark(4, BreathPhase::inhale), mark(8, BreathPhase::exhale)}, {});
}

Expected<SessionScript, json::Error> decoded(const std::string& text) {
  return json::decode<SessionScript>(text, json::DateStrategy::secondsSince2001);
}

nlohmann::json written(const SessionScript& script) {
  // A failed encoding is reported here, and "null" is parsed in its place so that no missing text
  // is dereferenced. Comparing parsed trees keeps key order and spacing out of the expectations.
  auto text = json::encode(script, json::DateStrategy::secondsSince2001);
  EXPECT_TRUE(text) << text.error().description();
  return nlohmann::json::parse(text ? *text : "null");
}


TEST(BreathPhaseTests, RawValuesAndCues) {
  struct Case {
    BreathPhase phase;
    std::string_view raw;
    BreathCue cue;
  } cases[] = {
      {BreathPhase::settle, "settle", BreathCue::none},  {BreathPhase::inhale, "inhale", BreathCue::inhale},
      {BreathPhase::topUp, "topUp", BreathCue::inhale},  {BreathPhase::holdIn, "holdIn", BreathCue::hold},
      {BreathPhase::exhale, "exhale", BreathCue::exhale}, {BreathPhase::holdOut, "holdOut", BreathCue::hold},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(domain::rawValue(c.phase), c.raw);
    EXPECT_EQ(domain::fromRawValue<BreathPhase>(c.raw), c.phase);
    EXPECT_EQ(cue(c.phase), c.cue) << c.raw;
  }
  EXPECT_EQ(domain::rawValue(BreathCue::none), "none");
  EXPECT_EQ(domain::fromRawValue<BreathCue>("hold"), BreathCue::hold);
  // Matching is exact, case included. "hold" is a cue but no phase, since the phases tell holdIn
  // from holdOut.
  for (std::string_view wrong : {"hold", "Inhale", "top_up", ""})
    EXPECT_EQ(domain::fromRawValue<BreathPhase>(wrong), std::nullopt) << wrong;
  EXPECT_EQ(domain::fromRawValue<BreathCue>("settle"), std::nullopt);
}

// Progress is the share of the span that has passed, held to 0...1. At 11 the span starts at 8 and
// lasts 4, so (11 - 8) / 4 = 0.75; at 20 the result is held at 1. A marker's own time belongs to
// the span it opens, so 8 is already exhale.
TEST(SessionScriptTests, LocateFindsTheSpanAndClampsAnyTime) {
  const SessionScript script = threePhases();
  struct Case {
    double t;
    std::ptrdiff_t index;
    BreathPhase phase;
    double start, duration, progress;
  } cases[] = {
      {2, 0, BreathPhase::settle, 0, 4, 0.5},
      {8, 2, BreathPhase::exhale, 8, 4, 0},
      {11, 2, BreathPhase::exhale, 8, 4, 0.75},
      {20, 2, BreathPhase::exhale, 8, 4, 1},
      {infTime, 2, BreathPhase::exhale, 8, 4, 1},
      {-3, 0, BreathPhase::settle, 0, 4, 0},
      {-infTime, 0, BreathPhase::settle, 0, 4, 0},
      {nanTime, 0, BreathPhase::settle, 0, 4, 0},
  };
  for (const auto& c : cases) {
    const PhasePosition p = script.locate(c.t);
    EXPECT_EQ(p, (PhasePosition{c.index, c.phase, c.start, c.duration, c.progress})) << "t = " << c.t;
  }
}

TEST(SessionScriptTests, LocateAtTheEdgesOfTheMarkers) {
  // Before the first marker: that marker, never a negative progress.
  const SessionScript late(calm3, 10, {mark(1, BreathPhase::inhale), mark(5, BreathPhase::exhale)}, {});
  // Unclamped, (0.5 - 1) / 4 would be -0.125. The reported start stays 1, later than the time
  // asked for.
  EXPECT_EQ(late.locate(0.5), (PhasePosition{0, BreathPhase::inhale, 1, 4, 0}));

  // Two markers at one time: the later one wins, the earlier is never the answer.
  const SessionScript twins(calm3, 10,
                            {mark(0, BreathPhase::settle), mark(4, BreathPhase::inhale), mark(4, BreathPhase::holdIn)}, {});
  EXPECT_EQ(twins.locate(4).index, 2);
  EXPECT_EQ(twins.locate(7).phase, BreathPhase::holdIn);
  // Just before the shared time the answer is still the first marker, so index 1, with a span of
  // no length, is skipped.
  EXPECT_EQ(twins.locate(3.99).index, 0);

  // A last marker starting at the duration: the floor span, no division by zero.
  const SessionScript endsOnMarker(calm3, 8, {mark(0, BreathPhase::inhale), mark(8, BreathPhase::exhale)}, {});
  EXPECT_EQ(endsOnMarker.locate(8), (PhasePosition{1, BreathPhase::exhale, 8, 0.0001, 0}));
  // Progress stays 0 long past the end, which fits a time held to the duration before the
  // division: (8 - 8) / 0.0001 = 0.
  EXPECT_EQ(endsOnMarker.locate(100), (PhasePosition{1, BreathPhase::exhale, 8, 0.0001, 0}));

  // No markers: settle over the whole duration.
  const SessionScript empty(calm3, 60, {}, {});
  // Progress stays 0 even halfway through, at 30 of 60 s. Index 0 names no marker here, so a
  // caller must not use it to read markers() without checking the size.
  for (double t : {-1.0, 0.0, 30.0, 90.0, nanTime})
    EXPECT_EQ(empty.locate(t), (PhasePosition{0, BreathPhase::settle, 0, 60, 0})) << t;
}

TEST(SessionScriptTests, CaptionsLaterOverlappingOneWinsAndEndsExclusive) {
  // The captions overlap from 3 to 5. At 4 both cover the time and the second wins; at 5 the first
  // is already over; at 8 the second is too.
  const SessionScript script(calm3, 12, {}, {{0, 5, "first"}, {3, 8, "second"}});
  struct Case {
    double t;
    const char* text;  // null: no caption
  } cases[] = {{2, "first"}, {4, "second"}, {5, "second"}, {8, nullptr}, {-1, nullptr}, {nanTime, nullptr}};
  for (const auto& c : cases) {
    const CaptionMarker* shown = script.caption(c.t);
    if (!c.text)
      EXPECT_EQ(shown, nullptr) << c.t;
    else
      EXPECT_TRUE(shown && shown->text == c.text) << c.t;
  }
}

TEST(SessionScriptTests, TheMakerSortsStablyByTime) {
  // The two markers at 5 differ in phase and breath, so a swap would show. Their order matters to
  // locate, which picks the last of several markers at one time.
  PhaseMarker firstFive = mark(5, BreathPhase::inhale);
  firstFive.breath = 1;
  PhaseMarker secondFive = mark(5, BreathPhase::exhale);
  secondFive.breath = 2;
  const SessionScript script(calm3, 10, {firstFive, mark(0, BreathPhase::settle), secondFive},
                             {{6, 7, "late"}, {1, 2, "early"}, {1, 9, "early too"}});
  EXPECT_EQ(script.markers(), (std::vector<PhaseMarker>{mark(0, BreathPhase::settle), firstFive, secondFive}));
  EXPECT_EQ(script.captions(),
            (std::vector<CaptionMarker>{{1, 2, "early"}, {1, 9, "early too"}, {6, 7, "late"}}));
}

TEST(SessionScriptTests, NeighbourQueriesAndIndicesOutsideTheMarkers) {
  PhaseMarker held = mark(4, BreathPhase::holdIn);
  held.d = 2.5;
  held.isNatural = true;
  const SessionScript script(calm3, 20, {mark(0, BreathPhase::inhale), held, mark(14, BreathPhase::exhale)}, {});

  // The answer for an index is the phase of the marker before it, so three markers allow 1 to 3,
  // and 0, 4 and -1 give nothing.
  EXPECT_EQ(script.previousPhase(0), std::nullopt);
  EXPECT_EQ(script.previousPhase(1), BreathPhase::inhale);
  EXPECT_EQ(script.previousPhase(3), BreathPhase::exhale);  // one past the last
  EXPECT_EQ(script.previousPhase(4), std::nullopt);
  EXPECT_EQ(script.previousPhase(-1), std::nullopt);

  // With no length of its own, a marker lasts until the next one: 4 - 0 = 4. The last one gets 20
  // - 14 = 6, and an index outside the list gets 0.
  EXPECT_EQ(script.length(0), 4);
  EXPECT_EQ(script.length(1), 2.5);  // its own length, whatever follows 10 s later
  EXPECT_EQ(script.length(2), 6);    // the last runs to the duration
  EXPECT_EQ(script.length(3), 0);
  EXPECT_EQ(script.length(-1), 0);

  EXPECT_TRUE(script.marker(1).isNatural);
  for (std::ptrdiff_t outside : {-1, 3, 1000}) {
    // An index outside the list still yields a marker, with its flags off, so callers can ask
    // about it without a range check.
    const PhaseMarker& none = script.marker(outside);
    EXPECT_FALSE(none.isNatural || none.isSpoken || none.isMeditation()) << outside;
  }
}

TEST(SessionScriptTests, JSONFormReadsAsWrittenAndWritesBack) {
  // Unknown keys, here "unknown" and "extra", are passed over, and the second marker shows which
  // fields may be left out.
  const auto script = decoded(R"({
    "key": {"style": "reset", "length": 5}, "duration": 300, "variant": "pause", "unknown": [1],
    "markers": [
      {"t": 4, "phase": "inhale", "d": 2.5, "section": "meditate", "breath": 7, "natural": true, "spoken": true},
      {"t": 0.5, "phase": "settle", "extra": "ignored"}
    ],
    "captions": [{"t": 3, "until": 8, "text": "Breathe in"}]
  })");
  ASSERT_TRUE(script) << script.error().description();
  EXPECT_EQ(script->key(), (domain::SessionKey{domain::BreathStyle::reset, domain::BreathLength::five}));
  EXPECT_EQ(script->duration(), 300);
  EXPECT_EQ(script->variant(), "pause");
  // The file's order is kept, even out of order.
  ASSERT_EQ(script->markers().size(), 2u);
  EXPECT_EQ(script->markers()[0], (PhaseMarker{4, BreathPhase::inhale, 2.5, "meditate", 7, true, true}));
  EXPECT_TRUE(script->markers()[0].isMeditation());
  EXPECT_EQ(script->markers()[1], mark(0.5, BreathPhase::settle));
  EXPECT_EQ(script->captions(), (std::vector<CaptionMarker>{{3, 8, "Breathe in"}}));

  // The written form differs from the text read: unknown keys are gone, and "natural" and "spoken"
  // are written even when false, while the second marker's other unset fields leave no key.
  EXPECT_EQ(written(*script), nlohmann::json::parse(R"({
    "key": {"style": "reset", "length": 5}, "duration": 300, "variant": "pause",
    "markers": [
      {"t": 4, "phase": "inhale", "d": 2.5, "section": "meditate", "breath": 7, "natural": true, "spoken": true},
      {"t": 0.5, "phase": "settle", "natural": false, "spoken": false}
    ],
    "captions": [{"t": 3, "until": 8, "text": "Breathe in"}]
  })"));

  // Without a variant and with no captions: no "variant" key, an empty caption list.
  EXPECT_EQ(written(threePhases())["captions"], nlohmann::json::array());
  EXPECT_FALSE(written(threePhases()).contains("variant"));
  const auto back = decoded(written(threePhases()).dump());
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, threePhases());
}

TEST(SessionScriptTests, AFaultAnywhereFailsTheWholeScriptAtItsPath) {
  // A good marker in front puts the faulty one at index 1, so the path must carry the real
  // position.
  const std::string marker = R"({"t": 0, "phase": "settle"})";
  // Supplies a good key, duration and caption list, so the planted fault is the only one in the
  // text.
  const auto script = [&](const std::string& markers, const std::string& rest = R"("captions": [])") {
    return R"({"key": {"style": "calm", "length": 1}, "duration": 60, "markers": [)" + markers + "], " + rest + "}";
  };
  struct Case {
    std::string text;
    std::string path;
  } cases[] = {
      {script(marker + R"(, {"t": 4, "phase": "hold"})"), "markers[1].phase"},
      {script(marker + R"(, {"t": 4, "phase": "Inhale"})"), "markers[1].phase"},
      {script(R"({"phase": "inhale"})"), "markers[0].t"},
      {script(R"({"t": "4", "phase": "inhale"})"), "markers[0].t"},
      {script(R"({"t": 4, "phase": "inhale", "natural": 1})"), "markers[0].natural"},
      {script(R"({"t": 4, "phase": "inhale", "breath": 2.5})"), "markers[0].breath"},
      {script(R"({"t": 4, "phase": "inhale", "d": "long"})"), "markers[0].d"},
      {script(marker, R"("captions": [{"t": 0, "text": "x"}])"), "captions[0].until"},
      {script(marker, R"("captions": [{"t": 0, "until": 2, "text": 5}])"), "captions[0].text"},
      {script(marker, R"("variant": "pause")"), "captions"},
      {script(marker, R"("captions": [], "variant": 3)"), "variant"},
      {R"({"key": {"style": "calm", "length": 2}, "duration": 60, "markers": [], "captions": []})", "key.length"},
      {R"({"key": {"style": "calm", "length": 1}, "markers": [], "captions": []})", "duration"},
      {R"({"key": {"style": "calm", "length": 1}, "duration": 60, "captions": []})", "markers"},
  };
  // A field that may be absent must still have the right type when present: 1 is no Boolean and
  // 2.5 no whole breath number. The caption list, unlike the variant, may not be left out.
  for (const auto& c : cases) {
    const auto r = decoded(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().path, c.path) << r.error().description();
  }
}

}  // namespace VOSSA_FILE
}  // namespace
