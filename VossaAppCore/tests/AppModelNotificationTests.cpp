// The notification plan: the one-minute warning, the focus-done note and the weekly recap, worked
// out afresh on every pass and handed to the notifier only where they changed; and the names of
// unlock targets.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaData/StoredKey.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::ActivityEvent;
using domain::UnlockGrant;
using domain::UnlockWindow;
using modeltest::AppModelKit;

// A notifier that writes down every call as it came, so "one cancel call" can be told from two.
class CallLog final : public Notifier {
 public:
  void permission(std::function<void(NotificationPermission)> answer) override {
    // Answers within the call, so a pass never waits for permission and the tests see its
    // schedules as soon as it ends.
    answer(NotificationPermission::allowed);
  }
  void requestPermission(std::function<void(bool)> answer) override { answer(true); }
  // Appends even when the id is already there. A real request would replace the old one, but here
  // a needless repeat has to show up as an extra entry.
  void schedule(const VossaNotification& notification) override { schedules.push_back(notification); }
  // One entry per call, holding the ids of that call, so a batch of two differs from two calls of
  // one.
  void cancel(const std::vector<std::string>& ids) override { cancels.push_back(ids); }

  // Empties the log alone. The model keeps its own account of what it scheduled, so an unchanged
  // plan after this leaves the log empty.
  void clear() {
    schedules.clear();
    cancels.clear();
  }
  // The ids scheduled, in order.
  std::vector<std::string> scheduledIDs() const {
    std::vector<std::string> ids;
    for (const auto& n : schedules) ids.push_back(n.id);
    return ids;
  }

  std::vector<VossaNotification> schedules;
  std::vector<std::vector<std::string>> cancels;
};

// The kit's model (Monday 2 March 2026, 08:59:30 UTC, en_GB) talking to a call log, optionally in
// another calendar or with installed apps.
struct PlanKit {
  AppModelKit kit;
  // Shared with the model's environment, so a test can read here what the model sent.
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

  std::unique_ptr<AppModel> makeModel(std::optional<Calendar> calendar = std::nullopt,
                                      std::vector<InstalledApp> installed = {}) {
    AppEnvironment env = kit.environment();
    env.notifier = log;
    // Without a calendar argument the kit's own source stays in place; the catalogue below is
    // replaced in either case, by an empty one unless apps are given.
    if (calendar) env.calendarSource = std::make_shared<FixedCalendarSource>(*calendar, Locale("en_GB"));
    env.catalog = std::make_shared<FakeAppCatalog>(std::move(installed));
    // Returned without being started, for tests that ask for a date or a name and need no
    // notification pass.
    return std::make_unique<AppModel>(env, kit.exec);
  }
  // Grants, sessions and events have to be in the store before this call, as the first pass plans
  // from what it finds there.
  std::unique_ptr<AppModel> started() {
    auto model = makeModel();
    model->start(false);
    return model;
  }
  void storeGrants(std::vector<UnlockGrant> grants) {
    kit.store->set(StoredKey<std::vector<UnlockGrant>>::unlockGrants(), std::move(grants));
  }
  void storeSettings(const std::function<void(MacSettings&)>& change) {
    MacSettings settings;
    change(settings);
    kit.store->set(MacSettings::key(), settings);
  }
};

UUID uuid(const char* text) {
  auto id = UUID::parse(text);
  // Adds a failure instead of asserting, since a fatal assertion cannot be used in a function that
  // returns a value. The test runs on with a default id but is marked as failed.
  if (!id) ADD_FAILURE() << "bad test id " << text;
  return id.value_or(UUID());
}

UnlockGrant websiteGrant(UUID id, Date start, UnlockWindow window, std::string host = "example.com") {
  return UnlockGrant(id, domain::UnlockTarget::website(std::move(host)), std::nullopt, std::nullopt, start, window);
}

// The lists differ in name, which is what the focus note shows; the website is just filler.
domain::AppList namedList(const char* name) { return modeltest::testList({.name = name, .websites = {"example.com"}}); }

// The fixed id makes the notification id predictable, and the medium duration is the 50 minutes
// that the expected texts name.
domain::FocusSession focusOver(Date start, std::vector<UUID> lists) {
  return domain::FocusSession(uuid("11111111-2222-3333-4444-555555555555"), start,
                              domain::FocusSession::Duration::medium, std::move(lists), domain::Mode::firm, false,
                              std::nullopt);
}

ActivityEvent breath(Date startedAt, double seconds) {
  return ActivityEvent::breath(domain::BreathRecord(UUID(), domain::SessionKey{}, domain::BreathEntry::breathe,
                                                    startedAt, seconds, true, std::nullopt));
}

constexpr double hour = 3600;

}  // namespace VOSSA_FILE
}  // namespace

TEST(AppModelNotifications, UnlockGetsAWarningAMinuteBeforeItsEndUntilItIsOver) {
  using namespace VOSSA_FILE;
  PlanKit p;
  // Given in lower case, while the expected notification id below has it in upper case: the id is
  // built from the parsed value and not from this text.
  const UUID first = uuid("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  const UUID second = uuid("00000000-0000-4000-8000-000000000001");
  p.storeGrants({websiteGrant(first, p.kit.origin, UnlockWindow::five),
                 websiteGrant(second, p.kit.origin, UnlockWindow::five, "news.example")});
  auto model = p.started();

  const std::string firstID = "unlock.3F2504E0-4F89-11D3-9A0C-0305E82C3301";
  const std::string secondID = "unlock.00000000-0000-4000-8000-000000000001";
  ASSERT_EQ(p.log->schedules.size(), 2u);
  // The grant runs from 08:59:30 to 09:04:30, so its warning is due at 09:03:30, which is origin +
  // 240. The text gives the end without its seconds, as 09:04.
  EXPECT_EQ(p.log->schedules[0],
            (VossaNotification{firstID, "1 minute left", "example.com closes at 09:04. Finish your thought.",
                               p.kit.origin + 240}));
  EXPECT_EQ(p.log->schedules[1].id, secondID);
  EXPECT_TRUE(p.log->cancels.empty());

  p.log->clear();
  model->refresh();
  // Now 09:02:30, a minute short of the warning. Each pass works the plan out again, finds it
  // equal to what is scheduled and calls nothing.
  p.kit.exec.advance(180);  // three heartbeats
  EXPECT_TRUE(p.log->schedules.empty()) << "nothing changed: no call";
  EXPECT_TRUE(p.log->cancels.empty());

  // 270 s after the start, so 30 s past the warnings and 30 s before the unlocks end. A warning
  // whose time has passed must not be mistaken for one that was dropped from the plan.
  p.kit.exec.advance(90);  // 09:04:00 passed: both warnings were delivered, the unlocks still run
  EXPECT_TRUE(p.log->cancels.empty()) << "a delivered warning stays while its unlock lasts";

  p.kit.exec.advance(31);  // past 09:04:30: both unlocks ended
  // The ids are expected in the order of their text, with 0 before 3, and not in the order the
  // grants were stored.
  EXPECT_EQ(p.log->cancels, (std::vector<std::vector<std::string>>{{secondID, firstID}}))
      << "every stale id in one call";
  EXPECT_TRUE(model->scheduledNotifications().empty());
}

TEST(AppModelNotifications, WarningIsPlannedOnlyWhenItsMomentIsStillAhead) {
  using namespace VOSSA_FILE;
  struct Case {
    TimeInterval startedAgo;  // before now, of a five-minute grant
    bool planned;
  };
  // The warning falls 240 s after the start. At 239 it is one second ahead and gets planned; at
  // 240 it is due this very moment and is left out, as it is at 241.
  for (Case c : {Case{239, true}, Case{240, false}, Case{241, false}}) {
    SCOPED_TRACE(c.startedAgo);
    PlanKit p;
    p.storeGrants({websiteGrant(UUID(), p.kit.origin - c.startedAgo, UnlockWindow::five)});
    auto model = p.started();
    // The grant still has about a minute to run in all three rows, so a missing warning comes from
    // its time and not from an expired grant.
    EXPECT_EQ(model->grants->size(), 1u);
    EXPECT_EQ(p.log->schedules.size(), c.planned ? 1u : 0u);
  }
}

TEST(AppModelNotifications, FocusDoneNamesTheListsThatStillExist) {
  using namespace VOSSA_FILE;
  struct Case {
    const char* name;
    std::vector<const char*> kept;  // the session's lists still stored; the others were deleted
    const char* body;
  };
  const Case cases[] = {
      {"both lists", {"Work", "Read"}, "50 minutes, start to finish. Open again: Work and Read."},
      {"one list left", {"Read"}, "50 minutes, start to finish. Open again: Read."},
      {"all deleted", {}, "50 minutes, start to finish."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlanKit p;
    domain::AppList work = namedList("Work"), read = namedList("Read");
    // The session below refers to both lists whatever is stored here, so a list that is not saved
    // looks like a deleted one. The std::string makes this a comparison of text and not of
    // pointers.
    for (const char* kept : c.kept) p.kit.store->save(std::string(kept) == "Work" ? work : read);
    // Began a minute ago, yet the note speaks of the full 50 minutes and is due at the session's
    // own end, not 50 minutes from now.
    domain::FocusSession session = focusOver(p.kit.origin - 60, {work.id, read.id});
    p.kit.store->set(StoredKey<domain::FocusSession>::focus(), session);
    auto model = p.started();
    EXPECT_EQ(p.log->schedules, (std::vector<VossaNotification>{{"focus.11111111-2222-3333-4444-555555555555",
                                                                 "Focus is done", c.body, session.end()}}));
  }
}

TEST(AppModelNotifications, FocusEndedEarlyIsCancelledButADeliveredNoteStays) {
  using namespace VOSSA_FILE;
  const std::string focusID = "focus.11111111-2222-3333-4444-555555555555";
  {
    PlanKit p;
    domain::FocusSession session = focusOver(p.kit.origin, {});
    p.kit.store->set(StoredKey<domain::FocusSession>::focus(), session);
    auto model = p.started();
    ASSERT_EQ(p.log->scheduledIDs(), (std::vector<std::string>{focusID}));
    // Set before the clock moves, so that after the advance the early end is exactly the present
    // moment.
    session.endedEarlyAt = p.kit.wall() + 10;
    p.kit.exec.advance(10);
    // Put straight into the running model, as changing the stored session would not by itself show
    // that the next pass notices the early end.
    AppModelTestAccess::assign(model->focus, std::optional(session));
    model->refresh();
    EXPECT_EQ(p.log->cancels, (std::vector<std::vector<std::string>>{{focusID}}));
  }
  {
    PlanKit p;
    domain::FocusSession session = focusOver(p.kit.origin, {});
    p.kit.store->set(StoredKey<domain::FocusSession>::focus(), session);
    auto model = p.started();
    // The session lasts 3000 s, so this stops one second after its end, when the note has just
    // been delivered.
    p.kit.exec.advance(50 * 60 + 1);  // the boundary timer's pass just after the end, then more
    EXPECT_TRUE(p.log->cancels.empty()) << "the note that just came must not be taken away";
    // Gone from the model's plan without a cancel call: a note that came on time is forgotten,
    // while one for a session cut short is withdrawn.
    EXPECT_FALSE(model->scheduledNotifications().contains(focusID));
    EXPECT_EQ(p.log->schedules.size(), 1u);
  }
}

TEST(AppModelNotifications, SwitchingAKindOffCancelsItAndOnSchedulesItAgain) {
  using namespace VOSSA_FILE;
  PlanKit p;
  p.kit.store->set(StoredKey<domain::FocusSession>::focus(), focusOver(p.kit.origin, {}));
  p.storeGrants({websiteGrant(UUID(), p.kit.origin, UnlockWindow::ten)});
  auto model = p.started();
  ASSERT_EQ(p.log->schedules.size(), 2u);
  // The unlock warning is planned first and the focus note second, hence index 1. The copy is
  // needed because the log is cleared next.
  const VossaNotification focusNote = p.log->schedules[1];
  p.log->clear();

  MacSettings off = *model->settings;
  off.notifyFocusDone = false;
  AppModelTestAccess::assign(model->settings, off);
  model->refresh();
  EXPECT_EQ(p.log->cancels, (std::vector<std::vector<std::string>>{{focusNote.id}}));
  EXPECT_TRUE(p.log->schedules.empty()) << "the unchanged warning is left alone";

  p.log->clear();
  // The default settings have the focus note switched on, so this turns the kind back on.
  AppModelTestAccess::assign(model->settings, MacSettings{});
  model->refresh();
  // Equal in id, text and time to the first request, since the session itself has not changed in
  // between.
  EXPECT_EQ(p.log->schedules, (std::vector<VossaNotification>{focusNote}));
  EXPECT_TRUE(p.log->cancels.empty());
}

TEST(AppModelNotifications, RecapCountsTheWeekBeforeTheNextSundayEvening) {
  using namespace VOSSA_FILE;
  // Monday 2 March 2026: the next recap is Sunday 8 March at 18:00 UTC; its week began 1 March 18:00.
  const Date recap = testsupport::isoDate("2026-03-08T18:00:00Z");
  {
    PlanKit p;
    p.kit.store->append(ActivityEvent::reachedFor(std::nullopt, p.kit.origin - hour));
    p.kit.store->append(ActivityEvent::unlock(websiteGrant(UUID(), p.kit.origin - 2 * hour, UnlockWindow::five)));
    // One second too early to count. If the week's start were taken too loosely, this breath would
    // bring a recap and the log would not be empty.
    p.kit.store->append(breath(recap - 604'800 - 1, 600));  // just before the week
    auto model = p.started();
    EXPECT_TRUE(p.log->schedules.empty()) << "reaches and unlocks alone send no recap";
  }
  struct Case {
    double seconds;
    const char* body;
  };
  // Minutes are rounded to the nearest, with halves going up: 29 s gives 0, 30 s gives 1, 89 s is
  // 1.48 and gives 1, 90 s is 1.5 and gives 2.
  for (Case c : {Case{29, "1 breaths, 0 minutes breathed, and you stayed off 1 times."},
                 Case{30, "1 breaths, 1 minutes breathed, and you stayed off 1 times."},
                 Case{89, "1 breaths, 1 minutes breathed, and you stayed off 1 times."},
                 Case{90, "1 breaths, 2 minutes breathed, and you stayed off 1 times."}}) {
    SCOPED_TRACE(c.seconds);
    PlanKit p;
    // 604,800 s is seven days, so this is 1 March at 18:00 exactly. The start belongs to the week,
    // as the breath is counted.
    p.kit.store->append(breath(recap - 604'800, c.seconds));  // the week's first instant
    p.kit.store->append(ActivityEvent::stayedOff(domain::StayedOffSource::picker, p.kit.origin - hour));
    auto model = p.started();
    EXPECT_EQ(p.log->schedules, (std::vector<VossaNotification>{{"recap", "Your week with Vossa", c.body, recap}}));
  }
}

TEST(AppModelNotifications, ANewBreathSchedulesTheRecapAgainWithTheNewText) {
  using namespace VOSSA_FILE;
  PlanKit p;
  // A single stayed-off event is enough for a recap, unlike the reaches and unlocks of the test
  // before.
  p.kit.store->append(ActivityEvent::stayedOff(domain::StayedOffSource::picker, p.kit.origin - hour));
  auto model = p.started();
  ASSERT_EQ(p.log->schedules.size(), 1u);
  const VossaNotification before = p.log->schedules[0];
  p.log->clear();

  // Lies inside the same week and lasts 60 s, so the text changes to one breath and one minute
  // while the delivery time stays the same.
  model->record(breath(p.kit.wall(), 60));
  model->refresh();
  ASSERT_EQ(p.log->schedules.size(), 1u);
  EXPECT_EQ(p.log->schedules[0].id, "recap");
  EXPECT_EQ(p.log->schedules[0].at, before.at);
  EXPECT_EQ(p.log->schedules[0].body, "1 breaths, 1 minutes breathed, and you stayed off 1 times.");
  EXPECT_TRUE(p.log->cancels.empty()) << "a new request under the same id replaces the old one";
}

TEST(AppModelNotifications, NextRecapIsSundayAtSixInTheEveningLocalTime) {
  using namespace VOSSA_FILE;
  struct Case {
    const char* zone;
    const char* now;
    const char* expected;
  };
  // At 18:00 exactly the recap moves on a whole week. In Berlin the same local hour is 17:00 UTC
  // in January and 16:00 UTC in July, so the date has to be worked out in the calendar's zone.
  const Case cases[] = {
      {"UTC", "2026-03-01T17:59:00Z", "2026-03-01T18:00:00Z"},
      {"UTC", "2026-03-01T18:00:00Z", "2026-03-08T18:00:00Z"},
      {"Europe/Berlin", "2026-01-07T10:00:00Z", "2026-01-11T17:00:00Z"},
      {"Europe/Berlin", "2026-07-08T10:00:00Z", "2026-07-12T16:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.now);
    PlanKit p;
    // The step is the distance from the kit's start on 2 March 2026 and is negative for the rows
    // that lie before it.
    p.kit.clocks->moveWallClock(testsupport::isoDate(c.now) - p.kit.origin);
    auto model = p.makeModel(testsupport::zonedCalendar(c.zone));
    EXPECT_EQ(model->nextRecapDate(), testsupport::isoDate(c.expected));
  }
}

TEST(AppModelNotifications, TargetNamesComeFromTheCatalogueThenTheListsThenTheIdentifier) {
  using namespace VOSSA_FILE;
  PlanKit p;
  const domain::AppID mail("com.example.Mail");
  const domain::AppID notes("com.example.Notes");
  const domain::AppID game("com.example.Game");
  auto listWith = [](const char* name, std::vector<domain::AppRef> apps) {
    return modeltest::testList({.name = name, .apps = std::move(apps)});
  };
  // Mail is the one installed app, and it also stands in a list under another name, which shows
  // that the catalogue is asked first.
  auto model = p.makeModel(std::nullopt, {InstalledApp{mail, "Mail", std::nullopt, std::nullopt}});
  AppModelTestAccess::assign(
      model->lists, std::vector<domain::AppList>{
                        listWith("First", {domain::AppRef{domain::AppID("COM.EXAMPLE.NOTES"), "Notes (first)"},
                                           domain::AppRef{mail, "Mail (listed)"}}),
                        listWith("Second", {domain::AppRef{notes, "Notes (second)"}})});

  EXPECT_EQ(model->name(domain::UnlockTarget::app(mail)), "Mail") << "installed: the catalogue's name";
  // The first list writes the id in capitals and the second exactly as asked. The first still
  // wins, so case is ignored and the order of the lists decides.
  EXPECT_EQ(model->name(domain::UnlockTarget::app(notes)), "Notes (first)") << "the first list, matched by key";
  // Neither installed nor in a list, so the identifier itself serves as the name.
  EXPECT_EQ(model->name(domain::UnlockTarget::app(game)), "com.example.Game");
  EXPECT_EQ(model->name(domain::UnlockTarget::website("news.example.com")), "news.example.com");
}

}  // namespace vossa::appcore
