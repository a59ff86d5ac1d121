// The pause: its texts at each kind of moment, its steps on virtual time, what it reports to the
// app model and when, and the operations it ignores.
#include <VossaFeatures/Pause/PauseModel.h>

#include <support/BreathKit.h>

#include <VossaCopy/Copy.h>
#include <VossaData/StoredKey.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathtest::BreathKit;
using breathtest::mailbox;
using breathtest::mailboxReach;
using breathtest::studyBlock;
using domain::ActivityEvent;
using domain::BreathLength;
using domain::Mode;
using domain::Mood;
using domain::StayedOffSource;
using domain::UnlockWindow;
using Step = PauseModel::Step;
using Outcome = PauseModel::Outcome;

constexpr double breathLength = breathtest::RecordingBreathingFactory::scriptLength;

// The list holds Mailbox and nothing else, so a Focus filter naming its id blocks that one app. It
// has to be stored before the kit starts, because the cases below look its id up in the running
// model.
domain::AppList mailList() {
  return domain::AppList(UUID(), "Mail", domain::Look{}, std::nullopt, {mailbox}, {}, {}, Date(0));
}

// Runs the breath to its end; answers the executor's time at the finish.
TimeInterval finishBreath(BreathKit& k, PauseModel& pause) {
  // The time is taken inside the handler, not after the loop, so callers can measure waits from
  // the finish itself and not from the end of a 0.1 s slice. The loop covers at most 1000 x 0.1 =
  // 100 s of virtual time. A breath that hasn't reported by then fails the expectation and answers
  // 0. The breath must already have begun.
  std::optional<TimeInterval> finishedAt;
  Connection heard = pause.recordChanged().connect([&](const auto&) { finishedAt = k.kit.exec.now(); });
  for (int i = 0; i < 1000 && !finishedAt; ++i) k.kit.exec.advance(0.1);
  EXPECT_TRUE(finishedAt);
  return finishedAt.value_or(0);
}

// A pause of Mailbox at the check-in after a breath ended early.
std::shared_ptr<PauseModel> atCheckIn(BreathKit& k, PauseTiming timing = PauseTiming::standard) {
  // The kit must have been started, since its model is dereferenced here. Three seconds put the
  // end well inside the breath. After abandon() no time is advanced before the step is checked, so
  // an early end must reach the check-in without the wait that follows a completed breath.
  auto pause = PauseModel::make(mailboxReach(), *k.model, timing);
  pause->begin();
  k.kit.exec.advance(3);
  pause->abandon();
  EXPECT_EQ(pause->step(), Step::checkIn());
  return pause;
}

// Title and context line depend on what blocks the app and how strictly: gentle kinds invite a
// breath, firm kinds refuse first. A rest-again line exists just where a Block supplies an end
// time, so both Focus rows and the unblocked row expect none.
TEST(PauseModelTexts, FollowTheMomentOfTheReach) {
  const std::optional<std::string> none;
  const struct {
    const char* name;
    std::function<void(BreathKit&)> before;   // stored state
    std::function<void(appcore::AppModel&)> after;  // once the model runs
    std::string title;
    std::string contextLine;
    std::optional<std::string> restsAgain;
  } cases[] = {
      {"firm Block", [](BreathKit& k) { k.store(studyBlock(Mode::firm)); }, {}, "Not right now",
       "Study ends at 20:25. A breath can still help.", "Mailbox rests again until 20:25."},
      {"gentle Block", [](BreathKit& k) { k.store(studyBlock(Mode::gentle)); }, {}, "Breathe first",
       "Mailbox is blocked until 20:25 by Study.", "Mailbox rests again until 20:25."},
      {"Ultra Hard Block", [](BreathKit& k) { k.store(studyBlock(Mode::firm, true)); }, {}, "Not right now",
       "Study ends at 20:25. A breath can still help.", "Mailbox rests again until 20:25."},
      {"gentle Focus filter", [](BreathKit& k) { k.store(mailList()); },
       [](appcore::AppModel& m) { m.setFocusFilter({m.lists->front().id}, Mode::gentle); }, "Breathe first",
       "Mailbox is quiet while your Focus is on.", none},
      {"firm Focus filter", [](BreathKit& k) { k.store(mailList()); },
       [](appcore::AppModel& m) { m.setFocusFilter({m.lists->front().id}, Mode::firm); }, "Not right now",
       "Your Focus is on. A breath can still help.", none},
      {"nothing blocked", [](BreathKit&) {}, {}, "Breathe first",
       "Mailbox isn’t blocked any more. The breath is still here if you want it.", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    c.before(k);
    appcore::AppModel& model = k.start();
    // Rows without a second stage leave this std::function empty. Calling an empty one throws,
    // hence the test. The stage has to run before the pause is made, so that the filter is in
    // force for the first reading of the texts.
    if (c.after) c.after(model);
    auto pause = PauseModel::make(mailboxReach(), model);
    EXPECT_EQ(pause->targetName(), "Mailbox");
    EXPECT_EQ(pause->title(), c.title);
    EXPECT_EQ(pause->contextLine(), c.contextLine);
    // The context is spoken before the title, and the title gains a full stop: "Study ends at
    // 20:25. A breath can still help. Not right now."
    EXPECT_EQ(pause->arrivalAnnouncement(), c.contextLine + " " + c.title + ".");
    EXPECT_EQ(pause->restsAgainLine(), c.restsAgain);
    // The pause still stands at its first step here, so there is no footnote even under a firm or
    // Ultra Hard Block.
    EXPECT_EQ(pause->checkInFootnote(), none);
  }
}

TEST(PauseModelTexts, AreReadAfreshWhenTheBlockEndsWhileTheVeilShows) {
  BreathKit k;
  k.store(studyBlock(Mode::gentle, false, domain::TimeOfDay(10, 0)));  // ends 30 s after the kit's start
  auto pause = PauseModel::make(mailboxReach(), k.start());
  EXPECT_EQ(pause->contextLine(), "Mailbox is blocked until 10:00 by Study.");
  // The kit starts at 9:59:30, so 60 s lead to 10:00:30, past the Block's end. The same pause
  // object is asked again, which shows that its texts follow the current state and aren't fixed
  // when it is made.
  k.kit.exec.advance(60);
  EXPECT_EQ(pause->title(), "Breathe first");
  EXPECT_EQ(pause->contextLine(), "Mailbox isn’t blocked any more. The breath is still here if you want it.");
  EXPECT_EQ(pause->restsAgainLine(), std::nullopt);
}

// A firm Block names its end time even after a full breath, and Ultra Hard adds its own sentence.
// A gentle Block explains itself just when the breath was cut short; after a full breath there is
// nothing to explain.
TEST(PauseModelTexts, TheCheckInFootnoteFollowsTheOptions) {
  const struct {
    const char* name;
    domain::Block block;
    bool complete;
    std::optional<std::string> footnote;
  } cases[] = {
      {"gentle, ended early", studyBlock(Mode::gentle), false,
       "You ended the breath early, so Mailbox stays closed for now."},
      {"gentle, completed", studyBlock(Mode::gentle), true, std::nullopt},
      {"firm", studyBlock(Mode::firm), true, "Study ends at 20:25."},
      {"Ultra Hard", studyBlock(Mode::firm, true), false, "Study ends at 20:25. Ultra Hard mode is on."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    k.store(c.block);
    // With immediate timing a completed breath goes on to the check-in without the standard wait.
    // Both branches below can therefore check the step straight away, with no further advance.
    auto pause = PauseModel::make(mailboxReach(), k.start(), PauseTiming::immediate);
    pause->begin();
    if (c.complete)
      finishBreath(k, *pause);
    else
      pause->abandon();
    ASSERT_EQ(pause->step(), Step::checkIn());
    EXPECT_EQ(pause->checkInFootnote(), c.footnote);
  }
}

// The captions setting alone doesn't decide the line. With no voice and no ambience the captions
// count as on although the setting is off, and an ambience without a voice is enough for "Sound
// on".
TEST(PauseModelTexts, TheStatusLineTellsCaptionsAndSound) {
  const struct {
    const char* name;
    std::optional<domain::Voice> voice;
    domain::Ambience ambience;
    appcore::CaptionsSetting captions;
    bool captionsOnInTheBreath;  // switched on in the running breath
    const char* status;
  } cases[] = {
      {"voice, captions off", domain::Voice::lower, domain::Ambience::none, appcore::CaptionsSetting::off, false,
       "Captions off · Sound on · esc ends the breath"},
      {"no sound", std::nullopt, domain::Ambience::none, appcore::CaptionsSetting::off, false,
       "Captions on · Sound off · esc ends the breath"},
      {"rain, captions always", std::nullopt, domain::Ambience::rain, appcore::CaptionsSetting::always, false,
       "Captions on · Sound on · esc ends the breath"},
      {"captions turned on in the breath", domain::Voice::lower, domain::Ambience::none,
       appcore::CaptionsSetting::off, true, "Captions on · Sound on · esc ends the breath"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BreathKit k;
    k.sound(c.voice, c.ambience, c.captions);
    auto pause = PauseModel::make(mailboxReach(), k.start());
    // The player exists once the breath has begun, so the last row must begin before it can reach
    // the session. That row shows the line following the session's switch while the stored setting
    // stays off.
    if (c.captionsOnInTheBreath) {
      pause->begin();
      pause->player()->session().setCaptionsOn(true);
    }
    EXPECT_EQ(pause->statusLine(), c.status);
  }
}

// This is the longest path through the model: picker, player, a wait, check-in, then an opened
// window. It is followed by calls that come too late and must leave the first outcome as it is.
TEST(PauseModelFlow, ACompletedGentleBreathRestsThenOffersTheWindowsAndOpensOnce) {
  BreathKit k;
  k.store(studyBlock(Mode::gentle));
  // This is stored before the start so that the model finds it as the last window used. It comes
  // back further down as the preselected window of the check-in options.
  k.kit.store->set(data::StoredKey<UnlockWindow>::lastUnlockWindow(), UnlockWindow::fifteen);
  appcore::AppModel& model = k.start();
  auto pause = PauseModel::make(mailboxReach(), model);
  ASSERT_EQ(pause->step(), Step::picker());
  // Keys count positions from 1 among one, three and five minutes, so key 2 gives three minutes,
  // as the player's session key confirms.
  pause->selectKey(2);
  pause->begin();
  EXPECT_EQ(pause->step(), Step::player());
  ASSERT_TRUE(pause->player());
  EXPECT_EQ(pause->player()->key(), (domain::SessionKey{domain::BreathStyle::calm, BreathLength::three}));
  EXPECT_EQ(pause->player()->entry(), domain::BreathEntry::pause);

  const TimeInterval finished = finishBreath(k, *pause);
  // The two readings enclose the standard wait: 0.599 s after the finish the player still shows,
  // and at 0.6 s the check-in has come.
  k.kit.exec.advanceTo(finished + 0.599);
  EXPECT_EQ(pause->step(), Step::player());
  k.kit.exec.advanceTo(finished + 0.6);
  EXPECT_EQ(pause->step(), Step::checkIn());
  // A full breath under a gentle Block offers three windows, with the stored fifteen preselected,
  // and needs no footnote.
  EXPECT_EQ(pause->options(),
            domain::CheckInOptions({UnlockWindow::five, UnlockWindow::ten, UnlockWindow::fifteen}, UnlockWindow::fifteen,
                                   domain::CheckInOptions::Footnote::none()));
  ASSERT_TRUE(pause->record());
  EXPECT_TRUE(pause->record()->completed);
  ASSERT_EQ(k.count<ActivityEvent::Breath>(), 1u);

  // The mood lands on the logged breath.
  pause->setMood(Mood::calmer);
  EXPECT_EQ(model.events->back().as<ActivityEvent::Breath>()->record.mood, Mood::calmer);

  // Opening leaves the step at the check-in and changes the outcome instead. The grant and the
  // single "finish" call to the blocking side are expected at once, with no time advanced.
  pause->open(UnlockWindow::ten);
  EXPECT_EQ(pause->outcome(), Outcome::opened(UnlockWindow::ten));
  EXPECT_EQ(pause->step(), Step::checkIn());
  ASSERT_EQ(model.grants->size(), 1u);
  EXPECT_EQ(model.grants->front().window, UnlockWindow::ten);
  EXPECT_EQ(k.kit.blocking->count("finish"), 1);

  // One outcome only.
  pause->stayOff();
  pause->open(UnlockWindow::five);
  // Five seconds are longer than the 1.6 s hold of a stay-off, so a report scheduled by the late
  // stayOff() would have come out before the counts are read.
  k.kit.exec.advance(5);
  EXPECT_EQ(pause->outcome(), Outcome::opened(UnlockWindow::ten));
  EXPECT_EQ(model.grants->size(), 1u);
  EXPECT_EQ(k.count<ActivityEvent::StayedOff>(), 0u);
  EXPECT_EQ(k.kit.blocking->count("finish"), 1);
}

// An unfinished breath leaves the options without a window, so the way on from this check-in is to
// stay off.
TEST(PauseModelFlow, AnEarlyEndGoesToTheCheckInAtOnceWithNothingToOpen) {
  BreathKit k;
  k.store(studyBlock(Mode::gentle));
  k.start();
  auto pause = atCheckIn(k);
  EXPECT_EQ(pause->options(),
            domain::CheckInOptions({}, std::nullopt, domain::CheckInOptions::Footnote::needsFullBreath()));
  EXPECT_FALSE(pause->record()->completed);

  // The window isn't among the options, so the request is dropped: no outcome is set and no grant
  // is made. The pause stays usable, as the stayOff() after it shows.
  pause->open(UnlockWindow::ten);
  EXPECT_EQ(pause->outcome(), std::nullopt);
  EXPECT_TRUE(k.model->grants->empty());

  pause->stayOff();
  // The number already includes this stay-off, although its event isn't logged until the hold has
  // passed: 0 logged + 1 = 1.
  EXPECT_EQ(pause->step(), Step::stayedOff(1));
  EXPECT_EQ(pause->outcome(), Outcome::stayedOff(StayedOffSource::checkIn));
  pause->stayOff();
  pause->open(UnlockWindow::ten);
  // Two seconds take the clock past the 1.6 s hold. One event after it shows that the second
  // stayOff() scheduled no report of its own.
  k.kit.exec.advance(2);
  ASSERT_EQ(k.count<ActivityEvent::StayedOff>(), 1u);
  EXPECT_EQ(k.model->events->back().as<ActivityEvent::StayedOff>()->source, StayedOffSource::checkIn);
  EXPECT_TRUE(k.model->grants->empty());
  EXPECT_EQ(k.kit.blocking->count("finish"), 1);
}

// Step and outcome change at once, while the event and the "finish" call wait for the hold. That
// pending report must not depend on the pause staying alive, because its view may be closed in the
// meantime.
TEST(PauseModelFlow, TheStayOffIsReportedAfterTheHoldEvenWhenThePauseIsGone) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  // Two logged stay-offs make the number worth checking: the pause must show 2 + 1 = 3 before its
  // own event exists.
  for (int i = 0; i < 2; ++i) model.record(ActivityEvent::stayedOff(StayedOffSource::picker, k.kit.wall() - 3600));

  auto pause = PauseModel::make(mailboxReach(), model);
  const TimeInterval start = k.kit.exec.now();
  pause->stayOff();
  EXPECT_EQ(pause->step(), Step::stayedOff(3));
  EXPECT_EQ(pause->outcome(), Outcome::stayedOff(StayedOffSource::picker));
  k.kit.exec.advance(1.0);
  // The last owner lets go 1.0 s into the hold. The report is still due at 1.6 s counted from
  // stayOff(), not from the release, which is why the limits below are computed from the start
  // time.
  pause.reset();
  k.kit.exec.advanceTo(start + 1.599);
  EXPECT_EQ(k.count<ActivityEvent::StayedOff>(), 2u);
  EXPECT_EQ(k.kit.blocking->count("finish"), 0);
  k.kit.exec.advanceTo(start + 1.6);
  EXPECT_EQ(k.count<ActivityEvent::StayedOff>(), 3u);
  EXPECT_EQ(k.kit.blocking->count("finish"), 1);
  // Well past the hold the count is unchanged, so the report was made once and isn't repeated.
  k.kit.exec.advance(10);
  EXPECT_EQ(k.count<ActivityEvent::StayedOff>(), 3u);

  // Without a hold the report is made at once.
  auto now = PauseModel::make(mailboxReach(), model, PauseTiming::immediate);
  now->stayOff();
  EXPECT_EQ(now->step(), Step::stayedOff(4));
  EXPECT_EQ(k.count<ActivityEvent::StayedOff>(), 4u);
  EXPECT_EQ(k.kit.blocking->count("finish"), 2);
}

// The two waits end differently. The one before the check-in ends with the pause, while the
// stay-off report outlives the pause but is dropped when the app model is gone.
TEST(PauseModelFlow, WaitsOutliveNeitherTheirPauseNorTheAppModel) {
  BreathKit k;
  k.store(studyBlock(Mode::gentle));
  k.start();
  // A check-in wait whose pause is released does nothing.
  auto pause = PauseModel::make(mailboxReach(), *k.model);
  pause->begin();
  finishBreath(k, *pause);
  // The wait for the check-in is still pending when the pointer is reset. If it held a strong
  // reference, the pause would stay alive and the weak pointer wouldn't expire.
  std::weak_ptr<PauseModel> gone = pause;
  pause.reset();
  EXPECT_TRUE(gone.expired());
  // One second goes past the moment at which the wait of 0.6 s would have fired. The breath logged
  // at the finish stays the one breath in the log.
  k.kit.exec.advance(1);
  EXPECT_EQ(k.count<ActivityEvent::Breath>(), 1u);

  // A stay-off report whose app model is gone is dropped.
  auto last = PauseModel::make(mailboxReach(), *k.model);
  last->stayOff();
  k.kit.exec.advance(0.5);
  // The model goes 0.5 s into the 1.6 s hold. Time then runs on beyond the hold, so a report that
  // still used the model would run here.
  k.model.reset();
  k.kit.exec.advance(5);
  EXPECT_EQ(k.kit.blocking->count("finish"), 0);
}

TEST(PauseModelStart, AnUnlockJustEndedStartsAtTheEndedStepElseThePickerWithTheLastLength) {
  BreathKit k;
  appcore::AppModel& model = k.start();
  const Date wall = k.kit.wall();
  // A fifteen-minute window that began 17 minutes ago ended 2 minutes ago, which is recent enough
  // for the pause to start at the ended step.
  model.record(ActivityEvent::unlock(domain::UnlockGrant(UUID(), domain::UnlockTarget::app(mailbox.id), std::nullopt,
                                                         std::nullopt, wall - 17 * 60, UnlockWindow::fifteen)));
  // The picker starts with the length of this breath. It is logged after the unlock although it is
  // dated earlier, so the unlock has to be found even though it isn't the last entry.
  model.record(ActivityEvent::breath(domain::BreathRecord(UUID(), {domain::BreathStyle::calm, BreathLength::five},
                                                          domain::BreathEntry::pause, wall - 3600, 300, true,
                                                          std::nullopt)));

  auto pause = PauseModel::make(mailboxReach(), model);
  ASSERT_EQ(pause->step(), Step::ended(UnlockWindow::fifteen));
  // The title's minutes come from the window carried by the step, so the text names the unlock
  // that ended and not the length of the next breath.
  EXPECT_EQ(copy::Copy::Pause::endedTitle(domain::minutes(pause->step().as<Step::Ended>()->window)),
            "That’s your 15 minutes.");
  EXPECT_EQ(pause->length(), BreathLength::five);
  pause->breatheAgain();
  EXPECT_EQ(pause->step(), Step::picker());

  // Another target has no unlock behind it.
  blocking::Reach other = mailboxReach();
  // An unlock counts just for the app it was given to, so this one starts at the picker. The last
  // length isn't tied to a target, so five minutes carries over.
  other.target = blocking::ReachTarget::app(blocking::AppIdentity{"com.example.chat", "Chat", 7, std::nullopt});
  auto fresh = PauseModel::make(other, model);
  EXPECT_EQ(fresh->step(), Step::picker());
  EXPECT_EQ(fresh->length(), BreathLength::five);
}

TEST(PauseModelPicker, LengthsMoveWithinTheThreeAndKeysPickByPosition) {
  BreathKit k;
  auto pause = PauseModel::make(mailboxReach(), k.start());
  // No breath has been logged in this kit, so the length starts at one minute, which the first row
  // relies on.
  ASSERT_EQ(pause->length(), BreathLength::one);
  // All rows act on the same pause, so a row starts from the length the one before it left, and
  // their order matters. Moves stop at the ends and don't wrap: from three, right by 5 gives five.
  // Keys 0 and 9 match no position and leave the length alone.
  const struct {
    const char* name;
    std::function<void(PauseModel&)> act;
    BreathLength length;
  } steps[] = {
      {"left from one", [](PauseModel& p) { p.moveLength(-1); }, BreathLength::one},
      {"key 2", [](PauseModel& p) { p.selectKey(2); }, BreathLength::three},
      {"right by 5", [](PauseModel& p) { p.moveLength(5); }, BreathLength::five},
      {"right from five", [](PauseModel& p) { p.moveLength(1); }, BreathLength::five},
      {"key 0", [](PauseModel& p) { p.selectKey(0); }, BreathLength::five},
      {"key 9", [](PauseModel& p) { p.selectKey(9); }, BreathLength::five},
      {"key 1", [](PauseModel& p) { p.selectKey(1); }, BreathLength::one},
      {"right by 1000", [](PauseModel& p) { p.moveLength(1000); }, BreathLength::five},
      {"left by 1000", [](PauseModel& p) { p.moveLength(-1000); }, BreathLength::one},
      {"right by the most", [](PauseModel& p) { p.moveLength(INT_MAX); }, BreathLength::five},
      {"left by the most", [](PauseModel& p) { p.moveLength(INT_MIN); }, BreathLength::one},
      {"left from three", [](PauseModel& p) { p.select(BreathLength::three), p.moveLength(-1); }, BreathLength::one},
  };
  for (const auto& s : steps) {
    s.act(*pause);
    EXPECT_EQ(pause->length(), s.length) << s.name;
  }
}

// The moods run calmer, same, restless. Without a mood, a move to the right enters at calmer,
// while a move to the left, or by zero, enters at restless. With a mood set, moves stop at the two
// ends.
TEST(PauseModelCheckIn, MoodsMoveWithinTheThreeAndLandOnTheBreath) {
  BreathKit k;
  k.start();
  auto pause = atCheckIn(k);
  // These rows also build on one another, so the two clearing rows are needed to get back to the
  // state without a mood.
  const struct {
    const char* name;
    std::function<void(PauseModel&)> act;
    std::optional<Mood> mood;
  } steps[] = {
      {"right without a mood", [](PauseModel& p) { p.moveMood(1); }, Mood::calmer},
      {"cleared", [](PauseModel& p) { p.setMood(std::nullopt); }, std::nullopt},
      {"zero without a mood", [](PauseModel& p) { p.moveMood(0); }, Mood::restless},
      {"right from restless", [](PauseModel& p) { p.moveMood(1); }, Mood::restless},
      {"left", [](PauseModel& p) { p.moveMood(-1); }, Mood::same},
      {"left by 1000", [](PauseModel& p) { p.moveMood(-1000); }, Mood::calmer},
      {"right by the most", [](PauseModel& p) { p.moveMood(INT_MAX); }, Mood::restless},
      {"cleared again", [](PauseModel& p) { p.setMood(std::nullopt); }, std::nullopt},
      {"left without a mood", [](PauseModel& p) { p.moveMood(-1); }, Mood::restless},
  };
  for (const auto& s : steps) {
    s.act(*pause);
    EXPECT_EQ(pause->mood(), s.mood) << s.name;
    // The breath logged at the early end is still the last event. Reading it back after each step
    // shows that the mood is written into that record, and that clearing it removes it there too.
    EXPECT_EQ(k.model->events->back().as<ActivityEvent::Breath>()->record.mood, s.mood) << s.name;
  }
}

// Everything a pause shows and reports, to compare before and after ignored operations.
struct Seen {
  Step step;
  BreathLength length;
  std::optional<Outcome> outcome;
  std::optional<Mood> mood;
  // Counting events of every kind lets an unexpected entry show up, whichever operation caused it.
  std::size_t events;
  int finished;
  // The defaulted comparison covers all six members, so a member added later is compared without
  // further work.
  bool operator==(const Seen&) const = default;
};

// The values are matched to the members by position, so the order here must stay that of the
// struct. The app model must be running.
Seen seen(BreathKit& k, const PauseModel& pause) {
  return {pause.step(),    pause.length(),           pause.outcome(),
          pause.mood(),    k.model->events->size(), k.kit.blocking->count("finish")};
}

TEST(PauseModelBadInput, OperationsOutsideTheirStepsChangeNothing) {
  using Op = std::function<void(PauseModel&)>;
  // The arguments are chosen so that an accepted call would show. These pauses start at one
  // minute, so five minutes, key 3 and a move to the right would each give another length.
  const Op select = [](PauseModel& p) { p.select(BreathLength::five); };
  const Op selectKey = [](PauseModel& p) { p.selectKey(3); };
  const Op moveLength = [](PauseModel& p) { p.moveLength(1); };
  const Op begin = [](PauseModel& p) { p.begin(); };
  const Op togglePause = [](PauseModel& p) { p.togglePause(); };
  const Op abandon = [](PauseModel& p) { p.abandon(); };
  const Op endBreath = [](PauseModel& p) { p.endBreath(); };
  const Op setMood = [](PauseModel& p) { p.setMood(Mood::same); };
  const Op moveMood = [](PauseModel& p) { p.moveMood(1); };
  const Op open = [](PauseModel& p) { p.open(UnlockWindow::ten); };
  const Op stayOff = [](PauseModel& p) { p.stayOff(); };
  const Op breatheAgain = [](PauseModel& p) { p.breatheAgain(); };

  // A row lists the operations that have no meaning at its step and leaves out those that do. The
  // player row, for example, omits togglePause, abandon and endBreath. A new operation of the
  // model belongs in the rows of the steps that must ignore it.
  const struct {
    const char* step;
    std::function<std::shared_ptr<PauseModel>(BreathKit&)> reach;
    std::vector<Op> ignored;
  } cases[] = {
      {"picker", [](BreathKit& k) { return PauseModel::make(mailboxReach(), *k.model); },
       {togglePause, abandon, endBreath, setMood, moveMood, open, breatheAgain}},
      {"player",
       [](BreathKit& k) {
         auto p = PauseModel::make(mailboxReach(), *k.model);
         p->begin();
         return p;
       },
       {select, selectKey, moveLength, begin, setMood, moveMood, open, stayOff, breatheAgain}},
      {"check-in after an early end", [](BreathKit& k) { return atCheckIn(k); },
       {select, selectKey, moveLength, begin, togglePause, abandon, endBreath, open, breatheAgain}},
      {"stayed off",
       [](BreathKit& k) {
         // Immediate timing makes the report at once, so its event and its "finish" call are
         // already part of the first snapshot and can't be mistaken for an effect of the ignored
         // operations.
         auto p = PauseModel::make(mailboxReach(), *k.model, PauseTiming::immediate);
         p->stayOff();
         return p;
       },
       {select, selectKey, moveLength, begin, togglePause, abandon, endBreath, setMood, moveMood, open, stayOff,
        breatheAgain}},
      {"ended",
       [](BreathKit& k) {
         // A five-minute window that began 7 minutes ago has been over for 2 minutes, so the pause
         // starts at the ended step. stayOff and breatheAgain are missing from this row's list
         // because they are the ways out.
         k.model->record(ActivityEvent::unlock(domain::UnlockGrant(UUID(), domain::UnlockTarget::app(mailbox.id),
                                                                   std::nullopt, std::nullopt,
                                                                   k.kit.wall() - 7 * 60, UnlockWindow::five)));
         return PauseModel::make(mailboxReach(), *k.model);
       },
       {select, selectKey, moveLength, begin, togglePause, abandon, endBreath, setMood, moveMood, open}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    BreathKit k;
    k.store(studyBlock(Mode::gentle));
    k.start();
    auto pause = c.reach(k);
    const Seen before = seen(k, *pause);
    int changes = 0;
    // The snapshot would miss a change that is undone again, or a signal sent without a change.
    // Counting the signal catches both.
    Connection counting = pause->changed.connect([&] { ++changes; });
    // The operations run one after another on the same pause without a reset, so an accepted one
    // could also disturb those after it. When this fails, look at the first of the list.
    for (const Op& op : c.ignored) op(*pause);
    EXPECT_EQ(seen(k, *pause), before);
    EXPECT_EQ(changes, 0);
  }
}

TEST(PauseModelBadInput, AReachForAHostNothingBlocksRunsThroughToItsStayOff) {
  BreathKit k;
  k.store(studyBlock(Mode::gentle));
  appcore::AppModel& model = k.start();
  blocking::Reach site = mailboxReach();
  // The host is given with capitals and a final dot on purpose: the target's name must come out as
  // "gone.example".
  site.target = blocking::ReachTarget::website("Gone.Example.", *blocking::KnownBrowser::named("com.google.Chrome"));
  auto pause = PauseModel::make(site, model);
  EXPECT_EQ(pause->targetName(), "gone.example");
  pause->begin();
  // The breath is paused before it is abandoned, so this also covers an early end from the paused
  // state.
  pause->togglePause();
  pause->abandon();
  ASSERT_EQ(pause->step(), Step::checkIn());
  // The breath was cut short, so no window is on offer and the request sets no outcome. The pause
  // can still be left by staying off.
  pause->open(UnlockWindow::five);
  EXPECT_EQ(pause->outcome(), std::nullopt);
  pause->stayOff();
  k.kit.exec.advance(2);
  EXPECT_EQ(k.count<ActivityEvent::StayedOff>(), 1u);
  EXPECT_TRUE(model.grants->empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
