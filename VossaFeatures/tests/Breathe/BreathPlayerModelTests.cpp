// The breath player: the session it builds from the settings, its driver and lifetime, the finish
// handling's order, and the cue line.
#include <VossaFeatures/Breathe/BreathPlayerModel.h>

#include <support/BreathKit.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathing::SessionVariant;
using breathtest::BreathKit;
using domain::Ambience;
using domain::BreathEntry;
using domain::BreathLength;
using domain::BreathStyle;
using domain::SessionKey;
using domain::Voice;

// The shortest way to name a breath where the test does not turn on style or length; the title
// test reads it back as "Calm · 1 min".
const SessionKey calmOne{BreathStyle::calm, BreathLength::one};

// One kit serves every entry, so the factory's list of script requests grows by each player made,
// and back() is the request of the player just made. The emptiness check has to stop the test
// first, because back() on an empty vector is undefined.
TEST(BreathPlayerModel, ThePauseAsksForThePauseScriptAndEveryOtherEntryForTheStandardOne) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  for (BreathEntry entry : domain::allCases<BreathEntry>()) {
    const SessionKey key{BreathStyle::reset, BreathLength::three};
    auto player = BreathPlayerModel::make(key, entry, model);
    ASSERT_FALSE(k.breathing->scripts.empty());
    EXPECT_EQ(k.breathing->scripts.back().first, key);
    EXPECT_EQ(k.breathing->scripts.back().second,
              entry == BreathEntry::pause ? SessionVariant::pause : SessionVariant::standard)
        << domain::rawValue(entry);
    EXPECT_EQ(player->session().entry(), entry);
    EXPECT_EQ(player->key(), key);
  }
}

TEST(BreathPlayerModel, TheSettingsDecideSoundVoiceAndCaptions) {
  // An audio port needs a voice or an ambience, and either alone is enough. With neither, captions
  // show although the setting is off, since the breath would otherwise give no guidance by sound
  // or text. With rain and no voice, captions follow the setting.
  const struct {
    const char* name;
    std::optional<Voice> voice;
    Ambience ambience;
    appcore::CaptionsSetting captions;
    bool audio;     // an audio port was asked for (and a now-playing centre with it)
    bool voiceOn;   // the port's voice, when there is one
    bool captionsOn;
  } cases[] = {
      {"silent", std::nullopt, Ambience::none, appcore::CaptionsSetting::off, false, false, true},
      {"rain, no voice", std::nullopt, Ambience::rain, appcore::CaptionsSetting::off, true, false, false},
      {"rain, no voice, captions always", std::nullopt, Ambience::rain, appcore::CaptionsSetting::always, true, false,
       true},
      {"voice", Voice::higher, Ambience::none, appcore::CaptionsSetting::off, true, true, false},
  };
  // A fresh kit for each case lets the ports be counted from zero, and the sound settings go in
  // before the model starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    k.sound(c.voice, c.ambience, c.captions);
    appcore::AppModel& model = k.start();
    auto player = BreathPlayerModel::make(calmOne, BreathEntry::breathe, model);
    const breathing::BreathSession& session = player->session();
    EXPECT_EQ(k.breathing->audios.size(), c.audio ? 1u : 0u);
    EXPECT_EQ(k.breathing->nowPlayings.size(), c.audio ? 1u : 0u);
    EXPECT_EQ(session.soundOn(), c.audio);
    EXPECT_EQ(session.captionsOn(), c.captionsOn);
    if (c.audio) {
      ASSERT_TRUE(k.breathing->audios[0]->prepared);
      // With no voice chosen the port is still prepared with the lower one; voiceOn being false is
      // what records that no voice was wanted.
      EXPECT_EQ(k.breathing->audios[0]->prepared->voice, c.voice.value_or(Voice::lower));
      EXPECT_EQ(k.breathing->audios[0]->prepared->ambience, c.ambience);
      EXPECT_EQ(k.breathing->audios[0]->voiceOn, c.voiceOn);
    }
  }
}

TEST(BreathPlayerModel, TheNowPlayingTitleNamesStyleAndMinutes) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  EXPECT_EQ(BreathPlayerModel::make({BreathStyle::ground, BreathLength::five}, BreathEntry::breathe, model)
                ->session()
                .nowPlayingTitle(),
            "Ground · 5 min");
  // The entry leaves no trace in the title: a pause breath is named by style and minutes just like
  // one begun from the app.
  EXPECT_EQ(BreathPlayerModel::make(calmOne, BreathEntry::pause, model)->session().nowPlayingTitle(), "Calm · 1 min");
}

TEST(BreathPlayerModel, AStartedPlayerLivesOnItsOneDriverUntilItsBreathEnds) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  auto player = BreathPlayerModel::make(calmOne, BreathEntry::breathe, model);
  // Making a player does not drive it. Only start() adds a driver, and the second call finds one
  // at work and adds no other.
  EXPECT_EQ(k.drivers(), 0u);
  player->start();
  player->start();
  EXPECT_EQ(k.drivers(), 1u);
  EXPECT_TRUE(player->session().state().isRunning());

  // The owner lets go: the driver keeps the breath going to its end, which is logged.
  std::weak_ptr<BreathPlayerModel> weak = player;
  // This drops the test's only strong reference, so from here the driver alone keeps the player
  // alive, which the weak pointer shows halfway through.
  player.reset();
  k.kit.exec.advance(breathtest::RecordingBreathingFactory::scriptLength / 2);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(k.count<domain::ActivityEvent::Breath>(), 0u);
  // Half a script and then a whole one make one and a half script lengths, well past the end. The
  // driver then lets go of the player, which destroys it.
  k.kit.exec.advance(breathtest::RecordingBreathingFactory::scriptLength);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(k.drivers(), 0u);
  ASSERT_EQ(k.count<domain::ActivityEvent::Breath>(), 1u);
  EXPECT_TRUE(model.events->back().as<domain::ActivityEvent::Breath>()->record.completed);
}

TEST(BreathPlayerModel, AFinishedPlayerIsNotDrivenAgain) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  auto player = BreathPlayerModel::make(calmOne, BreathEntry::breathe, model);
  player->start();
  // Ending through the session, with no time advanced afterwards, shows that the finish is handled
  // within the call itself.
  player->session().end();
  EXPECT_TRUE(player->isFinished());
  player->start();
  EXPECT_EQ(k.drivers(), 0u);
  EXPECT_FALSE(player->isDriven());
  // A count of one means the test is the sole owner: the first driver gave up its reference, and
  // the refused start() took no new one that would keep a finished player alive.
  EXPECT_EQ(player.use_count(), 1);
}

TEST(BreathPlayerModel, EndingEarlyRecordsLogsAndThenCallsTheOwnerOnce) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  auto player = BreathPlayerModel::make(calmOne, BreathEntry::pause, model);
  int calls = 0;
  // The player is captured by reference. A copy of the shared pointer stored in its own callback
  // would form a cycle and keep it alive.
  player->onFinish = [&](const domain::BreathRecord& record) {
    ++calls;
    // Everything is in place when the owner hears of it.
    EXPECT_EQ(player->record(), record);
    EXPECT_FALSE(player->completed());
    ASSERT_EQ(k.count<domain::ActivityEvent::Breath>(), 1u);
    EXPECT_EQ(model.events->back().as<domain::ActivityEvent::Breath>()->record.id, record.id);
  };
  EXPECT_FALSE(player->completed());
  player->start();
  k.kit.exec.advance(3);
  player->session().end();
  // The second end() and the 20 seconds after it give a repeated finish the chance to show; calls
  // and the log must both stay at one.
  player->session().end();
  k.kit.exec.advance(20);

  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(player->record());
  EXPECT_FALSE(player->record()->completed);
  // Accepts 2.89 to 3.11 seconds for the 3 advanced.
  EXPECT_NEAR(player->record()->secondsBreathed, 3, 0.11);
  EXPECT_EQ(player->record()->entry, BreathEntry::pause);
  EXPECT_EQ(k.count<domain::ActivityEvent::Breath>(), 1u);
  EXPECT_EQ(k.drivers(), 0u);
}

TEST(BreathPlayerModel, WithTheAppModelGoneTheRecordIsStillSetAndTheOwnerStillCalled) {
  BreathKit k;
  k.start();
  // The model is passed straight from the kit, with no local reference kept, because it is
  // destroyed while the breath is still running.
  auto player = BreathPlayerModel::make(calmOne, BreathEntry::breathe, *k.model);
  std::optional<domain::BreathRecord> heard;
  player->onFinish = [&](const domain::BreathRecord& record) { heard = record; };
  player->start();
  k.kit.exec.advance(1);
  k.model.reset();
  k.kit.exec.advance(breathtest::RecordingBreathingFactory::scriptLength);
  ASSERT_TRUE(player->record());
  EXPECT_TRUE(player->completed());
  // heard stays empty unless the callback runs, and the record is known to be set by now, so
  // equality proves both the call and its argument.
  EXPECT_EQ(heard, player->record());
}

TEST(CueLine, FollowsTheSessionState) {
  const std::optional<std::string> none;
  // Each row drives a new player into one state. Pausing directly after start() still reads
  // "Paused", though settling alone has no cue. After resume() a count comes before any phase
  // word: 1.25 seconds in, it reads "2".
  const struct {
    const char* name;
    bool sound;  // with an audio port, so the audio can interrupt
    std::function<void(BreathKit&, BreathPlayerModel&)> reach;
    std::optional<std::string> cue;
  } cases[] = {
      {"ready", false, [](BreathKit&, BreathPlayerModel&) {}, none},
      {"settling", false, [](BreathKit& k, BreathPlayerModel& p) { p.start(), k.kit.exec.advance(1); }, none},
      {"in", false, [](BreathKit& k, BreathPlayerModel& p) { p.start(), k.kit.exec.advance(3); }, "In"},
      {"hold", false, [](BreathKit& k, BreathPlayerModel& p) { p.start(), k.kit.exec.advance(7); }, "Hold"},
      {"out", false, [](BreathKit& k, BreathPlayerModel& p) { p.start(), k.kit.exec.advance(9); }, "Out"},
      {"paused by the person", false, [](BreathKit&, BreathPlayerModel& p) { p.start(), p.pause(); }, "Paused"},
      {"counting in with 2", false,
       [](BreathKit& k, BreathPlayerModel& p) { p.start(), p.pause(), p.resume(), k.kit.exec.advance(1.25); }, "2"},
      {"interrupted", true,
       [](BreathKit& k, BreathPlayerModel& p) {
         p.start();
         // The port exists only because this row asks for sound, and the interruption comes after
         // start() so that there is a running breath to stop.
         k.breathing->audios[0]->raise(breathing::AudioInterruption::began());
       },
       "Paused"},
      {"route lost", true,
       [](BreathKit& k, BreathPlayerModel& p) {
         p.start();
         // A lost route reads the same as an interruption or a pause by hand; the cue does not
         // tell the cause.
         k.breathing->audios[0]->raise(breathing::AudioInterruption::routeLost());
       },
       "Paused"},
      {"finished", false, [](BreathKit&, BreathPlayerModel& p) { p.start(), p.session().end(); }, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    // Must come before the player is made, since that is when the audio port is asked for. Rain
    // without a voice is enough to get one.
    if (c.sound) k.settings([](appcore::MacSettings& s) { s.ambience = Ambience::rain; });
    auto player = BreathPlayerModel::make(calmOne, BreathEntry::breathe, k.start());
    c.reach(k, *player);
    EXPECT_EQ(cueLine(player->session()), c.cue);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
