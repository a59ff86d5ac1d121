/*
 * Drives a breathing session through its whole life with hand-set clocks and recording ports, and
 * checks the wall clock and the factory defaults beside it. A test sets a clock reading, calls
 * tick, and then looks at the session's state and at what the announcer, the audio and the
 * now-playing port recorded. Stored values move on ticks, while the live reads ask the clock
 * directly. Resuming goes through a count-in with a clock of its own before the session clock runs
 * on.
 */
#include <VossaBreathing/BreathSession.h>
#include <VossaBreathing/SessionTestKit.h>
#include <VossaBreathing/WallClock.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace vossa;
using namespace vossa::breathing;
using namespace vossa::breathing::testkit;
using State = BreathSession::State;
using CueLevel = BreathSession::CueLevel;

namespace {
namespace VOSSA_FILE {

// The scripts here share this key whatever their real duration, which is 0, 8 or 24 seconds.
constexpr domain::SessionKey calm1{domain::BreathStyle::calm, domain::BreathLength::one};

// The spoken flag and the section keep their defaults, which CueLevels below expects to give the
// quieter level.
PhaseMarker step(double t, BreathPhase phase, bool natural = false) {
  PhaseMarker m{t, phase};
  m.isNatural = natural;
  return m;
}

// 0 settle, 2 inhale, 6 exhale, 10 inhale, 14 natural exhale, 18 holdOut; 24 s; a caption over [2, 6).
SessionScript breathScript() {
  return SessionScript(calm1, 24,
                       {step(0, BreathPhase::settle), step(2, BreathPhase::inhale), step(6, BreathPhase::exhale),
                        step(10, BreathPhase::inhale), step(14, BreathPhase::exhale, true),
                        step(18, BreathPhase::holdOut)},
                       {{2, 6, "Breathe in"}});
}

// A session on recording ports, with sound (a scripted audio port) or without.
struct Rig {
  // What the session is given is declared before it, so the session is destroyed first, while its
  // ports and executor still exist.
  ManualExecutor executor;
  ClockShelf clocks;
  // Handed to the session even when sound is off; the session must then leave it unprepared.
  std::shared_ptr<ScriptedSessionAudio> audio = std::make_shared<ScriptedSessionAudio>();
  std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
  std::shared_ptr<RecordingNowPlaying> nowPlaying = std::make_shared<RecordingNowPlaying>();
  std::unique_ptr<BreathSession> session;
  std::vector<domain::BreathRecord> records;

  explicit Rig(SessionScript script = breathScript(), bool soundOn = true, bool captionsOn = false,
               bool failsToPrepare = false) {
    // Must be set before the session is made, because the constructor already prepares the audio.
    audio->failsToPrepare = failsToPrepare;
    session = std::make_unique<BreathSession>(executor, std::move(script), domain::BreathEntry::breathe,
                                              domain::Voice::lower, domain::Ambience::rain, soundOn, captionsOn,
                                              audio, announcer, nowPlaying, "Calm", clocks.maker(), Date(1000));
    // Captures this Rig by address, so a Rig has to stay where it was built.
    session->onFinish = [this](const domain::BreathRecord& r) { records.push_back(r); };
  }

  // The count-in clock is the first one the session asks for, and later count-ins use the same one
  // again.
  ManualSessionClock& countIn() { return *clocks.made.at(0); }
  // The session's clock: the audio when it prepared, else the second clock made.
  void setTime(double t) {
    if (clocks.made.size() > 1)
      clocks.made[1]->reading = t;
    else
      audio->clock.reading = t;
  }
  void tickAt(double t) {
    // The clock comes first: tick works with whatever the clock reads at that moment.
    setTime(t);
    session->tick();
  }
  // Counts real entries only, since a cleared now-playing entry is recorded as an empty optional.
  int updates() const {
    int n = 0;
    for (const auto& e : nowPlaying->events) n += e.has_value();
    return n;
  }
};


TEST(WallClockTests, CountsStretchesOfItsNow) {
  double now = 100;
  // The clock reads now by reference, so assigning to now is what moves time in this test.
  WallClock clock([&] { return Date(now); });
  EXPECT_EQ(clock.elapsed(), 0);

  clock.resume();  // on a new clock: counts from 0 like start
  now = 103;
  EXPECT_EQ(clock.elapsed(), 3);
  clock.resume();  // already counting: the start stays
  EXPECT_EQ(clock.startedAt(), Date(100));
  clock.pause();
  now = 110;
  clock.pause();  // twice: the first total stays
  EXPECT_EQ(clock.elapsed(), 3);
  EXPECT_EQ(clock.elapsed(), 3);  // a fixed now reads the same however often

  // Only stretches spent counting add up: 100 to 103 gives 3, the pause until 110 gives nothing,
  // and 110 to 112 gives 2, so the total is 5. Resuming at 130 and reading at 131 makes it 6.
  clock.resume();
  now = 112;
  clock.stop();
  now = 130;
  EXPECT_EQ(clock.elapsed(), 5);  // the total stays after stop
  clock.resume();
  now = 131;
  EXPECT_EQ(clock.elapsed(), 6);  // and resume continues it
  clock.start();
  EXPECT_EQ(clock.elapsed(), 0);  // start drops it
  EXPECT_EQ(clock.accumulated(), 0);
}

TEST(WallClockTests, FactoryDefaultsAndSilentNowPlaying) {
  // Overriding the script method with two arguments hides the base's one-argument form, so the
  // using line below brings that back. The short call must end up in this override with the
  // standard variant.
  struct Factory : BreathingFactory {
    std::optional<SessionVariant> asked;
    std::shared_ptr<SessionAudio> makeAudio() override { return nullptr; }
    std::shared_ptr<PhaseAnnouncer> makeAnnouncer() override { return std::make_shared<RecordingAnnouncer>(); }
    SessionScript script(const domain::SessionKey& key, SessionVariant variant) override {
      asked = variant;
      return SessionLibrary::builtInScript(key);
    }
    using BreathingFactory::script;
  } factory;
  EXPECT_EQ(factory.script(calm1).key(), calm1);
  EXPECT_EQ(factory.asked, SessionVariant::standard);
  EXPECT_NE(dynamic_cast<WallClock*>(factory.makeClock().get()), nullptr);

  auto silent = factory.makeNowPlaying();
  ASSERT_NE(dynamic_cast<SilentNowPlaying*>(silent.get()), nullptr);
  int commands = 0;
  silent->onCommand = [&](RemoteCommand) { ++commands; };
  // Updating and clearing must neither fire the command callback nor drop it, which the two checks
  // after the loop confirm.
  for (int i = 0; i < 3; ++i) {
    silent->update(NowPlayingInfo{"Calm", "Vossa", 60, 10, true});
    silent->clear();
  }
  EXPECT_TRUE(silent->onCommand);
  EXPECT_EQ(commands, 0);
  // Time remaining stops at zero: 60 seconds with 70 elapsed gives 0, not -10, while 15 elapsed
  // gives 45.
  EXPECT_EQ((NowPlayingInfo{"Calm", "Vossa", 60, 70, false}.remaining()), 0);
  EXPECT_EQ((NowPlayingInfo{"Calm", "Vossa", 60, 15, false}.remaining()), 45);
}

TEST(BreathSessionTests, ResumingCountsInThenGoesOnWithoutAnnouncingAgain) {
  Rig rig;
  rig.session->start();
  // Start announces nothing for the settle phase, and the tick at 12 is still inside the inhale
  // from 10, so three cues are expected.
  for (double t : {2.0, 6.0, 10.0, 12.0}) rig.tickAt(t);
  ASSERT_EQ(rig.announcer->announced, (std::vector<BreathCue>{BreathCue::inhale, BreathCue::exhale, BreathCue::inhale}));
  rig.session->pause();
  EXPECT_EQ(rig.session->state(), (State{State::Paused{BreathSession::PauseCause::person}}));
  EXPECT_EQ(rig.session->pose(), OrbPose::paused);

  rig.session->resume();
  EXPECT_EQ(rig.countIn().calls, (std::vector<std::string>{"start"}));
  // The number shown drops at whole seconds: 0.99 still shows 3, 1.0 shows 2, 2.5 shows 1, and at
  // 3.0 the session runs again. Brightness goes with the number and not the fraction, so 0 and
  // 0.99 share 0.6. The last row's brightness is not checked.
  struct Case {
    double countIn;
    std::optional<int> shown;  // nothing: running
    double brightness;
  } cases[] = {{0, 3, 0.6}, {0.99, 3, 0.6}, {1.0, 2, 0.7}, {2.5, 1, 0.82}, {3.0, std::nullopt, 0}};
  for (const auto& c : cases) {
    rig.countIn().reading = c.countIn;
    rig.session->tick();
    if (c.shown) {
      EXPECT_EQ(rig.session->state(), (State{State::CountingIn{*c.shown}})) << c.countIn;
      EXPECT_EQ(rig.session->pose(), (OrbPose{0.94, c.brightness, 0.8, 0.55})) << c.countIn;
    } else {
      EXPECT_TRUE(rig.session->state().isRunning()) << c.countIn;
    }
  }
  // The session clock was resumed, never restarted, and the same tick read it on from 12.0.
  EXPECT_EQ(rig.audio->clock.calls, (std::vector<std::string>{"start", "pause", "resume"}));
  EXPECT_EQ(rig.session->elapsed(), 12.0);
  EXPECT_EQ(rig.countIn().calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(rig.announcer->announced.size(), 3u);  // the inhale under way stays silent
  rig.tickAt(14.1);  // the natural exhale: no cue
  rig.tickAt(18.0);
  EXPECT_EQ(rig.announcer->announced.back(), BreathCue::hold);
  EXPECT_EQ(rig.announcer->announced.size(), 4u);
}

TEST(BreathSessionTests, AnnouncesOnlyInTheForegroundAndOnlyFreshPhases) {
  // A script beginning with an inhale is announced by start itself.
  Rig inhaleFirst(SessionScript(calm1, 8, {step(0, BreathPhase::inhale), step(4, BreathPhase::exhale)}, {}));
  inhaleFirst.session->start();
  EXPECT_EQ(inhaleFirst.announcer->announced, (std::vector<BreathCue>{BreathCue::inhale}));

  // The two rows sit on either side of the freshness limit: 0.2 seconds into the exhale it is
  // still worth announcing, 0.3 seconds in it is too late.
  struct Case {
    double returnAt;  // back in the foreground this long after the exhale at 6 began
    bool announced;
  } cases[] = {{0.2, true}, {0.3, false}};
  for (const auto& c : cases) {
    Rig rig;
    rig.session->start();
    rig.tickAt(2.0);
    rig.session->movedToBackground();
    rig.tickAt(6.0);  // crossed in the background
    EXPECT_EQ(rig.announcer->announced, (std::vector<BreathCue>{BreathCue::inhale}));
    rig.setTime(6.0 + c.returnAt);
    rig.session->movedToForeground();
    // The first inhale is always in the list, so a second entry means that returning to the
    // foreground announced the exhale.
    EXPECT_EQ(rig.announcer->announced.size(), c.announced ? 2u : 1u) << c.returnAt;
    rig.tickAt(10.0);  // the next new phase as usual
    EXPECT_EQ(rig.announcer->announced.back(), BreathCue::inhale) << c.returnAt;
  }

  // A natural marker shows no cue, is never announced, and has no cue level.
  Rig rig;
  rig.session->start();
  // One tick jumps from 0 over the phases at 2, 6 and 10. None of them is announced late, since
  // only the phase under way counts.
  rig.tickAt(14.0);
  EXPECT_EQ(rig.session->phase(), BreathPhase::exhale);
  EXPECT_EQ(rig.session->cue(), BreathCue::none);
  EXPECT_EQ(rig.session->cueLevel(), CueLevel::none);
  EXPECT_EQ(rig.announcer->announced, std::vector<BreathCue>{});  // the tick lands on the natural exhale
  // The reading may also go back: the cue follows the position in the script, here half a second
  // into the spoken-for exhale at 6.
  rig.tickAt(6.5);
  EXPECT_EQ(rig.session->cue(), BreathCue::exhale);
}

// The rules are tried in order. Natural wins over spoken, so the first marker has no level
// although it is spoken; spoken wins over the section, so the second is full although it belongs
// to meditate. A section other than meditate counts like none at all.
TEST(BreathSessionTests, CueLevels) {
  PhaseMarker natural = step(0, BreathPhase::inhale, true);
  natural.isSpoken = true;
  PhaseMarker spoken = step(0, BreathPhase::inhale);
  spoken.isSpoken = true;
  spoken.section = "meditate";
  PhaseMarker meditation = step(0, BreathPhase::inhale);
  meditation.section = "meditate";
  PhaseMarker other = step(0, BreathPhase::inhale);
  other.section = "breathe";
  EXPECT_EQ(BreathSession::level(natural), CueLevel::none);
  EXPECT_EQ(BreathSession::level(spoken), CueLevel::full);
  EXPECT_EQ(BreathSession::level(meditation), CueLevel::meditation);
  EXPECT_EQ(BreathSession::level(other), CueLevel::quieter);
  EXPECT_EQ(BreathSession::level(step(0, BreathPhase::inhale)), CueLevel::quieter);
}

TEST(BreathSessionTests, FinishingCompletedOrEndedAndWhatIsRecorded) {
  // A script of length 0 finishes in the tick start runs.
  Rig empty(SessionScript(calm1, 0, {}, {}));
  empty.session->start();
  EXPECT_EQ(empty.session->state(), (State{State::Finished{true}}));
  // Progress of a script without length must be 1, not the result of dividing zero by zero.
  EXPECT_EQ(empty.session->progress(), 1);
  ASSERT_EQ(empty.records.size(), 1u);
  EXPECT_EQ(empty.records[0].secondsBreathed, 0);

  // Completed by the clock ending a little short: the script's duration is recorded.
  Rig completed;
  completed.session->start();
  // The ended flag finishes the session although 23.9 is short of 24, and the record then takes
  // the full 24.
  completed.audio->clock.ended = true;
  completed.tickAt(23.9);
  ASSERT_EQ(completed.records.size(), 1u);
  EXPECT_TRUE(completed.records[0].completed);
  EXPECT_EQ(completed.records[0].secondsBreathed, 24);
  EXPECT_EQ(completed.records[0].session, calm1);
  EXPECT_EQ(completed.records[0].entry, domain::BreathEntry::breathe);
  EXPECT_EQ(completed.records[0].startedAt, Date(1000));
  EXPECT_EQ(completed.session->elapsed(), 24);
  EXPECT_EQ(completed.nowPlaying->events.back(), std::nullopt);  // cleared

  // Ended early: the time breathed.
  Rig ended;
  ended.session->end();  // in ready: nothing
  EXPECT_TRUE(ended.session->state().isReady());
  ended.session->start();
  ended.tickAt(7.5);
  ended.session->pause();
  ended.session->resume();
  ended.setTime(99);  // the paused clock is read where it stopped
  ended.setTime(7.5);
  // At 1.2 the count-in is still going, so the session is ended while counting in. The record must
  // hold the 7.5 seconds breathed, without the count-in time.
  ended.countIn().reading = 1.2;
  ended.session->tick();
  ended.session->end();
  EXPECT_EQ(ended.session->state(), (State{State::Finished{false}}));
  ASSERT_EQ(ended.records.size(), 1u);
  EXPECT_FALSE(ended.records[0].completed);
  EXPECT_EQ(ended.records[0].secondsBreathed, 7.5);
  // A finished session ignores both end and start, so no second record appears.
  ended.session->end();  // finished is final
  ended.session->start();
  EXPECT_EQ(ended.records.size(), 1u);
  EXPECT_EQ(ended.session->pose(), OrbPose::low);
}

TEST(BreathSessionTests, AVoiceThatFailsToPrepareRunsSilentlyWithCaptions) {
  // Sound is asked for and captions are not, but preparing fails. The session must turn captions
  // on by itself and still report sound as on, since that is what was asked.
  Rig rig(breathScript(), true, false, true);
  EXPECT_TRUE(rig.session->voiceUnavailable());
  EXPECT_TRUE(rig.session->captionsOn());
  EXPECT_TRUE(rig.session->soundOn());
  ASSERT_TRUE(rig.audio->prepared);
  EXPECT_EQ(rig.audio->prepared->variant, SessionVariant::standard);
  EXPECT_EQ(rig.clocks.made.size(), 2u);  // the count-in clock and a plain session clock

  rig.session->start();
  rig.tickAt(3);
  EXPECT_EQ(rig.session->caption(), "Breathe in");
  rig.session->pause();
  rig.session->resume();
  // Voice and ambience choices still reach the audio port even though it could not be prepared.
  rig.session->setVoice(false);
  rig.session->setAmbience(domain::Ambience::ocean);
  EXPECT_FALSE(rig.audio->voiceOn);
  EXPECT_EQ(rig.audio->currentAmbience, domain::Ambience::ocean);
  rig.session->end();
  // Without prepared audio, starting, pausing and resuming publish no now-playing entry; ending
  // only clears it, which leaves one empty event.
  EXPECT_EQ(rig.updates(), 0);
  EXPECT_EQ(rig.nowPlaying->events, (std::vector<std::optional<NowPlayingInfo>>{std::nullopt}));

  // Prepared: captions follow the caller, and the now-playing entry moves only on transitions.
  PhaseMarker first = step(0, BreathPhase::settle);
  // The last argument selects the variant the audio is prepared with, as the check on
  // SessionVariant::pause shows.
  Rig sound(SessionScript(calm1, 24, {first}, {{0, 24, "x"}}, "pause"));
  EXPECT_FALSE(sound.session->captionsOn());
  EXPECT_EQ(sound.audio->prepared->variant, SessionVariant::pause);
  EXPECT_EQ(sound.clocks.made.size(), 1u);
  sound.session->start();
  sound.tickAt(5);
  sound.tickAt(6);
  // The script has a caption over its whole length, so an empty one here comes from captions being
  // off.
  EXPECT_EQ(sound.session->caption(), std::nullopt);
  sound.session->pause();
  // Start publishes position 0 as playing and pause publishes 6 as not playing; the ticks at 5 and
  // 6 add nothing between them.
  EXPECT_EQ(sound.nowPlaying->events,
            (std::vector<std::optional<NowPlayingInfo>>{NowPlayingInfo{"Calm", "Vossa", 24, 0, true},
                                                        NowPlayingInfo{"Calm", "Vossa", 24, 6, false}}));

  // Without asking for sound: no audio, captions always on.
  Rig silent(breathScript(), false, false);
  EXPECT_FALSE(silent.session->soundOn());
  EXPECT_EQ(silent.session->audio(), nullptr);
  EXPECT_TRUE(silent.session->captionsOn());
  EXPECT_FALSE(silent.audio->prepared);
}

TEST(BreathSessionTests, CueOpacityAndLiveReads) {
  // A 4 s inhale from 2 to 6.
  Rig rig(SessionScript(calm1, 8,
                        {step(0, BreathPhase::settle), step(2, BreathPhase::inhale), step(6, BreathPhase::exhale)}, {}));
  EXPECT_EQ(rig.session->liveCueOpacity(), 1);  // not running
  rig.session->start();
  EXPECT_EQ(rig.session->liveCueOpacity(), 0);
  // The cue is half visible 0.25 seconds after the inhale begins and again 0.2 seconds before it
  // ends, so it fades out a little faster than it fades in. At 6 the exhale has already begun, and
  // its own fade starts from 0.
  struct Case {
    double t, opacity;
  } cases[] = {{2.25, 0.5}, {5.8, 0.5}, {4, 1}, {2, 0}, {6, 0}, {8, 0}};
  for (const auto& c : cases) {
    rig.setTime(c.t);  // live reads ask the clock, no tick needed
    // A tolerance is needed because 5.8 has no exact binary form.
    EXPECT_NEAR(rig.session->liveCueOpacity(), c.opacity, 1e-12) << c.t;
  }
  rig.setTime(4);
  EXPECT_EQ(rig.session->liveElapsed(), 4);
  // Half of the 8 second script: 4 / 8.
  EXPECT_EQ(rig.session->liveProgress(), 0.5);
  EXPECT_EQ(rig.session->livePose(), rig.session->script().pose(4));
  EXPECT_EQ(rig.session->elapsed(), 0);  // stored values move only on ticks
  rig.session->pause();
  EXPECT_EQ(rig.session->liveCueOpacity(), 1);
  EXPECT_EQ(rig.session->livePose(), OrbPose::paused);
}

TEST(BreathSessionTests, RemoteCommandsAndInterruptions) {
  using PauseCause = BreathSession::PauseCause;
  Rig rig;
  rig.nowPlaying->send(RemoteCommand::toggle);  // ready: nothing
  rig.nowPlaying->send(RemoteCommand::play);
  EXPECT_TRUE(rig.session->state().isReady());

  rig.session->start();
  rig.nowPlaying->send(RemoteCommand::play);  // running: nothing
  EXPECT_TRUE(rig.session->state().isRunning());
  // Toggling a running session pauses it as if the person had done so, and that cause decides
  // below whether the end of an interruption may resume it.
  rig.nowPlaying->send(RemoteCommand::toggle);
  EXPECT_EQ(rig.session->state(), (State{State::Paused{PauseCause::person}}));
  rig.audio->raise(AudioInterruption::ended(true));  // paused by the person: stays paused
  EXPECT_EQ(rig.session->state(), (State{State::Paused{PauseCause::person}}));
  rig.nowPlaying->send(RemoteCommand::play);
  EXPECT_EQ(rig.session->state(), (State{State::CountingIn{3}}));
  // Pausing during the count-in goes back to paused, and the next resume counts in from 3 again.
  rig.nowPlaying->send(RemoteCommand::pause);
  EXPECT_EQ(rig.session->state(), (State{State::Paused{PauseCause::person}}));
  rig.nowPlaying->send(RemoteCommand::toggle);
  rig.countIn().reading = 3;
  rig.session->tick();
  ASSERT_TRUE(rig.session->state().isRunning());

  rig.audio->raise(AudioInterruption::began());
  EXPECT_EQ(rig.session->state(), (State{State::Paused{PauseCause::interruption}}));
  // An interruption that ends without leave to resume keeps the session paused but does not change
  // the cause, so the later end with leave can still resume it.
  rig.audio->raise(AudioInterruption::ended(false));
  EXPECT_TRUE(rig.session->state().isPaused());
  rig.audio->raise(AudioInterruption::ended(true));
  EXPECT_EQ(rig.session->state(), (State{State::CountingIn{3}}));
  // A lost route also stops a count-in. Its pause is not lifted by the end of an interruption, so
  // sound does not restart on a different output unasked.
  rig.audio->raise(AudioInterruption::routeLost());
  EXPECT_EQ(rig.session->state(), (State{State::Paused{PauseCause::routeLost}}));
  rig.audio->raise(AudioInterruption::ended(true));
  EXPECT_TRUE(rig.session->state().isPaused());

  rig.session->end();
  rig.nowPlaying->send(RemoteCommand::toggle);  // finished: nothing
  rig.audio->raise(AudioInterruption::began());
  EXPECT_EQ(rig.session->state(), (State{State::Finished{false}}));
}

TEST(BreathSessionTests, ObservedFieldsNotifyOnlyOnRealChanges) {
  Rig rig;
  int elapsedChanges = 0, positionChanges = 0, coarse = 0;
  auto a = rig.session->elapsedChanged().connect([&](double) { ++elapsedChanges; });
  auto b = rig.session->positionChanged().connect([&](const PhasePosition&) { ++positionChanges; });
  auto c = rig.session->changed.connect([&] { ++coarse; });
  rig.session->start();  // elapsed stays 0
  // Ticking at the value already stored must not notify, either here at 0 or in the second tick at
  // 1.
  rig.tickAt(0);
  EXPECT_EQ(elapsedChanges, 0);
  rig.tickAt(1);
  rig.tickAt(1);
  EXPECT_EQ(elapsedChanges, 1);
  EXPECT_EQ(positionChanges, 1);
  // The coarse signal is pinned to an exact number, so both a lost and an extra notification fail
  // the test.
  EXPECT_EQ(coarse, 4);
}

TEST(BreathSessionTests, TheSessionMayBeDroppedInsideItsCallbacks) {
  {  // the owner drops it in onFinish
    Rig rig;
    // Replaces the Rig's own handler and destroys the session while its end is still on the stack.
    // Nothing after the callback may touch the session's members.
    rig.session->onFinish = [&](const domain::BreathRecord&) { rig.session.reset(); };
    rig.session->start();
    rig.session->end();
    EXPECT_EQ(rig.session, nullptr);
  }
  {  // with its audio, inside the audio's onFinished (the session holds the only reference)
    Rig rig;
    std::weak_ptr<ScriptedSessionAudio> audio = rig.audio;
    // The plain pointer starts the call without keeping the audio alive, so the audio is destroyed
    // in the middle of its own finishTrack.
    auto* raw = rig.audio.get();
    rig.audio.reset();
    rig.session->onFinish = [&](const domain::BreathRecord&) { rig.session.reset(); };
    rig.session->start();
    raw->finishTrack();
    EXPECT_EQ(rig.session, nullptr);
    EXPECT_TRUE(audio.expired());
  }
  {  // inside a remote command, from a slot of `changed`
    Rig rig;
    rig.session->start();
    auto* raw = rig.nowPlaying.get();
    rig.nowPlaying.reset();
    // The signal fires for other changes as well, so the slot waits for the paused state before
    // dropping the session.
    auto dropOnPause = rig.session->changed.connect([&] {
      if (rig.session->state().isPaused()) rig.session.reset();
    });
    raw->send(RemoteCommand::pause);
    EXPECT_EQ(rig.session, nullptr);
  }
  {  // callbacks reaching a dropped session do nothing
    Rig rig;
    rig.session->start();
    // The Rig still owns the ports, so they outlive the session and can call back after it is
    // gone. Dropping a session without ending it also leaves no record.
    rig.session.reset();
    rig.audio->raise(AudioInterruption::began());
    rig.audio->finishTrack();
    rig.nowPlaying->send(RemoteCommand::toggle);
    EXPECT_TRUE(rig.records.empty());
  }
}

}  // namespace VOSSA_FILE
}  // namespace
