// What App Intents, App Shortcuts and controls get from the app model: focus sessions started and
// ended from outside, Blocks turned on and off, and the sentences said back.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::AppList;
using domain::Block;
using domain::FocusSession;
using domain::Mode;
using domain::TimeOfDay;
using modeltest::AppModelKit;
using modeltest::siteList;
using modeltest::workBlock;

constexpr double minute = 60;

// Empty when no toast is shown.
std::string toastText(const AppModel& model) { return model.toast.get() ? model.toast.get()->message : ""; }

// The message of a refusal, or what the operation answered instead.
template <class T>
std::string refusal(const Expected<T, ShortcutRefusal>& answer) {
  // This text matches none of the expected messages, so an operation that wrongly succeeds fails
  // the comparison with a readable reason.
  return answer.has_value() ? "(not refused)" : answer.error().message;
}

// The lengths are 25, 50 and 90 minutes. 37 is 12 from 25 and 13 from 50, so it is short, and 38
// is the other way round. 70 is 20 from both 50 and 90 and goes to the shorter. At the far ends a
// plain signed subtraction such as INT64_MIN - 25 would overflow.
TEST(AppModelShortcuts, FocusLengthIsTheNearestOneAndATieGoesToTheShorter) {
  using D = FocusSession::Duration;
  const std::pair<std::int64_t, D> cases[] = {
      {25, D::short_}, {37, D::short_}, {38, D::medium}, {40, D::medium}, {70, D::medium},
      {71, D::long_},  {90, D::long_},  {0, D::short_},  {-5, D::short_}, {INT64_MIN, D::short_},
      {INT64_MAX, D::long_},
  };
  for (const auto& [minutes, expected] : cases) {
    EXPECT_EQ(AppModel::focusDuration(minutes), expected) << minutes;
  }
}

// A started model over a list with a website and a list with nothing in it.
struct FocusFixture {
  AppModelKit kit;
  AppList quiet = siteList("Quiet", {"video.example"});
  AppList empty = siteList("Empty", {});
  std::unique_ptr<AppModel> model;

  // Only fills the store and sets the clock. The model is made in start(), so a test can store
  // more in between, which the model then finds when it starts.
  explicit FocusFixture(double fromOrigin = 0) {
    kit.store->save(quiet);
    kit.store->save(empty);
    kit.clocks->advance(fromOrigin);
  }
  AppModel& start() {
    model = kit.makeModel();
    model->start(false);
    // Saves made while starting are forgotten, so a count of zero later means that the tested
    // operation saved nothing.
    kit.store->resetCounts();
    return *model;
  }
  // Looks at the plan and not at the model's focus, because a session can still be kept there
  // after the plan has stopped running it.
  bool plansFocus() const {
    for (const auto& s : model->plan->sources()) {
      if (s.focusID()) return true;
    }
    return false;
  }
};

// Whether a focus is running is decided by the plan, not by the stored value. If the stored one
// counted, this finished firm session would refuse both the ending and the new start.
TEST(AppModelShortcuts, AStoredFocusThePlanNoLongerRunsDoesNotCount) {
  FocusFixture f;
  // A firm 25-minute session that ended an hour and a half ago: kept, but no longer planned.
  const FocusSession old(UUID(), f.kit.origin - 2 * 3600, FocusSession::Duration::short_, {f.quiet.id}, Mode::firm,
                         false, std::nullopt);
  f.kit.store->set(StoredKey<FocusSession>::focus(), old);
  AppModel& model = f.start();
  ASSERT_EQ(*model.focus, old);

  EXPECT_FALSE(model.runningFocus().has_value());
  Expected<bool, ShortcutRefusal> ended = model.endFocus(ShortcutSurface::shortcut);
  // The message is evaluated only when the assertion fails, so the error is not read from a
  // successful answer.
  ASSERT_TRUE(ended.has_value()) << ended.error().message;
  // With nothing to end the answer is a success that holds false, not a refusal.
  EXPECT_FALSE(*ended);

  // 50 minutes is exactly the medium length. The new session takes the place of the old one both
  // in the model and in the store.
  Expected<FocusSession, ShortcutRefusal> started = model.startFocusFromShortcut(50, {f.quiet.id}, Mode::gentle);
  ASSERT_TRUE(started.has_value()) << started.error().message;
  EXPECT_NE(started->id, old.id);
  EXPECT_EQ(*started, **model.focus);
  EXPECT_EQ(started->duration, FocusSession::Duration::medium);
  EXPECT_EQ(started->mode, Mode::gentle);
  EXPECT_EQ(model.runningFocus(), *started);
  EXPECT_EQ(f.kit.store->value(StoredKey<FocusSession>::focus()), *started);
}

// A list that exists but is empty is refused, whereas ids of deleted lists alone lead to the
// remembered lists. The two must stay apart: someone who picked an empty list should not get a
// focus on other lists.
TEST(AppModelShortcuts, StartingFallsBackToTheSheetsListsAndRefusesNothingToBlock) {
  FocusFixture f;
  const AppList other = siteList("Other", {"games.example"});
  f.kit.store->save(other);
  // The remembered length is long while the request below asks for 25 minutes, so the test can
  // tell that only the lists are taken from the memory.
  f.kit.store->set(StoredKey<domain::FocusMemory>::focusMemory(),
                   domain::FocusMemory({other.id}, FocusSession::Duration::long_, false));
  AppModel& model = f.start();
  // Never saved, so to the model its id is that of a list that no longer exists.
  const AppList deleted = siteList("Gone", {"gone.example"});

  // Lists that hold nothing to block: refused before anything is saved or reconciled.
  Expected<FocusSession, ShortcutRefusal> refused = model.startFocusFromShortcut(25, {f.empty.id}, Mode::firm);
  EXPECT_EQ(refusal(refused), "Pick at least one List with something in it.");
  EXPECT_FALSE(model.focus->has_value());
  EXPECT_EQ(f.kit.store->saves("focus"), 0);
  // No checkpoint means that no pass ran for the refused request.
  EXPECT_EQ(f.kit.store->saves("trustedCheckpoint"), 0);

  // Only deleted lists: the focus sheet's own choice, the remembered list.
  Expected<FocusSession, ShortcutRefusal> started = model.startFocusFromShortcut(25, {deleted.id}, Mode::firm);
  ASSERT_TRUE(started.has_value()) << started.error().message;
  EXPECT_EQ(started->listIDs, std::vector<UUID>{other.id});
  EXPECT_EQ(started->duration, FocusSession::Duration::short_);
  EXPECT_FALSE(started->ultraHard);
  EXPECT_TRUE(f.plansFocus());

  // And now one is running until 09:24:30.
  f.kit.store->resetCounts();
  // The focus began at 08:59:30 and lasts 25 minutes. The message drops the seconds of 09:24:30
  // and does not round up. The request is valid in itself, so the running session is the only
  // reason to refuse it.
  EXPECT_EQ(refusal(model.startFocusFromShortcut(90, {f.quiet.id}, Mode::gentle)),
            "A Focus is already running until 09:24.");
  EXPECT_EQ(**model.focus, *started);
  EXPECT_EQ(f.kit.store->saves("focus"), 0);
}

// Mode decides whether the focus ends, and the surface changes only the wording of the refusal.
// Ultra Hard is a firm session with an extra flag, and its message offers no way to end early.
TEST(AppModelShortcuts, EndingAFocusFromOutsideStopsOnlyAGentleOne) {
  struct Case {
    const char* what;
    Mode mode;
    bool ultraHard;
    ShortcutSurface from;
    std::optional<std::string> refused;  // none: ended
  };
  const Case cases[] = {
      {"gentle", Mode::gentle, false, ShortcutSurface::shortcut, std::nullopt},
      {"firm from a shortcut", Mode::firm, false, ShortcutSurface::shortcut,
       "Focus is Firm until 10:50, so a shortcut can’t turn it off. Ending early takes a 3-minute breath in Vossa."},
      {"firm from the Controls window", Mode::firm, false, ShortcutSurface::controlCenter,
       "Focus is Firm until 10:50, so the Controls window can’t turn it off. Ending early takes a 3-minute breath "
       "in Vossa."},
      {"Ultra Hard from a shortcut", Mode::firm, true, ShortcutSurface::shortcut,
       "Focus is in Ultra Hard mode until 10:50, so a shortcut can’t turn it off. Nothing ends it early."},
  };
  for (const Case& c : cases) {
    FocusFixture f(20 * minute + 30);  // 09:20:00, so a 90-minute focus ends at 10:50
    AppModel& model = f.start();
    model.startFocus(domain::FocusSetup(FocusSession::Duration::long_, {f.quiet.id}, c.mode, c.ultraHard, false));
    // A copy, because the model's own session is changed when it is ended and could not serve as
    // the state before.
    const FocusSession running = **model.focus;
    f.kit.store->resetCounts();

    Expected<bool, ShortcutRefusal> ended = model.endFocus(c.from);

    if (c.refused) {
      EXPECT_EQ(refusal(ended), *c.refused) << c.what;
      EXPECT_EQ(**model.focus, running) << c.what;
      // A refusal leaves the session as it was and runs no pass, so the plan keeps blocking.
      EXPECT_EQ(f.kit.store->saves("trustedCheckpoint"), 0) << c.what;
      EXPECT_TRUE(f.plansFocus()) << c.what;
    } else {
      ASSERT_TRUE(ended.has_value()) << c.what;
      EXPECT_TRUE(*ended);
      // An ended focus is not removed from the model. It keeps its place with the moment of ending
      // noted, and it is the plan that drops it.
      EXPECT_EQ((*model.focus)->endedEarlyAt, f.kit.wall());
      EXPECT_FALSE(f.plansFocus());
    }
    EXPECT_FALSE(model.toast.get().has_value()) << "only the control shows a toast";
  }
}

// The control gets the refusal's text back and also shows it as a toast. No value means that
// nothing was refused, whether a gentle focus ended or none was running.
TEST(AppModelShortcuts, TheFocusControlShowsItsRefusalAsAToast) {
  FocusFixture f(20 * minute + 30);
  AppModel& model = f.start();
  EXPECT_EQ(model.focusControlOff(), std::nullopt) << "nothing running";
  model.startFocus(domain::FocusSetup(FocusSession::Duration::long_, {f.quiet.id}, Mode::firm, true, false));

  const std::string expected =
      "Focus is in Ultra Hard mode until 10:50, so the Controls window can’t turn it off. Nothing ends it early.";
  EXPECT_EQ(model.focusControlOff(), expected);
  EXPECT_EQ(toastText(model), expected);
  // The text of both toasts is the same, so only the id can show that the second refusal put up a
  // new one. It is copied before that second call replaces the toast.
  const UUID first = model.toast.get()->id;
  model.focusControlOff();
  EXPECT_NE(model.toast.get()->id, first) << "asked again, shown again";
  EXPECT_TRUE(f.plansFocus());

  // A gentle focus just ends, without a toast.
  FocusFixture g;
  AppModel& gentle = g.start();
  gentle.startFocus(domain::FocusSetup(FocusSession::Duration::short_, {g.quiet.id}, Mode::gentle, false, false));
  EXPECT_EQ(gentle.focusControlOff(), std::nullopt);
  EXPECT_FALSE(gentle.toast.get().has_value());
  EXPECT_FALSE(g.plansFocus());
}

// A firm or Ultra Hard Block cannot be turned off from a shortcut even outside its hours, and only
// the advice in the message depends on the time. Turning on is refused when there is nothing to
// block. Asking for the state the Block already has is a success that says so.
TEST(AppModelShortcuts, TurningABlockOnOrOffFromAShortcut) {
  struct Case {
    const char* what;
    Block block;
    bool listGone;      // the Block names only a list that was deleted
    double fromOrigin;  // the origin is 08:59:30; +60 s is inside the 09:00-17:00 hours
    bool on;
    std::string answer;  // said, or the refusal's message
    bool refused;
    bool enabledAfter;
  };
  // Starts turned off. Its own websites are cleared here and its lists are swapped below for an
  // unknown id, since either of them would give it something to block.
  Block nothingLeft = workBlock(Mode::gentle, false, false);
  nothingLeft.extraWebsites.clear();
  const Case cases[] = {
      {"firm, outside its hours", workBlock(Mode::firm), false, 0, false,
       "Work is Firm, so a shortcut can’t turn it off. You can turn it off in Vossa.", true, true},
      {"firm, inside its hours", workBlock(Mode::firm), false, 60, false,
       "Work is Firm until 17:00, so a shortcut can’t turn it off. Ending early takes a 3-minute breath in Vossa.",
       true, true},
      {"Ultra Hard, outside its hours", workBlock(Mode::firm, true), false, 0, false,
       "Work is in Ultra Hard mode, so a shortcut can’t turn it off. You can turn Ultra Hard mode off in Vossa, "
       "outside its hours.",
       true, true},
      {"Ultra Hard, inside its hours", workBlock(Mode::firm, true), false, 60, false,
       "Work is in Ultra Hard mode until 17:00, so a shortcut can’t turn it off. Nothing ends it early.", true, true},
      {"gentle and running", workBlock(Mode::gentle), false, 60, false, "Work is off.", false, false},
      {"a firm Block turned on", workBlock(Mode::firm, false, false), false, 60, true, "Work is on.", false, true},
      {"already on", workBlock(Mode::firm), false, 60, true, "Work was already on.", false, true},
      {"already off", workBlock(Mode::gentle, false, false), false, 60, false, "Work was already off.", false, false},
      {"nothing left to block", nothingLeft, true, 60, true, "Pick at least one List.", true, false},
  };
  for (const Case& c : cases) {
    AppModelKit kit;
    Block b = c.block;
    // A new id that belongs to no list in this kit's store, just as if the list had been deleted.
    if (c.listGone) b.listIDs = {UUID()};
    kit.store->save(b);
    kit.clocks->advance(c.fromOrigin);
    auto model = kit.makeModel();
    model->start(false);
    kit.store->resetCounts();

    Expected<std::string, ShortcutRefusal> answer = model->setBlockFromShortcut(b.id, c.on);

    EXPECT_EQ(answer.has_value() ? *answer : answer.error().message, c.answer) << c.what;
    EXPECT_EQ(!answer.has_value(), c.refused) << c.what;
    EXPECT_EQ(model->block(b.id)->isEnabled, c.enabledAfter) << c.what;
    // The stored Block must agree with the one in memory, after a refusal as well as after a
    // change.
    EXPECT_EQ(kit.store->loadBlocks().front().isEnabled, c.enabledAfter) << c.what;
    // The gentle Block goes from on to off and needs one pass. For "already on", and for a
    // refusal, the state before and after is the same and no pass may run.
    const bool changed = c.enabledAfter != c.block.isEnabled;
    EXPECT_EQ(kit.store->saves("trustedCheckpoint"), changed ? 1 : 0) << c.what << ": a pass only after a change";
  }

  // A store without Blocks: an unknown id gets a refusal of its own, before the wish to turn on or
  // off matters.
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  EXPECT_EQ(refusal(model->setBlockFromShortcut(UUID(), true)), "That Block isn’t in Vossa any more.");
}

TEST(AppModelShortcuts, RunningLinesCountOnlyBlocks) {
  FocusFixture f(60);  // 09:00:30
  const Block running = workBlock(Mode::gentle);
  Block later = workBlock(Mode::firm);
  later.name = "Evening";
  // Enabled like the other Block but hours away from its start, so being on must not be mistaken
  // for running.
  later.schedule = domain::Schedule::range(domain::Weekdays::everyDay(), TimeOfDay(18, 0), TimeOfDay(21, 0));
  f.kit.store->save(running);
  f.kit.store->save(later);
  // Both Blocks are saved by now, which they must be for the starting model to find them.
  AppModel& model = f.start();

  EXPECT_TRUE(model.isBlockRunning(std::nullopt));
  EXPECT_TRUE(model.isBlockRunning(running.id));
  EXPECT_FALSE(model.isBlockRunning(later.id));
  EXPECT_EQ(model.blockRunningLine(std::nullopt), "Yes. A Block is running.");
  EXPECT_EQ(model.blockRunningLine(running.id), "Yes. Work is running until 17:00.");
  EXPECT_EQ(model.blockRunningLine(later.id), "No. Evening isn’t running now.");
  EXPECT_EQ(model.blockRunningLine(UUID()), "No.  isn’t running now.") << "a deleted Block has no name";

  // A focus and the Focus filter are not Blocks.
  ASSERT_TRUE(model.setBlockFromShortcut(running.id, false).has_value());
  model.startFocus(domain::FocusSetup(FocusSession::Duration::short_, {f.quiet.id}, Mode::gentle, false, false));
  model.setFocusFilter({f.quiet.id}, Mode::gentle);
  // These are the focus and the filter. "Evening" is still enabled but adds no source before
  // 18:00, so the plan is not empty and yet holds no Block.
  ASSERT_EQ(model.plan->sources().size(), 2u);
  EXPECT_FALSE(model.isBlockRunning(std::nullopt));
  EXPECT_EQ(model.blockRunningLine(std::nullopt), "No. No Block is running now.");
}

// Seconds are added up first and rounded once. 59 + 30 = 89 s gives 1 minute, and 60 + 30 = 90 s
// is exactly one and a half and rounds up to 2. Rounding each breath by itself would give 2 in
// both cases.
TEST(AppModelShortcuts, TodaysNumbersRoundTheMinutesBreathed) {
  for (const auto& [seconds, minutes] : {std::pair{89.0, 1}, std::pair{90.0, 2}}) {
    AppModelKit kit;
    kit.clocks->advance(3600);
    auto model = kit.makeModel();
    model->start(false);
    const domain::SessionKey session{domain::BreathStyle::calm, domain::BreathLength::one};
    auto breath = [&](Date at, double held, bool completed) {
      model->record(domain::ActivityEvent::breath(
          domain::BreathRecord(UUID(), session, domain::BreathEntry::breathe, at, held, completed, std::nullopt)));
    };
    // Takes 30 s less than the wanted total because the unfinished breath below adds them.
    breath(kit.wall(), seconds - 30, true);
    breath(kit.wall(), 30, false);               // counts its seconds, not as a breath
    // A full day back from 09:59:30. Its 600 s would add ten minutes if the day were not checked.
    breath(kit.wall() - 86'400, 600, true);      // yesterday
    model->record(domain::ActivityEvent::stayedOff(domain::StayedOffSource::picker, kit.wall()));

    // One breath, although three were recorded: the unfinished one and yesterday's are not
    // counted.
    EXPECT_EQ(model->todaysNumbersLine(), "1 breaths, " + std::to_string(minutes) +
                                              " minutes breathed, stayed off 1 times.");
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
