#include <DomainModel/ActivityEvent.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_set>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

std::string written(const auto& value) {
  auto r = json::encode(value, json::DateStrategy::secondsSince2001);
  EXPECT_TRUE(r) << r.error().description();
  return r ? *r : std::string();
}

Expected<ActivityEvent, json::Error> read(const std::string& text) {
  return json::decode<ActivityEvent>(text, json::DateStrategy::secondsSince2001);
}

const UUID eventID = UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();
const UUID blockID = UUID::parse("00000000-0000-4000-8000-0000000000B1").value();

BreathRecord record(Date startedAt, double seconds = 180, bool completed = true) {
  return BreathRecord(eventID, SessionKey{BreathStyle::calm, BreathLength::three}, BreathEntry::breathe, startedAt,
                      seconds, completed, std::nullopt);
}

UnlockGrant grant(Date start) {
  return UnlockGrant(eventID, UnlockTarget::website("example.com"), blockID, std::nullopt, start, UnlockWindow::ten);
}

// One event of every case, each with its own date.
std::vector<ActivityEvent> everyCase() {
  return {
      ActivityEvent::reachedFor(UnlockTarget::app(AppID("com.Example.Chat")), Date(100)),
      ActivityEvent::stayedOff(StayedOffSource::picker, Date(200)),
      ActivityEvent::breath(record(Date(300))),
      ActivityEvent::unlock(grant(Date(400))),
      ActivityEvent::endedEarly("Mornings", Date(500)),
      ActivityEvent::emergencyExit("Deep work", Date(600)),
      ActivityEvent::ultraHardBypassed(Date(700)),
  };
}


TEST(ActivityEvent, StayedOffDecodesAndEncodesAsItsOneCaseKey) {
  const char* text = R"({"stayedOff":{"at":0.5,"source":"checkIn"}})";
  auto event = read(text);
  ASSERT_TRUE(event) << event.error().description();
  EXPECT_EQ(*event, ActivityEvent::stayedOff(StayedOffSource::checkIn, Date(0.5)));
  EXPECT_EQ(nlohmann::json::parse(written(*event)), nlohmann::json::parse(text));
  EXPECT_EQ(read(written(*event)).value(), *event);
}

TEST(ActivityEvent, EveryCaseRoundTripsAndIsDatedByItsOwnDate) {
  auto events = everyCase();
  const char* names[] = {"reachedFor", "stayedOff", "breath", "unlock", "endedEarly", "emergencyExit",
                         "ultraHardBypassed"};
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    EXPECT_EQ(e.date(), Date(100.0 * static_cast<double>(i + 1))) << names[i];
    auto encoded = nlohmann::json::parse(written(e));
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_TRUE(encoded.contains(names[i])) << encoded.dump();
    auto back = read(written(e));
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(*back, e) << names[i];
  }
  EXPECT_EQ(nlohmann::json::parse(written(events[0])),
            nlohmann::json::parse(R"({"reachedFor":{"target":{"app":{"_0":"com.Example.Chat"}},"at":100}})"));
  EXPECT_EQ(nlohmann::json::parse(written(events[4])), nlohmann::json::parse(R"({"endedEarly":{"name":"Mornings","at":500}})"));
  auto breath = nlohmann::json::parse(written(events[2]));
  EXPECT_EQ(breath["breath"]["_0"]["startedAt"], 300);
  EXPECT_EQ(nlohmann::json::parse(written(events[3]))["unlock"]["_0"]["start"], 400);
}

TEST(ActivityEvent, ReachWithoutTargetWritesOnlyItsDateAndANullTargetReadsAsAbsent) {
  auto event = ActivityEvent::reachedFor(std::nullopt, Date(789264000));
  EXPECT_EQ(nlohmann::json::parse(written(event)), nlohmann::json::parse(R"({"reachedFor":{"at":789264000}})"));
  EXPECT_EQ(read(R"({"reachedFor":{"at":789264000}})").value(), event);
  EXPECT_EQ(read(R"({"reachedFor":{"at":789264000,"target":null}})").value(), event);
  // One case key plus unknown keys, outside and inside, still decodes.
  EXPECT_EQ(read(R"({"reachedFor":{"at":789264000,"via":"menu"},"version":2})").value(), event);
}

TEST(ActivityEvent, NotExactlyOneCaseKeyFailsWithTheOneKeyMessage) {
  for (const char* text : {
           R"({})",
           R"({"stayedOff":{"at":1,"source":"picker"},"unlock":{"_0":{}}})",
           R"({"version":2})",
           R"({"StayedOff":{"at":1,"source":"picker"}})",
           R"({"ultraHardBypassed":{"at":1},"endedEarly":{"name":"x","at":1}})",
       }) {
    auto r = read(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.") << text;
  }
}

TEST(ActivityEvent, BadInnerValuesFailTheWholeEvent) {
  struct Case {
    const char* text;
    const char* fault;
  } bad[] = {
      {R"({"stayedOff":{"at":1,"source":"pause"}})", "StayedOffSource"},
      {R"({"stayedOff":{"source":"picker"}})", "No value associated with key \"at\""},
      {R"({"endedEarly":{"name":"x","at":"yesterday"}})", "endedEarly.at"},
      {R"({"emergencyExit":{"name":7,"at":1}})", "emergencyExit.name"},
      {R"({"ultraHardBypassed":[]})", "ultraHardBypassed"},
      {R"({"reachedFor":{"target":{"app":{"_0":"a"},"website":{"_0":"b"}},"at":1}})", "expected one"},
      {R"({"breath":{"_0":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","session":{"style":"calm","length":2},)"
       R"("entry":"pause","startedAt":1,"secondsBreathed":1,"completed":true}}})",
       "BreathLength"},
      {R"({"unlock":{"_0":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","target":{"app":{"_0":"a"}},"start":1,"window":7}}})",
       "UnlockWindow"},
      {R"([1])", ""},
      {R"("stayedOff")", ""},
  };
  for (const auto& c : bad) {
    auto r = read(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().description().find(c.fault), std::string::npos) << r.error().description();
  }
}

TEST(ActivityEvent, BreathWithoutMoodDecodesAndIsDatedByWhenItStarted) {
  auto event = read(R"({"breath":{"_0":{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301",)"
                    R"("session":{"style":"calm","length":3},"entry":"breathe","startedAt":1000,)"
                    R"("secondsBreathed":180,"completed":true}}})");
  ASSERT_TRUE(event) << event.error().description();
  ASSERT_NE(event->as<ActivityEvent::Breath>(), nullptr);
  EXPECT_EQ(event->as<ActivityEvent::Breath>()->record.mood, std::nullopt);
  EXPECT_EQ(event->date(), Date(1000));
}

TEST(ActivityEvent, EqualityNeedsTheSameCaseAndEqualValuesAndHashingAgrees) {
  auto events = everyCase();
  std::unordered_set<ActivityEvent> set(events.begin(), events.end());
  EXPECT_EQ(set.size(), 7u);
  for (const auto& e : everyCase()) EXPECT_TRUE(set.contains(e));

  EXPECT_NE(ActivityEvent::endedEarly("Deep work", Date(1)), ActivityEvent::emergencyExit("Deep work", Date(1)));
  EXPECT_NE(ActivityEvent::reachedFor(std::nullopt, Date(1)),
            ActivityEvent::reachedFor(UnlockTarget::website("a.com"), Date(1)));
  // Targets by their own equality: an app's identity ignores letter case.
  auto lower = ActivityEvent::reachedFor(UnlockTarget::app(AppID("com.example.chat")), Date(1));
  auto upper = ActivityEvent::reachedFor(UnlockTarget::app(AppID("com.Example.CHAT")), Date(1));
  EXPECT_EQ(lower, upper);
  EXPECT_EQ(std::hash<ActivityEvent>{}(lower), std::hash<ActivityEvent>{}(upper));
  // Names by canonical equivalence: "é" precomposed and decomposed.
  auto composed = ActivityEvent::endedEarly("Caf\xC3\xA9", Date(1));
  auto decomposed = ActivityEvent::endedEarly("Cafe\xCC\x81", Date(1));
  EXPECT_EQ(composed, decomposed);
  EXPECT_EQ(std::hash<ActivityEvent>{}(composed), std::hash<ActivityEvent>{}(decomposed));
  EXPECT_NE(ActivityEvent::breath(record(Date(1))), ActivityEvent::breath(record(Date(1), 179)));
}

TEST(StayedOffSource, RawValues) {
  EXPECT_EQ(fromRawValue<StayedOffSource>("checkIn"), StayedOffSource::checkIn);
  EXPECT_EQ(fromRawValue<StayedOffSource>("checkin"), std::nullopt);
  EXPECT_EQ(rawValue(StayedOffSource::picker), "picker");
}

}  // namespace VOSSA_FILE
}  // namespace
