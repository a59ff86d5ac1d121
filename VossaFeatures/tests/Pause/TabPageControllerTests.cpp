/*
 * Drives the controller behind the pause page in a browser tab, from the page's reports to the
 * files the page loads. Events mostly enter through the handlers that the controller installs in
 * an Owner, and the tests then read the breaths, unlock grants and stay-offs left in the model. A
 * finished breath is held under its reach's id, and later moods and requests to open depend on it,
 * so the order of events matters. Page resources and WAV encoding are static functions and are
 * tested without a controller, partly against the bundled files themselves.
 */
#include <VossaFeatures/Pause/TabPageController.h>

#include "../support/TabPageModel.h"

#include <VossaBreathing/AudioDecoder.h>
#include <DomainModel/ActivityEvent.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::TabPageEvent;
using domain::ActivityEvent;
using domain::BreathLength;
using domain::Mood;
using domain::StayedOffSource;
using featuretest::TabPageModel;
using Fields = std::map<std::string, std::string>;

// The service side of the controller: where it installs its handlers.
class Owner final : public blocking::BrowserWatcherOwner {
 public:
  // The tests drive only the page handlers, which work here without a policy.
  blocking::BlockingPolicy* policy() const override { return nullptr; }
};

// These makers keep the tables below short and give each event the one type the handler takes.
TabPageEvent finished(bool completed, double seconds, std::int64_t minutes) {
  return TabPageEvent::Finished{completed, seconds, minutes};
}
TabPageEvent mood(std::string text) { return TabPageEvent::Mood{std::move(text)}; }
TabPageEvent open(std::int64_t minutes) { return TabPageEvent::Open{minutes}; }
TabPageEvent stayOff(bool fromCheckIn) { return TabPageEvent::StayOff{fromCheckIn}; }

// What the events left in the model, in a form a table can hold.
struct Breath {
  BreathLength length;
  bool completed;
  double seconds;
  double ago;  // how long before now it started
  std::optional<Mood> mood;
  // Doubles are compared exactly, which works because time is virtual. A NaN would never equal
  // anything, so the case with NaN seconds can only pass if the controller has replaced it.
  bool operator==(const Breath&) const = default;
};
struct Outcome {
  std::vector<Breath> breaths;
  // The unlock window's enum value is its number of minutes, so a cast gives 10 for ten minutes.
  std::vector<int> grantMinutes;
  std::vector<StayedOffSource> stayedOff;
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by the argument's type and prints both sides with it when a comparison
// fails; a missing mood prints as -1.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "breaths:";
  for (const Breath& b : o.breaths)
    out << " {" << static_cast<int>(b.length) << (b.completed ? " completed " : " ended ") << b.seconds << " s, "
        << b.ago << " s ago, mood " << (b.mood ? static_cast<int>(*b.mood) : -1) << "}";
  out << "; grants:";
  for (int m : o.grantMinutes) out << " " << m;
  out << "; stay-offs: " << o.stayedOff.size();
  return out;
}

Outcome outcome(const TabPageModel& page) {
  Outcome out;
  // Read once, after all the events, so every breath's age is measured from the same moment.
  const Date now = page.env.clocks->now();
  for (const ActivityEvent& e : *page.model->events) {
    if (const auto* b = e.as<ActivityEvent::Breath>()) {
      const domain::BreathRecord& r = b->record;
      // Style and entry are the same for each breath from the page, so they are checked here
      // instead of filling a column in every row.
      EXPECT_EQ(r.session.style, domain::BreathStyle::calm);
      EXPECT_EQ(r.entry, domain::BreathEntry::pause);
      out.breaths.push_back({r.session.length, r.completed, r.secondsBreathed, now - r.startedAt, r.mood});
    }
    if (const auto* s = e.as<ActivityEvent::StayedOff>()) out.stayedOff.push_back(s->source);
  }
  for (const domain::UnlockGrant& g : *page.model->grants) out.grantMinutes.push_back(static_cast<int>(g.window));
  return out;
}

// The page's word is not taken as it is. Seconds are held between 0 and the breath's length,
// unknown lengths, moods and windows are ignored, and an unlock needs a completed breath and is
// given once. A breath ended after 20 s followed by open(10) leaves the breath and no grant.
TEST(TabPageControllerTests, ThePagesEventsBecomeTheModelsOperationsOnlyAsThePageOfferedThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<TabPageEvent> events;
    Outcome expected;
  };
  // The page reports when a breath is over, so its start is worked back from the report: 60 s
  // breathed means a start 60 s ago. The 400 s case is cut to 60 first, and its start follows the
  // cut value.
  const Breath oneCompleted{BreathLength::one, true, 60, 60, std::nullopt};
  const Case cases[] = {
      {"an early end of five minutes", {finished(false, 75.5, 5)}, {{{BreathLength::five, false, 75.5, 75.5, {}}}}},
      {"seconds beyond the length", {finished(true, 400, 1)}, {{oneCompleted}}},
      {"seconds not a number", {finished(false, nan, 3)}, {{{BreathLength::three, false, 0, 0, {}}}}},
      {"negative seconds", {finished(false, -5, 3)}, {{{BreathLength::three, false, 0, 0, {}}}}},
      {"a length the page never offers", {finished(true, 60, 2)}, {}},
      {"begin", {TabPageEvent::Begin{3}}, {}},
      {"two moods", {finished(true, 60, 1), mood("calmer"), mood("restless")},
       {{{BreathLength::one, true, 60, 60, Mood::restless}}}},
      {"a mood of another spelling", {finished(true, 60, 1), mood("Calm")}, {{oneCompleted}}},
      {"a mood without a breath", {mood("calmer")}, {}},
      {"ten minutes after a completed breath", {finished(true, 60, 1), open(10)}, {{oneCompleted}, {10}}},
      {"ten minutes after a breath ended early",
       {finished(false, 20, 1), open(10)},
       {{{BreathLength::one, false, 20, 20, {}}}}},
      {"ten minutes without a breath", {open(10)}, {}},
      {"a length the check-in never offers", {finished(true, 60, 1), open(20)}, {{oneCompleted}}},
      {"a second open", {finished(true, 60, 1), open(5), open(5)}, {{oneCompleted}, {5}}},
      {"staying off from the check-in, then a mood",
       {finished(true, 60, 1), stayOff(true), mood("calmer")},
       {{oneCompleted}, {}, {StayedOffSource::checkIn}}},
      {"staying off from the picker", {stayOff(false)}, {{}, {}, {StayedOffSource::picker}}},
  };
  for (const Case& c : cases) {
    // A new model for each case, so a breath held in one cannot unlock anything in the next.
    TabPageModel page;
    page.block("Study", domain::Mode::gentle, {"news.example.com"});
    Owner owner;
    TabPageController controller(*page.model, owner);
    const blocking::Reach reach = TabPageModel::site("news.example.com");
    // Puts 30 s between the reach and its events. A start taken from the reach would then show as
    // 30 s ago and not as the expected 60.
    page.exec.advance(30);
    // Goes through the owner, so the case also fails if the controller never installed its
    // handler.
    for (const TabPageEvent& e : c.events) owner.onTabPageEvent(reach, e);
    EXPECT_EQ(outcome(page), c.expected) << c.what;
  }
}

TEST(TabPageControllerTests, AtMost64BreathsAreHeldAndTheOldestGoesFirst) {
  TabPageModel page;
  Owner owner;
  TabPageController controller(*page.model, owner);
  std::vector<blocking::Reach> reaches;
  // One more than the limit. The sites are equal, but each reach has an id of its own, and breaths
  // are held by id.
  for (int i = 0; i < 65; ++i) {
    reaches.push_back(TabPageModel::site("news.example.com"));
    controller.handle(reaches.back(), finished(true, 60, 1));
  }
  // The 65th breath pushed out the first; the second and the last are still held.
  EXPECT_EQ(controller.heldBreath(reaches[0].id), nullptr);
  ASSERT_NE(controller.heldBreath(reaches[1].id), nullptr);
  ASSERT_NE(controller.heldBreath(reaches[64].id), nullptr);

  // The breath for this id is no longer held, so the late mood has nowhere to go and must not land
  // on another breath.
  controller.handle(reaches[0], mood("calmer"));
  controller.handle(reaches[1], mood("same"));
  std::vector<std::optional<Mood>> moods;
  for (const ActivityEvent& e : *page.model->events)
    if (const auto* b = e.as<ActivityEvent::Breath>()) moods.push_back(b->record.mood);
  // The limit is on what the controller holds for later events. The model keeps all 65 breaths, in
  // the order they came.
  ASSERT_EQ(moods.size(), 65u);
  EXPECT_EQ(moods[0], std::nullopt);
  EXPECT_EQ(moods[1], Mood::same);
}

TEST(TabPageControllerTests, OnceGoneThePageIsEmptyAndEventsDoNothingButResourcesStillAnswer) {
  TabPageModel page;
  page.block("Study", domain::Mode::gentle, {"news.example.com"});
  Owner owner;
  // Held by pointer so that it can be destroyed while the owner lives on, as the last half of the
  // test needs.
  auto controller = std::make_unique<TabPageController>(*page.model, owner);
  const blocking::Reach reach = TabPageModel::site("news.example.com");
  EXPECT_NE(owner.tabPageHTML(reach, TabPageModel::links()).find("<title>"), std::string::npos);
  owner.onTabPageEvent(reach, finished(true, 60, 1));
  // Shows that the handler worked before, so the unchanged count at the end really comes from the
  // controller being gone.
  EXPECT_EQ(page.model->events->size(), 1u);

  // The owner still has the handlers installed from here on; they must notice that the controller
  // is gone and not touch it.
  controller.reset();
  EXPECT_EQ(owner.tabPageHTML(reach, TabPageModel::links()), "");
  owner.onTabPageEvent(reach, finished(true, 60, 1));
  owner.onTabPageEvent(reach, stayOff(false));
  EXPECT_EQ(page.model->events->size(), 1u);
  // Resources depend on no controller state, so a page already open in a tab can still load its
  // files.
  auto timeline = owner.tabPageResource("/timeline", {{"session", "calm-1"}});
  ASSERT_TRUE(timeline);
  EXPECT_EQ(timeline->status, 200);
}

TEST(TabPageControllerTests, SessionNamesAreAKeysFileStemWithAnOptionalPause) {
  using breathing::SessionVariant;
  // One "-pause" is taken off the end and the rest must be a key's exact file stem.
  // "calm-3-pause-pause" leaves "calm-3-pause", which is no stem, and "-pause" leaves nothing.
  // Case counts throughout, and 4 is not a breath length.
  const std::pair<std::string, std::optional<std::pair<domain::SessionKey, SessionVariant>>> cases[] = {
      {"calm-3", std::pair{domain::SessionKey{domain::BreathStyle::calm, BreathLength::three}, SessionVariant::standard}},
      {"calm-3-pause", std::pair{domain::SessionKey{domain::BreathStyle::calm, BreathLength::three}, SessionVariant::pause}},
      {"reset-5-pause", std::pair{domain::SessionKey{domain::BreathStyle::reset, BreathLength::five}, SessionVariant::pause}},
      {"calm-4", std::nullopt},
      {"calm-3-Pause", std::nullopt},
      {"calm-3-pause-pause", std::nullopt},
      {"Calm-3", std::nullopt},
      {"-pause", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(TabPageController::session(name), expected) << name;
}

// Opened as binary so that no platform changes line ends. A file that cannot be opened gives an
// empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads four bytes with the lowest first, starting from the highest: 2A 00 00 00 gives 42. The
// cast to unsigned char keeps bytes from 0x80 up from being extended with their sign. The caller
// makes sure that at + 3 is inside the string.
std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// The bundles beside the test program, as the application has them.
TEST(TabPageControllerTests, ResourcesAnswerTheBundlesFilesForKnownNamesOnly) {
  using Places = TabPageController::ResourcePlaces;
  const Places& places = Places::process();
  struct Case {
    // A std::string and not a C string, because one path ends in a NUL byte: its 24 visible
    // characters plus the NUL make the 25 passed to the constructor, and a C string would lose it
    // and match a real font.
    std::string path;
    Fields query;
    std::optional<std::string> type;  // none: no answer
  };
  const Case cases[] = {
      {"/timeline", {{"session", "ground-5-pause"}}, "application/json"},
      {"/timeline", {{"session", "calm-2"}}, std::nullopt},
      {"/timeline", {{"session", "calm-3-Pause"}}, std::nullopt},
      {"/timeline", {}, std::nullopt},
      {"/timelines", {{"session", "calm-3"}}, std::nullopt},
      {"/audio/tones", {{"session", "reset-3-pause"}}, "audio/mp4"},
      {"/audio/tones", {{"session", "reset-4"}}, std::nullopt},
      {"/audio/voice", {{"session", "calm-1-pause"}}, std::nullopt},
      {"/audio/voice", {{"session", "calm-1-pause"}, {"voice", "loud"}}, std::nullopt},
      {"/audio/voice", {{"session", "calm-1-pause"}, {"voice", "lower"}}, "audio/mp4"},
      {"/audio/voice", {{"voice", "lower"}}, std::nullopt},
      {"/audio/ambience", {{"name", "ocean"}}, "audio/wav"},
      {"/audio/ambience", {{"name", "none"}}, std::nullopt},
      {"/audio/ambience", {{"name", "Ocean"}}, std::nullopt},
      {"/audio/ambience", {}, std::nullopt},
      {"/audio/drums", {{"session", "calm-1"}}, std::nullopt},
      {"/fonts/Newsreader-Roman-opsz.woff2", {}, "font/woff2"},
      {"/fonts/Nunito-wght.woff2", {}, "font/woff2"},
      {"/fonts/Newsreader-Italic-20.woff2", {}, "font/woff2"},
      {"/fonts/MPLUSRounded1c-Light.ttf", {}, "font/ttf"},
      {"/fonts/MPLUSRounded1c-Bold.ttf", {}, "font/ttf"},
      {"/fonts/MPLUSRounded1c-Thin.ttf", {}, std::nullopt},
      {"/fonts/.hidden.woff2", {}, std::nullopt},
      {"/fonts/a\\b.woff2", {}, std::nullopt},
      {"/fonts/../Fonts/Nunito-wght.woff2", {}, std::nullopt},
      {std::string("/fonts/Nunito-wght.woff2\0", 25), {}, std::nullopt},
      {"/fonts/Nunito.otf", {}, std::nullopt},
      {"/fonts/", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto answer = TabPageController::resource(c.path, c.query, places);
    // Fatal, because the lines below read the answer and its expected type. Rows that expect no
    // answer are finished after this.
    ASSERT_EQ(answer.has_value(), c.type.has_value()) << c.path;
    if (!answer) continue;
    EXPECT_EQ(answer->status, 200) << c.path;
    EXPECT_EQ(answer->contentType, *c.type) << c.path;
    // A WAV header alone is 44 bytes, so a sound without samples would fail here.
    EXPECT_GT(answer->body.size(), 44u) << c.path;
  }

  const auto timeline = nlohmann::json::parse(TabPageController::resource("/timeline", {{"session", "ground-5-pause"}})->body);
  EXPECT_EQ(timeline["key"], nlohmann::json::parse(R"({"style":"ground","length":5})"));
  EXPECT_EQ(timeline["variant"], "pause");
  EXPECT_FALSE(timeline["markers"].empty());
  // The variant is named only for a pause session; a standard timeline leaves the field out
  // altogether.
  const auto plain = nlohmann::json::parse(TabPageController::resource("/timeline", {{"session", "ground-5"}})->body);
  EXPECT_FALSE(plain.contains("variant"));

  // Tones have no pause version of their own: both names lead to the same bytes. The voice does,
  // and its file is passed on unchanged.
  EXPECT_EQ(TabPageController::resource("/audio/tones", {{"session", "reset-3-pause"}})->body,
            TabPageController::resource("/audio/tones", {{"session", "reset-3"}})->body);
  const domain::SessionKey calm1{domain::BreathStyle::calm, BreathLength::one};
  EXPECT_EQ(TabPageController::resource("/audio/voice", {{"session", "calm-1-pause"}, {"voice", "higher"}})->body,
            bytesOf(*places.sessions.voiceURL(calm1, domain::Voice::higher, breathing::SessionVariant::pause)));

  // The WAV carries the loop's own rate and channels, and all of its frames.
  const std::string ocean = *places.sessions.ambienceURL(domain::Ambience::ocean);
  // Opens the source file separately, so the header is compared with the recording itself and not
  // with the code that wrote it.
  auto decoder = breathing::AudioDecoder::open(ocean);
  ASSERT_TRUE(decoder);
  const std::string wav = TabPageController::resource("/audio/ambience", {{"name", "ocean"}})->body;
  const auto channels = static_cast<std::uint32_t>((*decoder)->channels());
  // In this header the channels stand at byte 22, the sample rate at 24 and the size of the sample
  // data at 40, with the samples from byte 44 on.
  EXPECT_EQ(le16(wav, 22), channels);
  EXPECT_EQ(le32(wav, 24), static_cast<std::uint32_t>((*decoder)->sampleRate()));
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
  // Each frame has one sample of 2 bytes per channel, so a loop cut short in decoding would give a
  // smaller number than this.
  EXPECT_EQ(le32(wav, 40), static_cast<std::uint64_t>((*decoder)->frameCount()) * channels * 2);
}

TEST(TabPageControllerTests, TheWAVIsSixteenBitPCMWithItsHeaderOrNothingBeyondItsLimits) {
  const std::vector<float> frames{1.0f, -0.25f, 0.5f};
  // The header is written first, for a promised number of frames, and the samples are appended to
  // it. The caller has to append exactly that many.
  std::string wav = *TabPageController::wavHeader(3, 1, 22050);
  TabPageController::appendWAVSamples(frames, wav);
  ASSERT_EQ(wav.size(), 50u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of header plus 6 of samples, 42 of
  // the 50 in all.
  EXPECT_EQ(le32(wav, 4), 42u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(wav, 16), 16u);
  EXPECT_EQ(le16(wav, 20), 1u);
  EXPECT_EQ(le16(wav, 22), 1u);
  EXPECT_EQ(le32(wav, 24), 22050u);
  // Bytes per second: 22050 frames of one channel at 2 bytes.
  EXPECT_EQ(le32(wav, 28), 44100u);
  EXPECT_EQ(le16(wav, 32), 2u);
  EXPECT_EQ(le16(wav, 34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(wav, 40), 6u);
  // The samples are 32767, -8192 and 16384, or 7FFF, E000 and 4000 with the low byte first. The
  // length is given because the bytes contain NULs, which would end a C string early.
  EXPECT_EQ(wav.substr(44), std::string("\xFF\x7F\x00\xE0\x00\x40", 6));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Samples are held between -1 and 1 and scaled by 32767, so the lowest value is -32767 and never
  // -32768. Half of 32767 is 16383.5, which rounds away from zero on both sides. NaN becomes
  // silence.
  const std::pair<float, std::int16_t> samplesCases[] = {
      {1.0f, 32767}, {7.5f, 32767}, {-1.0f, -32767}, {-3.0f, -32767}, {0.5f, 16384},
      {-0.5f, -16384}, {0.0f, 0}, {nan, 0},
  };
  for (const auto& [x, expected] : samplesCases) EXPECT_EQ(TabPageController::wavSample(x), expected) << x;
  std::string fromNaN;
  TabPageController::appendWAVSamples(std::vector<float>{nan}, fromNaN);
  EXPECT_EQ(fromNaN, std::string(2, '\0'));

  // Stereo at a fractional rate: the fraction is dropped.
  const std::string stereo = *TabPageController::wavHeader(10, 2, 44100.9);
  EXPECT_EQ(le32(stereo, 24), 44100u);
  // The byte rate comes from the rate after its fraction is dropped, so the two fields agree:
  // 44100 frames of 2 channels at 2 bytes.
  EXPECT_EQ(le32(stereo, 28), 44100u * 4);
  EXPECT_EQ(le16(stereo, 32), 4u);
  EXPECT_EQ(le32(stereo, 40), 40u);

  // The limits: D + 36 must fit 32 bits, 1 to 65535 channels, a rate above 0.
  EXPECT_TRUE(TabPageController::wavHeader(2147483629, 1, 8000));
  // One frame decides it: 2147483629 * 2 + 36 is 4294967294 and fits, while 2147483630 * 2 + 36 is
  // 4294967296, one more than 32 bits can hold.
  EXPECT_FALSE(TabPageController::wavHeader(2147483630, 1, 8000));
  // Multiplying this count by 4 bytes per frame would wrap around even in 64 bits and could look
  // small, so the limit has to hold without relying on that product.
  EXPECT_FALSE(TabPageController::wavHeader(std::numeric_limits<std::uint64_t>::max(), 2, 8000));
  EXPECT_TRUE(TabPageController::wavHeader(1, 65535, 1));
  // The channel field has 16 bits, and 65536 would be written as 0.
  EXPECT_FALSE(TabPageController::wavHeader(1, 65536, 8000));
  EXPECT_FALSE(TabPageController::wavHeader(1, 0, 8000));
  EXPECT_FALSE(TabPageController::wavHeader(1, 1, 0));
  EXPECT_FALSE(TabPageController::wavHeader(1, 1, -44100));
  // NaN is neither above nor below 0, so only a check that demands a rate above 0 turns it away.
  EXPECT_FALSE(TabPageController::wavHeader(1, 1, std::numeric_limits<double>::quiet_NaN()));

  // A file that cannot be opened gives no value, not an empty WAV.
  EXPECT_FALSE(TabPageController::wavFile("/nonexistent/ambience-rain.caf"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
