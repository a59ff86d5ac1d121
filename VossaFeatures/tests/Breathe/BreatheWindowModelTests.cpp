// The breathe window's model: how it opens, the breath and the rest before the done step, the
// done step's texts and moves, another minute, closing the window, the operations each step
// ignores, bad input and its lifetime against its breath and its wait.
#include <VossaFeatures/Breathe/BreatheWindowModel.h>

#include <support/BreathKit.h>

#include <VossaAppCore/AppModel.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathtest::BreathKit;
using domain::ActivityEvent;
using domain::BreathLength;
using domain::BreathStyle;
using domain::Mood;
using domain::SessionKey;
using Step = BreatheWindowModel::Step;

constexpr double scriptLength = breathtest::RecordingBreathingFactory::scriptLength;
// Differs in both style and length from the calm one-minute breath a fresh kit starts with, so a
// test can tell that the settings were changed.
const SessionKey resetThree{BreathStyle::reset, BreathLength::three};

// Runs the driver until the breath has finished and its record is set.
void finishBreath(BreathKit& k, BreatheWindowModel& window) {
  // At most 200 steps of 0.1, or 20 seconds of virtual time. The small steps stop soon after the
  // record appears, which leaves the rest before the done step still running for the tests that
  // look at it.
  for (int i = 0; i < 200 && !window.record(); ++i) k.kit.exec.advance(0.1);
  // A failed ASSERT leaves this helper alone; the calling test goes on.
  ASSERT_TRUE(window.record()) << "the breath never finished";
}

// The breath records in the model's events, in order.
std::vector<domain::BreathRecord> breaths(const appcore::AppModel& model) {
  // The records are copied, so a list taken earlier does not show a mood set later. Ask again
  // after each change.
  std::vector<domain::BreathRecord> out;
  for (const ActivityEvent& event : *model.events)
    if (const auto* breath = event.as<ActivityEvent::Breath>()) out.push_back(breath->record);
  return out;
}

TEST(BreatheWindowModelOpening, WithoutAKeyThePickerShowsTheRememberedBreath) {
  BreathKit k;
  // Written before `start`, so the model comes up with them as stored settings.
  k.settings([](appcore::MacSettings& s) {
    s.style = BreathStyle::ground;
    s.length = BreathLength::five;
  });
  appcore::AppModel& model = k.start();
  // Clears what starting the model may have saved, so that the count below belongs to the window
  // alone.
  k.kit.store->resetCounts();
  BreatheWindowModel window(model, std::nullopt);
  EXPECT_EQ(window.step(), Step::picker);
  EXPECT_EQ(window.style(), BreathStyle::ground);
  EXPECT_EQ(window.length(), BreathLength::five);
  EXPECT_EQ(window.key(), (SessionKey{BreathStyle::ground, BreathLength::five}));
  EXPECT_EQ(window.player(), nullptr);
  // Opening on the remembered breath has nothing new to store, and no script is asked for until a
  // breath begins.
  EXPECT_EQ(k.kit.store->saves("settings"), 0);
  EXPECT_TRUE(k.breathing->scripts.empty());
}

TEST(BreatheWindowModelOpening, WithAKeyTheBreathStartsAtOnceAndBecomesTheRememberedOne) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  k.kit.store->resetCounts();
  BreatheWindowModel window(model, resetThree);
  EXPECT_EQ(window.step(), Step::player);
  ASSERT_NE(window.player(), nullptr);
  EXPECT_EQ(window.key(), resetThree);
  EXPECT_EQ(window.player()->entry(), domain::BreathEntry::breathe);
  // The session already runs when the constructor returns: no count comes before a breath opened
  // by a key.
  EXPECT_TRUE(window.player()->session().state().isRunning());
  ASSERT_EQ(k.breathing->scripts.size(), 1u);
  EXPECT_EQ(k.breathing->scripts[0].second, breathing::SessionVariant::standard);
  EXPECT_EQ(model.settings->style, BreathStyle::reset);
  EXPECT_EQ(model.settings->length, BreathLength::three);
  // Style and length both change, yet the settings are saved once, not once for each.
  EXPECT_EQ(k.kit.store->saves("settings"), 1);
}

TEST(BreatheWindowModelBreath, ACompletedBreathRestsOnThePlayerBeforeTheDoneStep) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  BreatheWindowModel window(model, resetThree);
  // Counting starts after the window is built, so nothing from opening is included.
  int changes = 0;
  Connection counted = window.changed.connect([&] { ++changes; });
  finishBreath(k, window);
  EXPECT_TRUE(window.record()->completed);
  // The record is set while the step is still the player: code that needs the done step must look
  // at `step`, not at the record.
  EXPECT_EQ(window.step(), Step::player);
  EXPECT_TRUE(window.isWaiting());
  // 0.59 seconds into the rest the player still shows; another 0.02 makes 0.61 and brings the done
  // step, so the rest lasts about 0.6 seconds.
  k.kit.exec.advance(0.59);
  EXPECT_EQ(window.step(), Step::player);
  k.kit.exec.advance(0.02);
  EXPECT_EQ(window.step(), Step::done);
  EXPECT_FALSE(window.isWaiting());
  EXPECT_EQ(changes, 2);  // the record, then the done step
  EXPECT_EQ(window.doneTitle(), "That’s one breath.");
  EXPECT_EQ(window.doneDetail(), "Nice. That’s your first today.");
  ASSERT_EQ(breaths(model).size(), 1u);
  // The same id shows that the window's record is the logged breath and not a second one made for
  // the done step.
  EXPECT_EQ(breaths(model)[0].id, window.record()->id);
}

TEST(BreatheWindowModelBreath, EndingTheBreathShowsTheDoneStepAtOnceWithTheEndedEarlyTexts) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  BreatheWindowModel window(model, resetThree);
  // Three seconds in, the breath is well short of its end, so ending it leaves a record that is
  // not completed.
  k.kit.exec.advance(3);
  window.endBreath();
  EXPECT_EQ(window.step(), Step::done);
  ASSERT_TRUE(window.record());
  EXPECT_FALSE(window.record()->completed);
  // The rest belongs to completed breaths; one that is ended goes to the done step without a wait.
  EXPECT_FALSE(window.isWaiting());
  EXPECT_EQ(window.doneTitle(), "Every breath counts.");
  EXPECT_EQ(window.doneDetail(), "The minutes you breathed still count.");
  // A breath ended early is logged too, once.
  EXPECT_EQ(breaths(model).size(), 1u);
}

TEST(BreatheWindowModelBreath, PauseAndResumeActOnlyOnAStartedBreath) {
  BreathKit k;
  BreatheWindowModel window(k.start(), resetThree);
  EXPECT_FALSE(window.isPaused());
  window.togglePause();
  EXPECT_TRUE(window.isPaused());
  window.togglePause();
  EXPECT_FALSE(window.isPaused());
  // After resuming, `isPaused` is already false although the breath is not running yet: it counts
  // in first.
  EXPECT_TRUE(window.player()->session().state().isCountingIn());
  window.endBreath();
  // The player of an ended breath is still there, so the toggle has to look at the breath's state
  // and not just for a player.
  window.togglePause();
  EXPECT_FALSE(window.isPaused());
}

TEST(BreatheWindowModelClosing, AClosedWindowEndsItsBreathAndCutsItsWaitShortButLeavesThePickerAlone) {
  {
    SCOPED_TRACE("during a breath");
    BreathKit k;
    appcore::AppModel& model = k.start();
    BreatheWindowModel window(model, resetThree);
    k.kit.exec.advance(4);
    // Closing does what ending the breath does: the done step, one record that is not completed,
    // and, by the last check, no driver left running.
    window.windowClosed();
    EXPECT_EQ(window.step(), Step::done);
    ASSERT_EQ(breaths(model).size(), 1u);
    EXPECT_FALSE(breaths(model)[0].completed);
    EXPECT_EQ(k.drivers(), 0u);
  }
  {
    SCOPED_TRACE("during the rest after a completed breath");
    BreathKit k;
    appcore::AppModel& model = k.start();
    BreatheWindowModel window(model, resetThree);
    finishBreath(k, window);
    // Makes sure the close below lands inside the rest; otherwise the case would prove nothing
    // about cutting it short.
    ASSERT_TRUE(window.isWaiting());
    window.windowClosed();
    EXPECT_FALSE(window.isWaiting());
    EXPECT_EQ(window.step(), Step::done);
    ASSERT_EQ(breaths(model).size(), 1u);
    // Closing during the rest skips the wait but does not turn the completed breath into one ended
    // early, nor log it twice.
    EXPECT_TRUE(breaths(model)[0].completed);
  }
  {
    SCOPED_TRACE("on the picker");
    BreathKit k;
    appcore::AppModel& model = k.start();
    k.kit.store->resetCounts();
    BreatheWindowModel window(model, std::nullopt);
    int changes = 0;
    Connection counted = window.changed.connect([&] { ++changes; });
    window.windowClosed();
    EXPECT_EQ(window.step(), Step::picker);
    // With no breath to end, closing does not even signal a change, and nothing is logged or
    // saved.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(breaths(model).empty());
    EXPECT_EQ(k.kit.store->saves("settings"), 0);
  }
}

// With nothing logged the text still speaks of the first breath instead of a count of zero. Three
// earlier breaths and the one completed here make "4 today".
TEST(BreatheWindowModelTexts, TheDoneDetailCountsTodaysBreathsFromTheFirst) {
  const struct {
    const char* name;
    int earlier;   // completed breaths already logged today
    bool breathe;  // a breath completed in the window
    std::string detail;
  } cases[] = {
      {"no breath yet", 0, false, "Nice. That’s your first today."},
      {"the first", 0, true, "Nice. That’s your first today."},
      {"the fourth", 3, true, "Nice. That’s 4 today."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    appcore::AppModel& model = k.start();
    // The earlier breaths lie 600, 1200 and 1800 seconds before the kit's present time, which must
    // keep them on the same day to be counted.
    for (int i = 0; i < c.earlier; ++i)
      model.record(ActivityEvent::breath(domain::BreathRecord(UUID(), resetThree, domain::BreathEntry::breathe,
                                                              k.kit.wall() - 600.0 * (i + 1), 180, true,
                                                              std::nullopt)));
    BreatheWindowModel window(model, c.breathe ? std::optional<SessionKey>(resetThree) : std::nullopt);
    if (c.breathe) finishBreath(k, window);
    EXPECT_EQ(window.doneDetail(), c.detail);
  }
}

// Either a voice or an ambience is enough for "Sound on"; it takes the lack of both to read "Sound
// off".
TEST(BreatheWindowModelTexts, TheSoundLineFollowsTheSettingsNotTheSession) {
  const struct {
    std::optional<domain::Voice> voice;
    domain::Ambience ambience;
    std::string line;
  } cases[] = {
      {std::nullopt, domain::Ambience::ocean, "Sound on"},
      {domain::Voice::higher, domain::Ambience::none, "Sound on"},
      {std::nullopt, domain::Ambience::none, "Sound off"},
  };
  for (const auto& c : cases) {
    BreathKit k;
    k.sound(c.voice, c.ambience, appcore::CaptionsSetting::always);
    // Opened on the picker, where there is no session, so the line can come only from the
    // settings.
    BreatheWindowModel window(k.start(), std::nullopt);
    EXPECT_EQ(window.soundLine(), c.line) << domain::rawValue(c.ambience);
  }
}

TEST(BreatheWindowModelDone, AnotherMinuteStartsAOneMinuteBreathOfTheSameStyleAfresh) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  // Five minutes, so that the change to one is visible in the key, the length and the settings.
  BreatheWindowModel window(model, SessionKey{BreathStyle::reset, BreathLength::five});
  // Another minute is taken only on the done step, and ending the breath is the quickest way
  // there.
  window.endBreath();
  window.setMood(Mood::same);
  const auto first = window.player();
  window.anotherMinute();
  EXPECT_EQ(window.step(), Step::player);
  EXPECT_NE(window.player(), first);
  EXPECT_EQ(window.key(), (SessionKey{BreathStyle::reset, BreathLength::one}));
  EXPECT_EQ(window.length(), BreathLength::one);
  // The record and the mood belong to the breath before. If they stayed, the new breath would look
  // finished from the start.
  EXPECT_EQ(window.record(), std::nullopt);
  EXPECT_EQ(window.mood(), std::nullopt);
  EXPECT_EQ(model.settings->length, BreathLength::one);
  EXPECT_EQ(model.settings->style, BreathStyle::reset);
  // The newest script asked for has the one-minute key, so a new breath was really made and the
  // old script was not played again.
  EXPECT_EQ(k.breathing->scripts.back().first, window.key());
}

TEST(BreatheWindowModelDone, CaptionsFlipForTheRunningBreathOnlyAndTheNextStartsFromTheSetting) {
  BreathKit k;
  k.sound(std::nullopt, domain::Ambience::rain, appcore::CaptionsSetting::always);
  appcore::AppModel& model = k.start();
  BreatheWindowModel window(model, std::nullopt);
  // Before there is a breath the answer comes from the setting, which is "always" here.
  EXPECT_TRUE(window.captionsOn());
  window.toggleCaptions();  // no breath yet: nothing to flip
  EXPECT_TRUE(window.captionsOn());
  window.begin();
  window.toggleCaptions();
  EXPECT_FALSE(window.captionsOn());
  EXPECT_FALSE(window.player()->session().captionsOn());
  // The flip stays in the session; the setting that the next breath reads is untouched.
  EXPECT_EQ(model.settings->captions, appcore::CaptionsSetting::always);
  window.endBreath();
  window.toggleCaptions();  // the finished breath still holds its own
  EXPECT_TRUE(window.captionsOn());
  // Turns the captions off again on the old breath, so that finding them on after `anotherMinute`
  // shows they came from the setting and were not carried over.
  window.toggleCaptions();
  window.anotherMinute();
  EXPECT_TRUE(window.captionsOn());
}

TEST(BreatheWindowModelDone, EveryMoodMoveIsWrittenOntoTheSameBreath) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  BreatheWindowModel window(model, resetThree);
  window.endBreath();
  // Taken before the moves, to compare with the logged record after each of them.
  const UUID id = window.record()->id;
  // The order is calmer, same, restless. From no mood, 1 gives calmer and 1 more gives same; 1000
  // stops at restless and -1000 at calmer, so large offsets are held at the ends and do not wrap.
  const struct {
    int offset;
    Mood mood;
  } moves[] = {{1, Mood::calmer}, {1, Mood::same}, {1000, Mood::restless}, {-1000, Mood::calmer}};
  for (const auto& move : moves) {
    window.moveMood(move.offset);
    EXPECT_EQ(window.mood(), move.mood) << move.offset;
    const std::vector<domain::BreathRecord> logged = breaths(model);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].id, id);
    EXPECT_EQ(logged[0].mood, move.mood);
  }
  // Without a mood, a move down starts at restless; none clears it on the record too.
  window.setMood(std::nullopt);
  EXPECT_EQ(breaths(model)[0].mood, std::nullopt);
  // From no mood the direction decides where to enter: down starts at restless, up at calmer.
  window.moveMood(-1);
  EXPECT_EQ(window.mood(), Mood::restless);
  // Read from the store instead of the model, so the last mood was written through and not just
  // kept in memory. The distant past as start date takes in every event.
  const std::vector<ActivityEvent> stored = k.kit.store->events(Date::distantPast());
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_NE(stored[0].as<ActivityEvent::Breath>(), nullptr);
  EXPECT_EQ(stored[0].as<ActivityEvent::Breath>()->record.mood, Mood::restless);
}

TEST(BreatheWindowModelSteps, OperationsOutsideTheirStepsChangeNothing) {
  const struct {
    const char* name;
    std::optional<SessionKey> start;  // a key opens on the player
    // The step each case must stay on follows from `start`: with a key it is the player, without
    // one the picker.
    std::function<void(BreatheWindowModel&)> act;
  } cases[] = {
      {"a style on the player", resetThree, [](BreatheWindowModel& w) { w.select(BreathStyle::ground); }},
      {"a length on the player", resetThree, [](BreatheWindowModel& w) { w.selectKey(3); }},
      {"a move of the length on the player", resetThree, [](BreatheWindowModel& w) { w.moveLength(1); }},
      {"begin on the player", resetThree, [](BreatheWindowModel& w) { w.begin(); }},
      {"a mood on the player", resetThree, [](BreatheWindowModel& w) { w.setMood(Mood::calmer); }},
      {"another minute on the player", resetThree, [](BreatheWindowModel& w) { w.anotherMinute(); }},
      {"a mood on the picker", std::nullopt, [](BreatheWindowModel& w) { w.setMood(Mood::calmer); }},
      {"a mood move on the picker", std::nullopt, [](BreatheWindowModel& w) { w.moveMood(1); }},
      {"pause on the picker", std::nullopt, [](BreatheWindowModel& w) { w.togglePause(); }},
      {"ending on the picker", std::nullopt, [](BreatheWindowModel& w) { w.endBreath(); }},
      {"another minute on the picker", std::nullopt, [](BreatheWindowModel& w) { w.anotherMinute(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    appcore::AppModel& model = k.start();
    BreatheWindowModel window(model, c.start);
    // On the player this puts the breath a second into its run before the operation is tried.
    k.kit.exec.advance(1);
    k.kit.store->resetCounts();
    // The state is noted after the breath has begun and the counts are cleared, so any difference
    // below comes from the one operation.
    const auto player = window.player();
    const SessionKey key = window.key();
    const bool paused = window.isPaused();
    int changes = 0;
    Connection counted = window.changed.connect([&] { ++changes; });
    c.act(window);
    EXPECT_EQ(window.step(), c.start ? Step::player : Step::picker);
    EXPECT_EQ(window.player(), player);
    EXPECT_EQ(window.key(), key);
    EXPECT_EQ(window.isPaused(), paused);
    EXPECT_EQ(window.mood(), std::nullopt);
    // An ignored operation must stay silent as well: no change signal, no save and no logged
    // breath.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(k.kit.store->saves("settings"), 0);
    EXPECT_TRUE(breaths(model).empty());
  }
}

TEST(BreatheWindowModelPicker, ChoicesMoveWithinTheirCasesAndBadInputKeepsTheStoredChoice) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  BreatheWindowModel window(model, std::nullopt);
  // The steps run in order on one window, each from the length the last one left. Starting at one,
  // -1 stays, 2 more gives five, 1000 stays at five and key 2 gives three. Keys 0, 4 and -1 leave
  // that three alone, which shows they do not fall back to the first length. Then -1000 goes down
  // to one.
  const struct {
    const char* name;
    std::function<void(BreatheWindowModel&)> act;
    BreathLength length;
  } steps[] = {
      {"down from one", [](BreatheWindowModel& w) { w.moveLength(-1); }, BreathLength::one},
      {"two up", [](BreatheWindowModel& w) { w.moveLength(2); }, BreathLength::five},
      {"far up", [](BreatheWindowModel& w) { w.moveLength(1000); }, BreathLength::five},
      {"key 2", [](BreatheWindowModel& w) { w.selectKey(2); }, BreathLength::three},
      {"key 0", [](BreatheWindowModel& w) { w.selectKey(0); }, BreathLength::three},
      {"key 4", [](BreatheWindowModel& w) { w.selectKey(4); }, BreathLength::three},
      {"key -1", [](BreatheWindowModel& w) { w.selectKey(-1); }, BreathLength::three},
      {"far down", [](BreatheWindowModel& w) { w.moveLength(-1000); }, BreathLength::one},
      {"a length outside the cases", [](BreatheWindowModel& w) { w.select(static_cast<BreathLength>(7)); },
       BreathLength::one},
  };
  for (const auto& s : steps) {
    s.act(window);
    EXPECT_EQ(window.length(), s.length) << s.name;
  }
  window.select(BreathStyle::ground);
  // A value outside the enum is refused and the ground chosen just before is kept; it is not
  // replaced by a default.
  window.select(static_cast<BreathStyle>(9));
  EXPECT_EQ(window.style(), BreathStyle::ground);
  EXPECT_EQ(window.step(), Step::picker);

  // A stale link's key names a style or length the library lacks: the picker with the stored breath.
  for (const SessionKey stale : {SessionKey{static_cast<BreathStyle>(42), BreathLength::three},
                                 SessionKey{BreathStyle::calm, static_cast<BreathLength>(-3)}}) {
    // In each stale key one half is valid, and still the whole key is refused: neither the good
    // style nor the good length is taken over.
    BreatheWindowModel opened(model, stale);
    EXPECT_EQ(opened.step(), Step::picker);
    // The settings hold ground and one minute from the steps above, and a refused key leaves them
    // so.
    EXPECT_EQ(opened.key(), model.settings->session());
    EXPECT_EQ(opened.player(), nullptr);
  }
}

TEST(BreatheWindowModelLifetime, AReleasedModelIsNeverCalledByItsBreathOrItsWait) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  {
    // The inner scope releases the window a second into its breath, with the breath still running.
    auto window = std::make_unique<BreatheWindowModel>(model, resetThree);
    k.kit.exec.advance(1);
  }
  // The breath runs to its end on its own driver and is logged; the model is not called.
  k.kit.exec.advance(scriptLength + 1);
  ASSERT_EQ(breaths(model).size(), 1u);
  // Completed, not ended early: destroying the model does not end the breath, unlike
  // `windowClosed`.
  EXPECT_TRUE(breaths(model)[0].completed);
  // The breath let go of its driver at its end, though no window was left to tell it to.
  EXPECT_EQ(k.drivers(), 0u);

  auto waiting = std::make_unique<BreatheWindowModel>(model, resetThree);
  finishBreath(k, *waiting);
  ASSERT_TRUE(waiting->isWaiting());
  // Released in the middle of the rest, while the move to the done step is still due.
  waiting.reset();
  // One second is longer than the rest, so a wait that was still pending would fire here on the
  // released model.
  k.kit.exec.advance(1);
  // One from each window: the second breath was logged when it finished, and dropping its window
  // neither removed nor repeated it.
  EXPECT_EQ(breaths(model).size(), 2u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
