/*
 * Checks that activity events survive their JSON form, carry the right date, compare by value and
 * refuse malformed text. The first tests use read, the strict decoder. The plain-form tests hold
 * readPlain against it: the quick reader may decline a text, but what it accepts has to mean the
 * same to both. Random events and damaged texts come from fixed seeds, so a failing round comes
 * back when the same build runs again.
 */
#include <DomainModel/ActivityEvent.h>

#include <Foundation/PlainJSON.h>

#include <support/JSONFiles.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

using testsupport::written;

// With this strategy a JSON number n reads as Date(n), so the tests can compare dates with the
// numbers in the text directly.
Expected<ActivityEvent, json::Error> read(const std::string& text) {
  return json::decode<ActivityEvent>(text, json::DateStrategy::secondsSince2001);
}

const UUID eventID = UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();
const UUID blockID = UUID::parse("00000000-0000-4000-8000-0000000000B1").value();

// The defaults let a test change one value and leave the rest equal, as the comparison of 180 with
// 179 seconds does below.
BreathRecord record(Date startedAt, double seconds = 180, bool completed = true) {
  return BreathRecord(eventID, SessionKey{BreathStyle::calm, BreathLength::three}, BreathEntry::breathe, startedAt,
                      seconds, completed, std::nullopt);
}

UnlockGrant grant(Date start) {
  return UnlockGrant(eventID, UnlockTarget::website("example.com"), blockID, std::nullopt, start, UnlockWindow::ten);
}

// One event of every case, each with its own date.
std::vector<ActivityEvent> everyCase() {
  // The tests rely on these positions and on dates 100 apart: index 4 is endedEarly at 500. A new
  // case belongs at the end, with its name added to the list in the round-trip test.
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
  // Both texts are parsed before they are compared, so key order and spacing do not matter.
  EXPECT_EQ(nlohmann::json::parse(written(*event)), nlohmann::json::parse(text));
  EXPECT_EQ(read(written(*event)).value(), *event);
}

TEST(ActivityEvent, EveryCaseRoundTripsAndIsDatedByItsOwnDate) {
  auto events = everyCase();
  // Has to stay in the order of everyCase, since both are read with the same index.
  const char* names[] = {"reachedFor", "stayedOff", "breath", "unlock", "endedEarly", "emergencyExit",
                         "ultraHardBypassed"};
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    // For i = 2 this expects 300, which is the startedAt of the breath record, as that event has
    // no date of its own beside the record.
    EXPECT_EQ(e.date(), Date(100.0 * static_cast<double>(i + 1))) << names[i];
    auto encoded = nlohmann::json::parse(written(e));
    // Stops the test here if there is more or less than one key, before the name is looked up.
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_TRUE(encoded.contains(names[i])) << encoded.dump();
    auto back = read(written(e));
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(*back, e) << names[i];
  }
  // The id is written with its capitals, although app ids compare without regard to letter case.
  EXPECT_EQ(nlohmann::json::parse(written(events[0])),
            nlohmann::json::parse(R"({"reachedFor":{"target":{"app":{"_0":"com.Example.Chat"}},"at":100}})"));
  EXPECT_EQ(nlohmann::json::parse(written(events[4])), nlohmann::json::parse(R"({"endedEarly":{"name":"Mornings","at":500}})"));
  auto breath = nlohmann::json::parse(written(events[2]));
  // A breath and an unlock carry a whole record under "_0", and their date stands inside it rather
  // than in an "at" member.
  EXPECT_EQ(breath["breath"]["_0"]["startedAt"], 300);
  EXPECT_EQ(nlohmann::json::parse(written(events[3]))["unlock"]["_0"]["start"], 400);
}

TEST(ActivityEvent, ReachWithoutTargetWritesOnlyItsDateAndANullTargetReadsAsAbsent) {
  auto event = ActivityEvent::reachedFor(std::nullopt, Date(789264000));
  // An absent target is left out when writing, not written as null; the reads below accept both.
  EXPECT_EQ(nlohmann::json::parse(written(event)), nlohmann::json::parse(R"({"reachedFor":{"at":789264000}})"));
  EXPECT_EQ(read(R"({"reachedFor":{"at":789264000}})").value(), event);
  EXPECT_EQ(read(R"({"reachedFor":{"at":789264000,"target":null}})").value(), event);
  // One case key plus unknown keys, outside and inside, still decodes.
  EXPECT_EQ(read(R"({"reachedFor":{"at":789264000,"via":"menu"},"version":2})").value(), event);
}

TEST(ActivityEvent, NotExactlyOneCaseKeyFailsWithTheOneKeyMessage) {
  // Unknown keys do not count towards the one, so "version" alone makes none, and "StayedOff"
  // fails because keys are matched by letter case. In the second text the unlock payload is empty
  // as well, yet the error is still about the number of keys.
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
    // A fragment the error description has to contain, such as the type that refused a raw value
    // or the path to the member at fault.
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
  // Stops at the first text that decodes, since error() below needs a failed result.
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
  // as gives null for another case, so this check has to come before the pointer is followed.
  ASSERT_NE(event->as<ActivityEvent::Breath>(), nullptr);
  // mood is the optional member of the record; its absence must read as no value rather than as an
  // error.
  EXPECT_EQ(event->as<ActivityEvent::Breath>()->record.mood, std::nullopt);
  EXPECT_EQ(event->date(), Date(1000));
}

TEST(ActivityEvent, EqualityNeedsTheSameCaseAndEqualValuesAndHashingAgrees) {
  auto events = everyCase();
  std::unordered_set<ActivityEvent> set(events.begin(), events.end());
  EXPECT_EQ(set.size(), 7u);
  // The events are built afresh here, so finding them shows that lookup goes by value and that
  // equal events hash alike.
  for (const auto& e : everyCase()) EXPECT_TRUE(set.contains(e));

  // Same name and same date: the case alone makes these two differ.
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
  // The first spelling holds one two-byte character, the second a plain e followed by a two-byte
  // combining accent. The bytes differ in number, yet the names are equal and have to hash alike.
  auto decomposed = ActivityEvent::endedEarly("Cafe\xCC\x81", Date(1));
  EXPECT_EQ(composed, decomposed);
  EXPECT_EQ(std::hash<ActivityEvent>{}(composed), std::hash<ActivityEvent>{}(decomposed));
  EXPECT_NE(ActivityEvent::breath(record(Date(1))), ActivityEvent::breath(record(Date(1), 179)));
}

TEST(StayedOffSource, RawValues) {
  // Raw values are matched by letter case: "checkIn" is known, "checkin" is not.
  EXPECT_EQ(fromRawValue<StayedOffSource>("checkIn"), StayedOffSource::checkIn);
  EXPECT_EQ(fromRawValue<StayedOffSource>("checkin"), std::nullopt);
  EXPECT_EQ(rawValue(StayedOffSource::picker), "picker");
}

// ---- The plain form: the store's own texts read straight from their bytes ----------------------------

std::optional<ActivityEvent> readPlain(const std::string& text) {
  // Empty means the reader declined the text, which says nothing about whether the text is valid.
  return json::readPlain<ActivityEvent>(text, json::DateStrategy::secondsSince2001);
}

UUID seededID(std::mt19937& rng) {
  // Room for the 36 characters of a UUID and the terminating null. The last group has 12 hex
  // digits, which is why the random number is capped at twelve Fs.
  char text[37];
  std::snprintf(
      text, sizeof text, "%08X-0000-4000-8000-%012llX", static_cast<unsigned>(rng()),
      static_cast<unsigned long long>(std::uniform_int_distribution<std::uint64_t>(0, 0xFFFFFFFFFFFFull)(rng)));
  return *UUID::parse(text);
}

// Events of every case with every optional member present or not, dates whole, fractional, negative
// and far out, and now and then a name or identifier the plain form does not carry (a quote, an
// escape, a character beyond ASCII).
ActivityEvent randomEvent(std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](int percent) { return uniform(1, 100) <= percent; };
  auto date = [&] {
    // Each kind of date strains number writing differently: whole seconds, steps of 1/1024 that
    // binary holds exactly, 32-bit values scaled by up to 60 powers of two either way, negative
    // sevenths that binary cannot hold exactly, and zero.
    switch (uniform(0, 4)) {
      case 0: return Date(uniform(-100000, 900000000));
      case 1: return Date(789264000.0 + uniform(0, 1 << 30) / 1024.0);
      case 2: return Date(std::ldexp(static_cast<double>(rng()), uniform(-60, 60)));
      case 3: return Date(-uniform(1, 1000) / 7.0);
      default: return Date(0);
    }
  };
  auto text = [&] {
    static const char* pieces[] = {"com", ".example",  "App", "7",  "-",        "_",
                                   " ",   "Deep work", "\"",  "\\", "\xC3\xA9", "\t"};
    std::string out;
    // Up to four pieces are joined, and about one call in twenty may also give an empty text. Nine
    // times in ten a piece comes from the first eight, which the plain form can carry; otherwise
    // the quote, backslash, accented letter and tab are in the draw too.
    for (int n = uniform(chance(5) ? 0 : 1, 4); n > 0; --n) out += pieces[uniform(0, chance(90) ? 7 : 11)];
    return out;
  };
  auto target = [&] { return chance(50) ? UnlockTarget::app(AppID(text())) : UnlockTarget::website(text()); };
  // Works for any list of cases with size and indexing, so a case added to an enum is drawn
  // without a change here.
  auto pick = [&](const auto& cases) {
    return cases[static_cast<std::size_t>(uniform(0, static_cast<int>(cases.size()) - 1))];
  };
  switch (uniform(0, 6)) {
    case 0: return ActivityEvent::reachedFor(chance(70) ? std::optional(target()) : std::nullopt, date());
    case 1: return ActivityEvent::stayedOff(pick(allCases<StayedOffSource>()), date());
    case 2:
      // The seconds are whole half of the time and otherwise in thousandths, so both ways of
      // writing a number occur.
      return ActivityEvent::breath(BreathRecord(
          seededID(rng), SessionKey{pick(allCases<BreathStyle>()), pick(allCases<BreathLength>())},
          pick(allCases<BreathEntry>()), date(), chance(50) ? uniform(0, 900) : uniform(0, 900000) / 1000.0, chance(50),
          chance(70) ? std::optional(pick(allCases<Mood>())) : std::nullopt));
    case 3:
      return ActivityEvent::unlock(UnlockGrant(
          seededID(rng), target(), chance(60) ? std::optional(seededID(rng)) : std::nullopt,
          chance(40) ? std::optional(seededID(rng)) : std::nullopt, date(), pick(allCases<UnlockWindow>())));
    case 4: return ActivityEvent::endedEarly(text(), date());
    case 5: return ActivityEvent::emergencyExit(text(), date());
    default: return ActivityEvent::ultraHardBypassed(date());
  }
}

bool isPlainText(const std::string& text) {
  // Bytes are read as unsigned, since a signed char would make those from 0x80 up negative and the
  // last test would miss them. A quote inside a name is found through the backslash that escapes
  // it.
  for (unsigned char c : text)
    if (c == '\\' || c < 0x20 || c >= 0x80) return false;
  return true;
}

TEST(ActivityEventPlainForm, ReadsWhatTheStoreWritesAsTheStrictDecoderDoes) {
  std::mt19937 rng(20261217);
  int plain = 0;
  for (int round = 0; round < 3000; ++round) {
    // The order of the draws decides the event, so adding a draw to randomEvent changes what this
    // seed produces.
    const ActivityEvent event = randomEvent(rng);
    const std::string text = written(event);
    SCOPED_TRACE(text);
    auto strict = read(text);
    // The strict decoder has to take whatever the store writes, so a failure here is not the plain
    // reader's.
    ASSERT_TRUE(strict) << strict.error().description();
    auto quick = readPlain(text);
    // Text with an escape or a character beyond ASCII goes to the strict decoder.
    ASSERT_EQ(quick.has_value(), isPlainText(text));
    if (!quick) continue;
    ++plain;
    EXPECT_EQ(*quick, *strict);
    EXPECT_EQ(written(*quick), text);  // exactly, as equality forgives an app's letter case
  }
  // Guards against a loop that passes because nearly all texts were skipped; of 3000 rounds more
  // than 2000 must have been compared.
  EXPECT_GT(plain, 2000);
}

// Texts one step off the store's form, as an older or other writer, a damaged file or a hand could
// leave them: whatever the plain reader takes, the strict decoder reads the same; everything else it
// declines and leaves to the strict decoder.
TEST(ActivityEventPlainForm, NeverReadsATextOtherwiseThanTheStrictDecoder) {
  std::mt19937 rng(20261218);
  auto uniform = [&](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  // Many of these can leave well-formed JSON with another meaning: "e1" after 100 makes it 1000,
  // ",\"at\":2" repeats a key, and "0" may give a number a leading zero. Those are the texts on
  // which two readers could disagree.
  static const char* inserts[] = {" ",  "null", "\"x\":1,", ",\"x\":1",  "0",         "-",      ".5",
                                  "e1", "E-1",  "\\u0041",  "\"",        "{",         "}",      ":",
                                  ",",  "true", "1",        "\"at\":2,", ",\"at\":2", "\"_0\":"};
  int declined = 0, taken = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string text = written(randomEvent(rng));
    // Starts from a text in plain form, so that a decline comes from the changes made below and
    // not from the event.
    if (!isPlainText(text)) continue;
    for (int steps = static_cast<int>(uniform(1, 2)); steps > 0; --steps) {
      // The text cannot run empty, which would make size() - 1 wrap: two steps remove six
      // characters at most, and even the shortest event is far longer.
      const std::size_t at = uniform(0, text.size() - 1);
      switch (uniform(0, 3)) {
        case 0: text.erase(at, uniform(1, 3)); break;
        case 1: text.insert(at, inserts[uniform(0, std::size(inserts) - 1)]); break;
        // The literal has 21 characters, at 0 to 20; index 21 is its terminating null, so a zero
        // byte is among the replacements.
        case 2: text[at] = "0123456789.-e\"{}:,ab "[uniform(0, 21)]; break;
        default:
          // The last character has no neighbour to swap with, so the text then stays as it is for
          // this step.
          if (at + 1 < text.size()) std::swap(text[at], text[at + 1]);
          break;
      }
    }
    SCOPED_TRACE(text);
    auto quick = readPlain(text);
    if (!quick) {
      ++declined;
      continue;
    }
    ++taken;
    auto strict = read(text);
    // A text the plain reader took but the strict one refuses is a failure in itself, before any
    // values are compared.
    ASSERT_TRUE(strict) << strict.error().description();
    // Compares the written texts, not the events, because event equality would overlook a changed
    // letter case in an app id.
    EXPECT_EQ(written(*quick), written(*strict));
  }
  // Both sides were met often: many changes leave a text the plain reader still takes (a digit
  // changed, say), most do not.
  EXPECT_GT(taken, 300);
  EXPECT_GT(declined, 3000);
}

TEST(ActivityEventPlainForm, TakesOnlyTheStoreFormAndLeavesTheRestToTheStrictDecoder) {
  const std::string id = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
  // The members stand in ascending order at both levels, completed to startedAt and length before
  // style, without spaces. This is the form the plain reader takes, and the texts below depart
  // from it.
  const std::string breath = R"({"breath":{"_0":{"completed":true,"entry":"pause","id":")" + id +
                             R"(","secondsBreathed":180,"session":{"length":3,"style":"calm"},"startedAt":1.5}}})";
  // Shows that the plain reader accepts its own form, without which the refusals below would prove
  // little; it also guards the dereference on the next line.
  ASSERT_TRUE(readPlain(breath));
  EXPECT_EQ(readPlain(breath)->date(), Date(1.5));
  // Each text must be declined, whether the strict decoder would read it or not. Among the
  // refusals are 10.0 in place of the whole number 10, 1e999, which no double can hold, and a
  // second object after the end of the first.
  for (const std::string& other : {
           // Unknown keys, a null optional, members out of order, spacing: the strict decoder reads them.
           std::string(R"({"reachedFor":{"at":789264000,"via":"menu"}})"),
           std::string(R"({"reachedFor":{"at":789264000,"target":null}})"),
           std::string(R"({"stayedOff":{"source":"picker","at":1}})"),
           std::string(R"({"stayedOff": {"at":1,"source":"picker"}})"),
           std::string(R"({"stayedOff":{"at":1,"source":"picker"},"version":2})"),
           std::string(R"({"endedEarly":{"at":1,"name":"Caf\u00e9"}})"),
           // Refusals stay the strict decoder's, with its messages.
           std::string(R"({"stayedOff":{"at":1,"source":"pause"}})"),
           std::string(R"({"unlock":{"_0":{"id":")" + id + R"(","start":1,"target":{"app":{"_0":"a"}},"window":7}}})"),
           std::string(R"({"unlock":{"_0":{"id":")" + id +
                       R"(","start":1,"target":{"app":{"_0":"a"}},"window":10.0}}})"),
           std::string(R"({"ultraHardBypassed":{"at":1e999}})"),
           std::string(R"({"ultraHardBypassed":{"at":1}}{})"),
       })
    EXPECT_FALSE(readPlain(other)) << other;
}

}  // namespace VOSSA_FILE
}  // namespace
