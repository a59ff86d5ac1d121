/*
 * Drives a LiveSessionAudio against an offline engine and a hand-stepped executor, so that fades,
 * positions and completions come out the same on each run. A fixture writes empty tracks to a
 * temporary folder and tells the engine what they hold; a test then prepares, calls the session's
 * controls, moves time on and reads the engine's nodes. Two delays shape most of the numbers: the
 * voice begins 0.05 s after a start, resume or restart, and a fade takes thirty steps of 0.1 s.
 * Engine events are posted to the executor and take effect when it runs, which lets a test slip a
 * call in between.
 */
#include <VossaBreathing/LiveSessionAudio.h>

#include <VossaBreathing/AudioRoute.h>

#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/OfflineAudioEngine.h>

#include <gtest/gtest.h>
#include <support/TempFolder.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using namespace vossa;
using namespace vossa::breathing;
using platform::OfflineAudioEngine;
using platform::PlayerNode;

namespace {
namespace VOSSA_FILE {

// Must agree with the "calm-3-" prefix of the track names used below, since prepare finds the
// tracks by this key.
constexpr domain::SessionKey liveKey{domain::BreathStyle::calm, domain::BreathLength::three};
constexpr double voiceRate = 48000;
// Compared exactly once a fade has ended. The step checks write the same level as 0.794, so a
// change of the volume means changing those numbers too.
constexpr float fullLevel = LiveSessionAudio::ambienceVolume;

// The default output, switched by the test.
class SwitchableRoute : public AudioRouteReader {
 public:
  // Atomic, so that a read on another thread stays well defined while the test switches it.
  std::atomic<bool> headphones = false;
  std::optional<OutputDevice> defaultOutputDevice() const override {
    // The two devices differ in both fields, and the route test expects a move from this one to
    // the speaker to be reported as a lost route.
    if (headphones) return OutputDevice{"bluetooth", OutputPortKind::unknown};
    return OutputDevice{"pci", OutputPortKind::speaker};
  }
};

// A bundle in a temporary folder whose track files are empty stand-ins; what they hold (frame
// counts, sample rates, a broken file) is told to the offline engine.
class TrackBundle {
 public:
  TrackBundle() { std::filesystem::create_directories(sessions()); }

  const std::string& root() const { return root_; }
  std::string sessions() const { return joinPath(root_, "Sessions"); }
  std::string path(const std::string& name) const { return joinPath(sessions(), name); }
  // Puts the file in the bundle and tells the engine what it holds.
  std::string add(OfflineAudioEngine& engine, const std::string& name, double seconds, double sampleRate = voiceRate) {
    touch(name);
    // The engine counts in frames: 8 s at 48000 makes 384000. The cast drops a fraction of a
    // frame.
    engine.addFile(path(name), static_cast<std::int64_t>(seconds * sampleRate), sampleRate);
    return path(name);
  }
  // Creates the file on disk without telling the engine, so that a test can then register it as
  // broken or oversized.
  void touch(const std::string& name) const { writeFileAtomically(path(name), ""); }

 private:
  // Declared before root_, whose initialiser reads its path. Members are initialised in this
  // order, so swapping them would ask a folder that isn't built yet. The folder also has to live
  // as long as the bundle.
  vossa::testsupport::TempFolder folder_{{.prefix = "live-audio"}};
  std::string root_ = folder_.path();
};

struct LiveAudioFixture {
  LiveAudioFixture() {
    audio = std::make_unique<LiveSessionAudio>(executor, engine, SessionResources(bundle.root(), std::nullopt), route);
    audio->onFinished = [this] { ++finished; };
    audio->onInterruption = [this](const AudioInterruption& i) { interruptions.push_back(i); };
  }
  // The callbacks write to finished and interruptions, which are declared after audio and so would
  // be destroyed before it. Resetting audio here lets it shut down while they still exist.
  ~LiveAudioFixture() { audio.reset(); }

  // The usual session: 60 s of voice, tones a little shorter, and rain.
  void addUsualTracks(double voiceSeconds = 60) {
    // With the default 60 s the voice has 2,880,000 frames at 48000 and the tones 59 s at 44100,
    // so the two tracks differ in both length and rate.
    bundle.add(*engine, "calm-3-lower.m4a", voiceSeconds);
    bundle.add(*engine, "calm-3-tones.m4a", voiceSeconds - 1, 44100);
    bundle.add(*engine, "ambience-rain.caf", 8);
  }
  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper and not the
  // test that called it.
  void prepareUsual(double voiceSeconds = 60) {
    addUsualTracks(voiceSeconds);
    ASSERT_TRUE(audio->prepare(liveKey, SessionVariant::standard, domain::Voice::lower, domain::Ambience::rain));
  }

  // Moves both virtual clocks on, then delivers what the engine's thread posted. The executor
  // goes a hair further, so a timer due at a sum of tenths is not missed by a rounding.
  void advance(double seconds) {
    // The engine takes a step and the executor an absolute time, hence the running sum. A test
    // that calls engine->advance directly moves the audio alone: no timer fires and nothing posted
    // is delivered.
    engine->advance(seconds);
    elapsedTime += seconds;
    executor.advanceTo(elapsedTime + 1e-6);
    deliver();
  }
  // Drains before running: a post that arrived after the executor had gone idle would wait for the
  // next call. Used alone, it delivers events without moving time.
  void deliver() {
    engine->drain();
    executor.runUntilIdle();
  }
  float ambience() const { return engine->volume(PlayerNode::ambience); }

  ManualExecutor executor;
  std::shared_ptr<SwitchableRoute> route = std::make_shared<SwitchableRoute>();
  std::shared_ptr<OfflineAudioEngine> engine = std::make_shared<OfflineAudioEngine>();
  TrackBundle bundle;
  std::unique_ptr<LiveSessionAudio> audio;
  double elapsedTime = 0;  // seconds the test advanced
  int finished = 0;
  std::vector<AudioInterruption> interruptions;
};

// Built from ENOENT because the wording of the message depends on the platform.
const std::string missingFileText = std::error_code(ENOENT, std::generic_category()).message();


TEST(LiveSessionAudioTests, StartPlaysVoiceAndTonesTogetherAndFadesTheAmbienceIn) {
  LiveAudioFixture f;
  f.prepareUsual();
  // Read before start and with no advance in between, so the start time can be compared exactly:
  // this instant plus the 0.05 s lead.
  const platform::HostTime startedAt = f.engine->hostTime();
  f.audio->start();

  const auto voice = f.engine->node(PlayerNode::voice);
  const auto tones = f.engine->node(PlayerNode::tones);
  ASSERT_TRUE(voice.playing && tones.playing);
  EXPECT_EQ(voice.startTime, startedAt + platform::hostTicks(0.05));
  EXPECT_EQ(tones.startTime, voice.startTime);
  EXPECT_TRUE(f.engine->node(PlayerNode::ambience).looping);
  EXPECT_EQ(f.ambience(), 0.0f);

  // Each step adds 0.794 / 30, about 0.0265, so the level is about 0.265 after step 10.
  for (int step = 1; step <= 30; ++step) {
    f.advance(0.1);
    EXPECT_NEAR(f.ambience(), 0.794 * step / 30, 1e-6) << "step " << step;
  }
  EXPECT_EQ(f.ambience(), fullLevel) << "the last step lands exactly on the level";
  EXPECT_TRUE(f.executor.armedTimers().empty()) << "the fade is over";
  EXPECT_NEAR(f.audio->elapsed(), 3.0 - 0.05, 1e-3) << "the voice began 0.05 s after start";
}

// Three blocks, each with its own fixture: a resume within the pause's fade, a stop left to finish
// and then started again, and a start within the stop's fade.
TEST(LiveSessionAudioTests, PauseAndStopFadeOutAndAStartOrResumeInTheFadeKeepsTheAmbience) {
  {
    LiveAudioFixture f;
    f.prepareUsual();
    f.audio->start();
    f.advance(3.0);
    ASSERT_EQ(f.ambience(), fullLevel);
    f.audio->pause();
    f.advance(1.05);  // ten of the thirty fade steps
    // Ten of thirty steps down leave 0.794 * 20 / 30 = 0.5293. The resume then spreads the
    // remaining 0.2647 over thirty new steps, about 0.0088 each.
    EXPECT_NEAR(f.ambience(), 0.5293, 1e-4);
    f.audio->resume();
    f.advance(0.1);
    EXPECT_NEAR(f.ambience(), 0.5293 + (0.794 - 0.5293) / 30, 1e-4) << "fades back from where it was";
    f.advance(2.95);  // past the thirtieth step
    EXPECT_EQ(f.ambience(), fullLevel);
    f.advance(5);
    EXPECT_TRUE(f.engine->node(PlayerNode::ambience).playing) << "the cancelled fade-out never paused the node";
  }
  {
    LiveAudioFixture f;
    f.prepareUsual();
    f.audio->start();
    f.advance(3.0);
    f.audio->stop();
    EXPECT_FALSE(f.engine->node(PlayerNode::voice).playing);
    // The fade-out needs 3 s. At 2.95 s its last step is still due, and at 3.05 s it has silenced
    // the loop and stopped both node and engine.
    f.advance(2.95);
    EXPECT_TRUE(f.engine->isRunning()) << "the engine runs while the ambience fades out";
    f.advance(0.1);
    EXPECT_EQ(f.ambience(), 0.0f);
    EXPECT_FALSE(f.engine->node(PlayerNode::ambience).playing);
    EXPECT_FALSE(f.engine->isRunning());

    // Started again after the stop: the loop comes back although the stopped node dropped it.
    f.audio->start();
    f.advance(3.05);
    EXPECT_TRUE(f.engine->node(PlayerNode::ambience).looping);
    EXPECT_TRUE(f.engine->node(PlayerNode::ambience).playing);
    EXPECT_EQ(f.ambience(), fullLevel);
  }
  {
    LiveAudioFixture f;
    f.prepareUsual();
    f.audio->start();
    f.advance(3.0);
    f.audio->stop();
    f.advance(1.0);
    f.audio->start();
    // Runs well past the 2 s that the stop's fade had left. Had the start not cancelled it, its
    // last step would have stopped the engine in the middle of the new session.
    f.advance(5.0);
    EXPECT_TRUE(f.engine->isRunning());
    EXPECT_TRUE(f.engine->node(PlayerNode::ambience).playing);
    EXPECT_EQ(f.ambience(), fullLevel);
    EXPECT_NEAR(f.audio->elapsed(), 5.0 - 0.05, 1e-3) << "a start counts from zero";
  }
}

// A played-out segment reports back through the executor, so its report can arrive after the
// schedule has changed. These blocks check that such a late report is ignored and that onFinished
// runs once for a session.
TEST(LiveSessionAudioTests, OnlyTheCurrentScheduleEndsTheSession) {
  {
    // The voice ends on its own: once, at its length.
    LiveAudioFixture f;
    f.prepareUsual(10);
    f.audio->start();
    // The voice ends at 10.05 s, the lead plus its length. At 10.1 s the clock alone would give a
    // position of 10.05, yet elapsed stays at the length, 10.0.
    f.advance(10.1);
    EXPECT_TRUE(f.audio->hasEnded());
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.audio->elapsed(), 10.0);
    f.advance(5);
    EXPECT_EQ(f.finished, 1);
    const auto before = f.engine->node(PlayerNode::voice);
    f.audio->resume();
    EXPECT_EQ(f.engine->node(PlayerNode::voice).startTime, before.startTime) << "resume after the end does nothing";
    EXPECT_EQ(f.engine->node(PlayerNode::voice).queued, 0u);
  }
  {
    // The segment played out, but the pause came before its completion reached the main thread.
    LiveAudioFixture f;
    f.prepareUsual(10);
    f.audio->start();
    // Moves only the engine, so the completion is posted but not yet run when pause is called.
    // With the fixture's advance it would be delivered first and the session would end before the
    // pause.
    f.engine->advance(10.1);
    f.audio->pause();
    f.deliver();
    EXPECT_FALSE(f.audio->hasEnded());
    EXPECT_EQ(f.finished, 0);
    EXPECT_EQ(f.audio->elapsed(), 10.0) << "the position reached the end before the pause";

    // Resuming at the end finishes at once and plays nothing.
    f.audio->resume();
    // Checked before deliver, so the end must come from within resume itself. The deliver below
    // shows that no second report follows.
    EXPECT_TRUE(f.audio->hasEnded());
    EXPECT_EQ(f.finished, 1);
    EXPECT_FALSE(f.engine->node(PlayerNode::voice).playing) << "the voice node was stopped, not played again";
    EXPECT_EQ(f.engine->node(PlayerNode::voice).queued, 0u);
    f.deliver();
    EXPECT_EQ(f.finished, 1);
  }
  {
    // A completion of a segment cut short by a pause (the node stopped on resume) ends nothing.
    LiveAudioFixture f;
    f.prepareUsual(10);
    f.audio->start();
    f.advance(4);
    f.audio->pause();
    f.audio->resume();
    // The pause came at 3.95 s, so the rest of the voice needs 6.05 s and a new lead of 0.05 s.
    // One second after the resume is too early for the end, seven seconds is past it.
    f.advance(1);
    EXPECT_FALSE(f.audio->hasEnded());
    f.advance(6);
    EXPECT_TRUE(f.audio->hasEnded());
    EXPECT_EQ(f.finished, 1);
  }
}

TEST(LiveSessionAudioTests, ElapsedFollowsTheVoiceNeverGoesBackAndStandsStillWhilePaused) {
  LiveAudioFixture f;
  f.prepareUsual();
  EXPECT_EQ(f.audio->elapsed(), 0.0);
  f.audio->start();
  // Still inside the 0.05 s lead. The next step brings the total to 4.05 s, which puts the voice
  // at 4.0.
  f.advance(0.03);
  EXPECT_EQ(f.audio->elapsed(), 0.0) << "nothing before the voice starts";
  f.advance(4.02);
  const double atPause = f.audio->elapsed();
  EXPECT_NEAR(atPause, 4.0, 1e-3);

  f.audio->pause();
  f.advance(2);
  EXPECT_EQ(f.audio->elapsed(), atPause);
  EXPECT_EQ(f.audio->elapsed(), atPause);

  f.audio->resume();
  f.advance(0.03);
  // The resumed voice has its own lead, in which elapsed holds the paused position. After 1.05 s
  // in all it has moved on by 1.0.
  EXPECT_EQ(f.audio->elapsed(), atPause) << "never below the furthest position in the start lead";
  f.advance(1.02);
  EXPECT_NEAR(f.audio->elapsed(), atPause + 1.0, 1e-3);

  f.audio->setVoiceOn(false);
  EXPECT_FALSE(f.audio->isVoiceOn());
  EXPECT_EQ(f.engine->volume(PlayerNode::voice), 0.0f);
  f.advance(2);
  EXPECT_NEAR(f.audio->elapsed(), atPause + 3.0, 1e-3) << "a muted voice keeps the time";
  f.audio->setVoiceOn(true);
  EXPECT_EQ(f.engine->volume(PlayerNode::voice), 1.0f);

  f.audio->stop();
  // Stop keeps the last position for reading; it is the next start that counts from zero again.
  const double atStop = f.audio->elapsed();
  f.advance(3);
  EXPECT_EQ(f.audio->elapsed(), atStop);
}

// The route counts as lost in one case of the four: started on headphones, now on a speaker. The
// others restart the engine and go on from the same position.
TEST(LiveSessionAudioTests, RouteChangesRestartOrReportRouteLost) {
  struct Case {
    const char* what;
    bool startedOnHeadphones;
    bool headphonesAfter;
    bool lost;
  } cases[] = {
      {"headphones gone", true, false, true},
      {"headphones still there", true, true, false},
      {"speakers, headphones plugged in", false, true, false},
      {"speakers, still speakers", false, false, false},
  };
  for (const auto& c : cases) {
    LiveAudioFixture f;
    f.prepareUsual();
    // Switched after prepare and before start, so the session has to learn about the headphones no
    // earlier than start.
    f.route->headphones = c.startedOnHeadphones;
    f.audio->start();
    // Puts the voice at 5.0 and is past the 3 s fade-in, so the level is already full and a
    // restart that faded again would show.
    f.advance(5.05);
    f.route->headphones = c.headphonesAfter;
    // No time passes between the change and its delivery, so the position read next is the one at
    // the change.
    f.engine->raiseConfigurationChange();
    f.deliver();
    const double atChange = f.audio->elapsed();
    EXPECT_NEAR(atChange, 5.0, 1e-3) << c.what;
    if (c.lost) {
      ASSERT_EQ(f.interruptions.size(), 1u) << c.what;
      EXPECT_EQ(f.interruptions[0], AudioInterruption::routeLost()) << c.what;
      EXPECT_FALSE(f.audio->isRunning()) << c.what;
      EXPECT_FALSE(f.engine->isRunning()) << c.what;
      f.advance(3);
      EXPECT_EQ(f.audio->elapsed(), atChange) << c.what;
      EXPECT_FALSE(f.engine->node(PlayerNode::voice).playing) << c.what;
    } else {
      EXPECT_TRUE(f.interruptions.empty()) << c.what;
      EXPECT_TRUE(f.engine->isRunning()) << c.what;
      EXPECT_TRUE(f.engine->node(PlayerNode::voice).playing) << c.what;
      EXPECT_TRUE(f.engine->node(PlayerNode::ambience).looping) << c.what;
      EXPECT_TRUE(f.engine->node(PlayerNode::ambience).playing) << c.what;
      EXPECT_EQ(f.ambience(), fullLevel) << c.what << ": no fade";
      // The restart has its own 0.05 s lead, so 2.05 s of clock moves the position by 2.0.
      f.advance(2.05);
      EXPECT_NEAR(f.audio->elapsed(), atChange + 2.0, 1e-3) << c.what << ": goes on from where it was";
    }
  }
}

TEST(LiveSessionAudioTests, FindsTheVoiceByVariantAndFailsWithoutIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, double>> voices;  // file, seconds
    SessionVariant variant;
    std::optional<double> length;  // nothing: prepare fails with "no such file"
  } cases[] = {
      {"pause variant with its own track", {{"calm-3-pause-lower.m4a", 70}, {"calm-3-lower.m4a", 60}},
       SessionVariant::pause, 70},
      {"pause variant falls back to the plain track", {{"calm-3-lower.m4a", 60}}, SessionVariant::pause, 60},
      {"standard ignores the pause track", {{"calm-3-pause-lower.m4a", 70}, {"calm-3-lower.m4a", 60}},
       SessionVariant::standard, 60},
      {"standard tries nothing else", {{"calm-3-pause-lower.m4a", 70}, {"calm-3-higher.m4a", 50}},
       SessionVariant::standard, std::nullopt},
      {"no track at all", {}, SessionVariant::pause, std::nullopt},
  };
  for (const auto& c : cases) {
    LiveAudioFixture f;
    for (const auto& [name, seconds] : c.voices) f.bundle.add(*f.engine, name, seconds);
    f.bundle.add(*f.engine, "ambience-rain.caf", 8);
    // Rain is asked for and present in each case, so finding ambience none after a failure shows
    // that prepare applied nothing before it looked for the voice.
    const auto prepared = f.audio->prepare(liveKey, c.variant, domain::Voice::lower, domain::Ambience::rain);
    if (c.length) {
      // The message after the assertion is evaluated only when it fails, so error() isn't called
      // on a successful result.
      ASSERT_TRUE(prepared) << c.what << ": " << prepared.error();
      EXPECT_EQ(f.audio->length(), *c.length) << c.what;
      EXPECT_EQ(f.audio->ambience(), domain::Ambience::rain) << c.what;
    } else {
      ASSERT_FALSE(prepared) << c.what;
      EXPECT_EQ(prepared.error(), missingFileText) << c.what;
      EXPECT_EQ(f.audio->length(), 0.0) << c.what;
      EXPECT_EQ(f.audio->ambience(), domain::Ambience::none) << c.what << ": nothing changes";
      EXPECT_FALSE(f.engine->node(PlayerNode::ambience).looping) << c.what;
    }
  }

  LiveAudioFixture f;
  f.bundle.touch("calm-3-lower.m4a");
  f.engine->addBrokenFile(f.bundle.path("calm-3-lower.m4a"), "Invalid data found when processing input");
  const auto prepared = f.audio->prepare(liveKey, SessionVariant::standard, domain::Voice::lower, domain::Ambience::none);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error(), "Invalid data found when processing input") << "an unreadable voice fails with its own error";
}

TEST(LiveSessionAudioTests, MissingOrBrokenTonesAndAmbiencePlayWithoutThem) {
  enum class TrackShape { missing, broken, tooLong };
  struct Case {
    const char* what;
    // An empty optional means a good track; a value names what is wrong with it.
    std::optional<TrackShape> tones, ambience;
  } cases[] = {
      {"no tones", TrackShape::missing, std::nullopt},
      {"broken tones", TrackShape::broken, std::nullopt},
      {"no ambience file", std::nullopt, TrackShape::missing},
      {"broken ambience", std::nullopt, TrackShape::broken},
      {"ambience over 32 bits of frames", std::nullopt, TrackShape::tooLong},
  };
  for (const auto& c : cases) {
    LiveAudioFixture f;
    f.bundle.add(*f.engine, "calm-3-lower.m4a", 60);
    auto place = [&f](const std::string& name, std::optional<TrackShape> shape) {
      // add returns a path, and the cast to void drops it so that the lambda's return statements
      // agree on one type.
      if (!shape) return void(f.bundle.add(*f.engine, name, 8));
      if (*shape == TrackShape::missing) return;
      f.bundle.touch(name);
      if (*shape == TrackShape::broken) f.engine->addBrokenFile(f.bundle.path(name), "Invalid data");
      // 2^32 frames is one more than an unsigned 32-bit count can hold. The shift is done on a
      // 64-bit value because an int would overflow.
      if (*shape == TrackShape::tooLong) f.engine->addFile(f.bundle.path(name), std::int64_t{1} << 32, voiceRate);
    };
    place("calm-3-tones.m4a", c.tones);
    place("ambience-rain.caf", c.ambience);
    ASSERT_TRUE(f.audio->prepare(liveKey, SessionVariant::standard, domain::Voice::lower, domain::Ambience::rain))
        << c.what;
    f.audio->start();
    f.advance(3.05);
    EXPECT_NEAR(f.audio->elapsed(), 3.0, 1e-3) << c.what;
    // Good tones last 8 s here, so at 3.05 s they are still playing, and a stopped node means they
    // were left out.
    EXPECT_EQ(f.engine->node(PlayerNode::tones).playing, !c.tones) << c.what;
    EXPECT_EQ(f.engine->node(PlayerNode::ambience).looping, !c.ambience) << c.what;
  }
}

TEST(LiveSessionAudioTests, ChangingTheAmbienceWhilePlaying) {
  LiveAudioFixture f;
  f.prepareUsual();
  f.bundle.add(*f.engine, "ambience-ocean.caf", 12);
  f.audio->start();
  f.advance(3.0);

  f.audio->setAmbience(domain::Ambience::ocean);
  // Rain was at full level; the change drops to zero at once and takes the usual 3 s to bring the
  // ocean up.
  EXPECT_EQ(f.ambience(), 0.0f) << "a new loop fades in";
  f.advance(3.0);
  EXPECT_EQ(f.ambience(), fullLevel);
  EXPECT_TRUE(f.engine->node(PlayerNode::ambience).playing);

  f.audio->setAmbience(domain::Ambience::none);
  EXPECT_EQ(f.audio->ambience(), domain::Ambience::none);
  EXPECT_FALSE(f.engine->node(PlayerNode::ambience).playing) << "stopped at once, without a fade";
  EXPECT_FALSE(f.engine->node(PlayerNode::ambience).looping);
  EXPECT_TRUE(f.engine->node(PlayerNode::voice).playing);
}

TEST(LiveSessionAudioTests, AnEngineThatFailsToStartLogsEachAttemptAndKeepsTimeStill) {
  // Declared before the fixture, so it is destroyed after it and still captures while the audio
  // shuts down.
  LogCapture capture;
  LiveAudioFixture f;
  f.prepareUsual();
  f.engine->failStarts("The device is busy");
  f.audio->start();
  f.advance(5);
  EXPECT_EQ(f.audio->elapsed(), 0.0);
  f.audio->pause();
  f.audio->resume();
  f.advance(5);
  EXPECT_EQ(f.audio->elapsed(), 0.0);
  // The output is a speaker before and after, so this asks for a restart and not for a lost route,
  // which gives the third failed attempt.
  f.engine->raiseConfigurationChange();
  f.deliver();

  std::vector<LogRecord> lines;
  // Keeps the count independent of what other categories log.
  for (const auto& record : capture.records())
    if (record.category == "Audio") lines.push_back(record);
  ASSERT_EQ(lines.size(), 3u) << "start, resume, restart";
  for (const auto& line : lines) {
    EXPECT_EQ(line.level, LogLevel::error);
    EXPECT_EQ(line.message, "Audio didn't start: The device is busy");
  }
  EXPECT_FALSE(f.audio->hasEnded());
  EXPECT_EQ(f.finished, 0);
}

TEST(LiveSessionAudioTests, DestroyedObjectStopsTheEngineAndDropsLateCalls) {
  LiveAudioFixture f;
  f.prepareUsual(10);
  f.audio->start();
  f.advance(1);  // mid-fade
  // Moves the engine past the 10 s voice without running the executor, so the completion is still
  // undelivered when the audio is destroyed.
  f.engine->advance(10);  // the voice plays out; its completion is on its way
  f.audio.reset();
  EXPECT_FALSE(f.engine->isRunning());
  f.engine->raiseConfigurationChange();
  f.engine->drain();
  // A count above zero proves that calls really ran after the destruction; without it the zero
  // below could mean that nothing had been posted.
  EXPECT_GT(f.executor.waitAndRun(10), 0) << "the engine's thread posted";
  f.advance(5);
  EXPECT_EQ(f.finished, 0);
  EXPECT_TRUE(f.interruptions.empty());
  EXPECT_TRUE(f.executor.armedTimers().empty()) << "the fade was cancelled";
}

}  // namespace VOSSA_FILE
}  // namespace
