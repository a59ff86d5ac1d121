// Focus sessions, ending sources early and emergency exits through the app model.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::ActiveSource;
using domain::Block;
using domain::Mode;
using domain::Strictness;
using domain::TimeOfDay;
using modeltest::AppModelKit;

constexpr double hour = 3600;
constexpr double day = 86'400;
// From the kit's origin (Monday 2 March 2026, 08:59:30 UTC) to 19:00:00 the same day.
constexpr double toSevenPM = 36'030;

// Blocks made here share one website, so tests vary the name, schedule, Mode and Ultra Hard flag.
// Mode and ultraHard are separate inputs: a firm Block with the flag set shows up in the plan with
// Strictness::ultraHard. `from` may be later than `to`, as in 22:00 to 07:00, which gives a window
// across midnight.
Block makeBlock(std::string name, domain::WeekdaySet days, TimeOfDay from, TimeOfDay to, Mode mode, bool ultraHard) {
  return modeltest::testBlock({.name = std::move(name),
                               .websites = {"news.example"},
                               .schedule = domain::Schedule::range(std::move(days), from, to),
                               .mode = mode,
                               .ultraHard = ultraHard});
}

// The window is 18:00 to 21:00, so a clock advanced by toSevenPM stands exactly one hour inside
// it.
Block evening(Mode mode = Mode::firm, bool ultraHard = false) {
  return makeBlock("Evening", domain::Weekdays::everyDay(), TimeOfDay(18, 0), TimeOfDay(21, 0), mode, ultraHard);
}

domain::AppList quietList() { return modeltest::testList({.name = "Quiet", .websites = {"video.example"}}); }

// The setup refers to the list by id alone, so the tests save the list to the kit's store before
// the model starts.
domain::FocusSetup setup(const domain::AppList& list, Mode mode, bool ultraHard = false) {
  return domain::FocusSetup(domain::FocusSession::Duration::short_, {list.id}, mode, ultraHard, false);
}

// The plan's source for the Block or the focus, which must be there.
const ActiveSource& sourceOf(const AppModel& model, const UUID& id) {
  // Matching either id lets one helper serve Blocks and focuses. The reference points into the
  // current plan, so callers that need the source after the plan has changed keep a copy.
  for (const ActiveSource& s : model.plan->sources()) {
    if (s.blockID() == id || s.focusID() == id) return s;
  }
  // ADD_FAILURE records the failure without leaving the function, so a source must still be
  // returned. This relies on the plan having at least one source.
  ADD_FAILURE() << "no source";
  return model.plan->sources().front();
}

// Unlike sourceOf, this treats absence as an ordinary answer, so tests can check that a source has
// left the plan.
bool plans(const AppModel& model, const UUID& id) {
  for (const ActiveSource& s : model.plan->sources()) {
    if (s.blockID() == id || s.focusID() == id) return true;
  }
  return false;
}

// No toast reads as an empty string, so a missing toast shows up as a failed text comparison
// instead of an access to an empty optional.
std::string toastText(const AppModel& model) { return model.toast.get() ? model.toast.get()->message : ""; }

TEST(AppModelEndEarly, AFirmBlockEndsForThisOccurrenceWithAnEventAndAToast) {
  AppModelKit kit;
  Block b = evening();
  kit.store->save(b);
  // The clock moves before the model is made, so the first pass already finds the Block running.
  kit.clocks->advance(toSevenPM);
  auto model = kit.makeModel();
  model->start(false);
  // This is a copy, because endEarly takes the source out of the plan that sourceOf's reference
  // points into.
  const ActiveSource source = sourceOf(*model, b.id);
  // 19:00 less an hour is the start of the window. The ended occurrence is recorded by Block id
  // and this start, which makes tomorrow's 18:00 occurrence a different one.
  const Date sixPM = kit.wall() - hour;
  ASSERT_EQ(source.occurrenceStart, sixPM);

  model->endEarly(source);

  ASSERT_EQ(model->endedOccurrences->size(), 1u);
  EXPECT_EQ(model->endedOccurrences->front().blockID, b.id);
  EXPECT_EQ(model->endedOccurrences->front().occurrenceStart, sixPM);
  // The ending has to reach the store as well as the model's own list, and the two must be equal.
  EXPECT_EQ(kit.store->value(StoredKey<std::vector<domain::EndedOccurrence>>::endedOccurrences()),
            *model->endedOccurrences);
  ASSERT_FALSE(model->events->empty());
  EXPECT_EQ(model->events->back(), domain::ActivityEvent::endedEarly("Evening", kit.wall()));
  EXPECT_EQ(toastText(*model), "Evening ended. That’s okay.");
  EXPECT_FALSE(plans(*model, b.id));
  EXPECT_FALSE(model->isGuarded(b));
}

TEST(AppModelEndEarly, GentleAndUltraHardSourcesAreNotEndedThisWay) {
  // Both Blocks must be refused although the second has Mode::firm, so the Block's mode alone
  // can't decide. The strictness that includes the Ultra Hard flag does.
  for (const Block& b : {evening(Mode::gentle), evening(Mode::firm, true)}) {
    AppModelKit kit;
    kit.store->save(b);
    kit.clocks->advance(toSevenPM);
    auto model = kit.makeModel();
    model->start(false);
    const ActiveSource source = sourceOf(*model, b.id);
    // Starting the model may already have added runs and events; the Ultra Hard Block has a run by
    // now. The checks after the call therefore compare with these copies and not with zero.
    const auto runs = *model->runs;
    const std::size_t events = model->events->size();

    model->endEarly(source);

    EXPECT_TRUE(model->endedOccurrences->empty()) << static_cast<int>(b.mode);
    EXPECT_EQ(*model->runs, runs);
    EXPECT_EQ(model->events->size(), events);
    EXPECT_FALSE(model->toast.get().has_value());
    EXPECT_TRUE(plans(*model, b.id));
  }
}

TEST(AppModelEmergencyExit, TheToastSaysWhenTheBlockIsBack) {
  struct Case {
    const char* zone;
    Block block;
    double fromOrigin;  // when the exit is taken
    const char* toast;
  };
  // The gap after Monday means the next start is neither today nor tomorrow, so the toast has to
  // name the weekday.
  const domain::WeekdaySet mondayFriday{domain::Weekday::monday, domain::Weekday::friday};
  // Offsets count from 08:59:30, hence the odd 30 seconds: 1830 s gives 09:30:00 on Monday, 75'630
  // s (21 h and 30 s) gives 06:00:00 on Tuesday, and 5430 s gives 10:30:00 UTC, which is 11:30 in
  // Madrid.
  const Case cases[] = {
      // Monday 09:30 in a 09:00-10:00 window.
      {"UTC", makeBlock("Morning", domain::Weekdays::everyDay(), TimeOfDay(9, 0), TimeOfDay(10, 0), Mode::firm, true),
       1830, "Morning ended. That’s okay. It’ll be back tomorrow at 09:00."},
      // Tuesday 06:00 in the night window that began on Monday: back at 22:00 the same day.
      {"UTC", makeBlock("Night", domain::Weekdays::everyDay(), TimeOfDay(22, 0), TimeOfDay(7, 0), Mode::firm, true),
       75'630, "Night ended. That’s okay. It’ll be back at 22:00."},
      {"UTC", makeBlock("Morning", mondayFriday, TimeOfDay(9, 0), TimeOfDay(10, 0), Mode::firm, true), 1830,
       "Morning ended. That’s okay. It’ll be back on Friday at 09:00."},
      // Madrid is an hour ahead: Monday 11:30 local in a 11:00-12:00 window.
      {"Europe/Madrid", makeBlock("Late", domain::Weekdays::everyDay(), TimeOfDay(11, 0), TimeOfDay(12, 0), Mode::firm, true),
       5430, "Late ended. That’s okay. It’ll be back tomorrow at 11:00."},
  };
  for (const Case& c : cases) {
    AppModelKit kit;
    kit.store->save(c.block);
    kit.clocks->advance(c.fromOrigin);
    // The calendar has to be replaced before the model is built, so the model is constructed from
    // the changed environment instead of through makeModel. The zone decides which window the
    // clock falls in and which local time the toast names.
    AppEnvironment env = kit.environment();
    env.calendarSource =
        std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar(c.zone), Locale("en_GB"));
    AppModel model(env, kit.exec);
    model.start(false);
    // A missing source must stop here, or sourceOf would hand back an unrelated one. A fatal check
    // returns from the whole test, so the remaining cases are then skipped.
    ASSERT_TRUE(plans(model, c.block.id)) << c.toast;
    const ActiveSource source = sourceOf(model, c.block.id);
    ASSERT_EQ(source.strictness, Strictness::ultraHard);
    ASSERT_FALSE(model.runs->empty());

    EXPECT_TRUE(model.useEmergencyExit(source));

    EXPECT_EQ(toastText(model), c.toast);
    EXPECT_FALSE(plans(model, c.block.id));
    EXPECT_TRUE(model.runs->empty()) << "the Block's run is dropped";
    EXPECT_EQ(kit.store->value(StoredKey<std::vector<domain::UltraHardRun>>::ultraHardRuns()),
              std::vector<domain::UltraHardRun>{});
    EXPECT_EQ(model.events->back(), domain::ActivityEvent::emergencyExit(c.block.name, kit.wall()));
    // Two exits a month are allowed and none was used before, so this one leaves one.
    EXPECT_EQ(model.emergencyExitsLeft(), 1);
    EXPECT_EQ(kit.secure->readResult<domain::EmergencyExitLedger>(data::SecureStore::emergencyExitLedgerAccount).value,
              *model.ledger);
  }
}

TEST(AppModelEmergencyExit, TwoAMonthOnTheLedgerClockAndNeverForLesserSources) {
  AppModelKit kit;
  domain::AppList list = quietList();
  kit.store->save(list);
  kit.store->save(evening());
  // Both recorded exits fall in March: a day before the origin is Sunday the 1st at 08:59:30, and
  // an hour before it is Monday the 2nd at 07:59:30. The month's allowance is used up before the
  // model starts.
  kit.secure->setEmergencyExitLedger(domain::EmergencyExitLedger{{kit.origin - day, kit.origin - hour}, kit.origin});
  kit.clocks->advance(toSevenPM);
  auto model = kit.makeModel();
  model->start(false);

  // No focus has been started yet, so the evening Block is the source at the front.
  const ActiveSource firm = model->plan->sources().front();
  EXPECT_FALSE(model->useEmergencyExit(firm)) << "a firm source ends early instead";

  model->startFocus(setup(list, Mode::firm, true));
  const ActiveSource focus = sourceOf(*model, (*model->focus)->id);
  ASSERT_EQ(focus.strictness, Strictness::ultraHard);
  // A refused exit must leave the secure store untouched, which the write counter shows even if
  // the same ledger were written again.
  const int writes = kit.secure->writes;
  EXPECT_FALSE(model->useEmergencyExit(focus)) << "the third in March";
  EXPECT_EQ(kit.secure->writes, writes);
  EXPECT_TRUE(plans(*model, focus.focusID().value()));
  EXPECT_FALSE(model->toast.get().has_value());

  // Setting the wall clock back a week gives no exit back.
  kit.clocks->moveWallClock(-7 * day);
  model->refresh();
  // The wall clock now reads Monday 23 February, a month with no recorded exit, and the exit is
  // still refused. The month can't be taken from the wall clock alone.
  EXPECT_FALSE(model->useEmergencyExit(focus));

  // On the 1st of April (the wall clock put right again) the allowance is back.
  kit.clocks->moveWallClock(7 * day);
  kit.clocks->advance(29 * day + 5 * hour);  // Wednesday 1 April, 00:00:00
  model->refresh();
  // The April exit is taken on a focus started now, with its source read afresh from the new plan.
  model->startFocus(setup(list, Mode::firm, true));
  const ActiveSource april = sourceOf(*model, (*model->focus)->id);
  EXPECT_TRUE(model->useEmergencyExit(april));
  EXPECT_EQ(toastText(*model), "Focus ended. That’s okay.") << "a focus has no return time";
  // An ended focus stays in the model, marked with the time it ended. It is the plan that drops
  // it.
  EXPECT_EQ((*model->focus)->endedEarlyAt, kit.wall());
  EXPECT_FALSE(plans(*model, april.focusID().value()));
}

TEST(AppModelFocus, ANewFocusReplacesOnlyAGentleOne) {
  AppModelKit kit;
  domain::AppList list = quietList();
  kit.store->save(list);
  auto model = kit.makeModel();
  model->start(false);

  model->startFocus(setup(list, Mode::gentle));
  // The first star reads the model's value, the second the session in the optional. The copy keeps
  // the gentle session comparable after its replacement.
  const domain::FocusSession gentle = **model->focus;
  EXPECT_EQ(gentle.startedAt, kit.wall());
  EXPECT_EQ(kit.store->saves("focus"), 1);
  EXPECT_EQ(kit.store->saves("focusMemory"), 1);

  kit.exec.advance(60);
  model->startFocus(setup(list, Mode::firm));
  const domain::FocusSession firm = **model->focus;
  EXPECT_NE(firm.id, gentle.id);
  EXPECT_EQ(firm.mode, Mode::firm);
  EXPECT_EQ(kit.store->value(StoredKey<domain::FocusSession>::focus()), firm);
  EXPECT_EQ(kit.store->saves("focus"), 2);
  EXPECT_EQ(kit.store->saves("focusMemory"), 2);
  // The memory is built from the lists, the duration and a flag, without the mode. It reads the
  // same after either focus, yet starting the second one saves it again.
  EXPECT_EQ(*model->focusMemory, domain::FocusMemory({list.id}, domain::FocusSession::Duration::short_, false));

  // Neither a firm nor an Ultra Hard focus is replaced or stopped, from whatever caller.
  for (bool ultraHard : {false, true}) {
    // The first round tests the firm focus that is already running. For the second it has to be
    // ended first, since startFocus would not replace it, and only then can the Ultra Hard one
    // begin.
    if (ultraHard) {
      model->endEarly(sourceOf(*model, firm.id));
      model->startFocus(setup(list, Mode::firm, true));
      ASSERT_TRUE(model->focus->value().isUltraHard());
    }
    const domain::FocusSession running = **model->focus;
    // The counts are reset after the preparation, so the zeros below speak for the two refused
    // calls alone.
    kit.store->resetCounts();
    model->startFocus(setup(list, Mode::gentle));
    model->stopGentleFocus();
    EXPECT_EQ(**model->focus, running) << ultraHard;
    EXPECT_EQ(kit.store->saves("focus"), 0);
    EXPECT_EQ(kit.store->saves("focusMemory"), 0);
    EXPECT_EQ(kit.store->saves("trustedCheckpoint"), 0) << "no pass";
    EXPECT_TRUE(plans(*model, running.id));
  }
}

TEST(AppModelFocus, StoppingAGentleFocusEndsItQuietly) {
  AppModelKit kit;
  domain::AppList list = quietList();
  kit.store->save(list);
  auto model = kit.makeModel();
  model->start(false);
  model->startFocus(setup(list, Mode::gentle));
  kit.exec.advance(60);
  // Stopping a gentle focus differs from endEarly on a firm source: it adds no event and shows no
  // toast, so the count taken here must not change.
  const std::size_t events = model->events->size();

  model->stopGentleFocus();

  EXPECT_EQ((*model->focus)->endedEarlyAt, kit.wall());
  EXPECT_EQ(kit.store->value(StoredKey<domain::FocusSession>::focus()), *model->focus);
  EXPECT_FALSE(plans(*model, (*model->focus)->id));
  EXPECT_EQ(model->events->size(), events);
  EXPECT_FALSE(model->toast.get().has_value());
  // The ended session is still stored in the model, so startFocus must look at whether it is
  // running and not merely at whether one exists.
  model->startFocus(setup(list, Mode::firm));
  EXPECT_TRUE(plans(*model, (*model->focus)->id)) << "an ended focus is replaced";
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
