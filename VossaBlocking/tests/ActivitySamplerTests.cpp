// The activity sampler on fakes and virtual time: what start reports, the seven subscriptions,
// the 1-second rule of the input check and silence after stop.

#include <Foundation/ManualExecutor.h>
#include <Platform/FakeInput.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/FakeWorkspace.h>
#include <VossaBlocking/ActivitySampler.h>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using Event = ActivitySampler::Event;

// The date at virtual time zero; expected dates are this value plus the seconds advanced.
constexpr TimeInterval kStart = 800000000;

class ActivitySamplerTest : public ::testing::Test {
 protected:
  // One active app with a bundle identifier, so each start has a frontmost app to report.
  ActivitySamplerTest() {
    platform::RunningApp mail;
    mail.pid = 10;
    mail.bundleIdentifier = "com.example.Mail";
    mail.isActive = true;
    workspace.setRunningApplications({mail});
  }

  Date now() const { return Date(kStart + executor.now()); }
  // Advances virtual time, the idle time growing with it unless the user types.
  void idleFor(TimeInterval seconds) {
    // The idle time grows before the clock moves because the timer fires inside advance().
    // Starting at 5 s idle, the check at 30 s then reads 35 s and finds the same last input;
    // raised afterwards, it would read 5 s and report input that never happened.
    input.idleSeconds += seconds;
    executor.advance(seconds);
  }
  std::size_t subscriptions() const {
    // Counts slots on the signals themselves, five of the workspace and two of the session, so a
    // leaked or doubled connection shows in the sum.
    return workspace.didActivate.slotCount() + workspace.willSleep.slotCount() +
           workspace.screensDidSleep.slotCount() + workspace.didWake.slotCount() +
           workspace.screensDidWake.slotCount() + session.locked.slotCount() + session.unlocked.slotCount();
  }
  ActivitySampler::Handler recorder() {
    return [this](const Event& e) { events.push_back(e); };
  }

  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  platform::FakeSessionEvents session;
  platform::FakeInput input;
  // Declared after the executor and the fakes it is built on, so it is destroyed before them. The
  // clock callback ties event dates to virtual time.
  ActivitySampler sampler{30, executor, workspace, session, input, [this] { return now(); }};
  std::vector<Event> events;
};

TEST_F(ActivitySamplerTest, startReportsTheFrontmostAppAndTheLastInputBeforeItReturns) {
  input.idleSeconds = 12;
  sampler.start(recorder());
  // The last input is the current date minus the idle time, here 12 s before the start. The
  // frontmost app comes first.
  EXPECT_EQ(events, (std::vector<Event>{Event::Frontmost{"com.example.Mail", Date(kStart)},
                                        Event::Input{Date(kStart - 12)}}));
  EXPECT_EQ(sampler.lastInputReported(), Date(kStart - 12));

  // The check repeats every 30 s with a tolerance of 7.5 s.
  auto timers = executor.armedTimers();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].interval, 30);
  EXPECT_EQ(timers[0].tolerance, 7.5);
}

TEST_F(ActivitySamplerTest, notificationsBecomeEventsWithTheirDates) {
  sampler.start(recorder());
  events.clear();
  // Has no bundle identifier. Activating it must still produce an event, with nullopt in place of
  // the identifier.
  platform::RunningApp anonymous;
  anonymous.pid = 11;
  workspace.addApp(anonymous);
  // The test advances 2 s in total, well short of the 30 s interval, so no input check mixes its
  // events into the expected list.
  executor.advance(1);
  workspace.activate(11);
  workspace.activate(10);
  workspace.willSleep.emit();
  // System sleep and screen sleep each give a Sleep event, and the two wake signals behave alike;
  // pairs are not merged into one.
  workspace.screensDidSleep.emit();
  workspace.didWake.emit();
  workspace.screensDidWake.emit();
  executor.advance(1);
  session.lock();
  session.unlock();
  Date t1(kStart + 1), t2(kStart + 2);
  EXPECT_EQ(events, (std::vector<Event>{Event::Frontmost{std::nullopt, t1}, Event::Frontmost{"com.example.Mail", t1},
                                        Event::Sleep{t1}, Event::Sleep{t1}, Event::Wake{t1}, Event::Wake{t1},
                                        Event::Locked{t2}, Event::Unlocked{t2}}));
}

TEST_F(ActivitySamplerTest, aSecondStartLeavesOneSetOfSubscriptionsAndOneTimer) {
  EXPECT_EQ(subscriptions(), 0u);
  sampler.start(recorder());
  EXPECT_EQ(subscriptions(), 7u);
  std::vector<Event> second;
  sampler.start([&](const Event& e) { second.push_back(e); });
  // A second start must replace the first set: seven connections, not fourteen.
  EXPECT_EQ(subscriptions(), 7u);
  EXPECT_EQ(executor.armedTimers().size(), 1u);

  // Only the second handler hears, and once.
  events.clear();
  // Cleared as well, because start() has already reported to the second handler.
  second.clear();
  session.lock();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(second, (std::vector<Event>{Event::Locked{Date(kStart)}}));
}

TEST_F(ActivitySamplerTest, inputIsReportedWhenItMovedASecondOrMore) {
  struct Case {
    const char* name;
    TimeInterval shift;  // the last input, against the one reported
    bool reports;
  };
  for (Case c : {Case{"idle, unchanged", 0, false}, Case{"0.9 s later", 0.9, false},
                 Case{"0.9 s earlier", -0.9, false}, Case{"1 s later", 1, true}, Case{"1 s earlier", -1, true},
                 Case{"a minute later", 60, true}}) {
    SCOPED_TRACE(c.name);
    ManualExecutor local;
    TimeInterval clock = 0;
    // A separate sampler for each case, with a hand-set clock, so time can jump to 100 s without
    // any timer firing.
    ActivitySampler fresh{30, local, workspace, session, input, [&] { return Date(kStart + clock); }};
    std::vector<Event> seen;
    input.idleSeconds = 0;
    fresh.start([&](const Event& e) { seen.push_back(e); });
    ASSERT_EQ(fresh.lastInputReported(), Date(kStart));
    seen.clear();
    clock = 100;
    // Places the last input exactly c.shift after the one reported at the start: a shift of 0.9
    // gives 99.1 s idle at 100 s, so kStart + 0.9. That differs by less than a second and stays
    // silent; a shift of 1 or -1 reports, so the limit is inclusive and works in both directions.
    input.idleSeconds = 100 - c.shift;
    fresh.sampleInput();
    if (c.reports)
      EXPECT_EQ(seen, (std::vector<Event>{Event::Input{Date(kStart + c.shift)}}));
    else
      EXPECT_TRUE(seen.empty());
  }
}

TEST_F(ActivitySamplerTest, anIdleUserProducesNoFurtherInputEvents) {
  input.idleSeconds = 5;
  sampler.start(recorder());
  events.clear();
  idleFor(30);
  idleFor(30);
  EXPECT_TRUE(events.empty());
  input.idleSeconds = 3;  // typed 3 s ago
  // Advances the executor directly, since idleFor() would add 30 s to the idle time. The check at
  // 90 s reads 3 s idle and dates the input at 87 s.
  executor.advance(30);
  EXPECT_EQ(events, (std::vector<Event>{Event::Input{Date(kStart + 90 - 3)}}));
}

TEST_F(ActivitySamplerTest, withoutAHandlerTheCheckStillMovesLastInputReported) {
  input.idleSeconds = 0;
  // Called before any start(), so there is no handler to tell, yet the reported date must be
  // updated.
  sampler.sampleInput();
  EXPECT_EQ(sampler.lastInputReported(), Date(kStart));
  executor.advance(5);
  sampler.sampleInput();
  EXPECT_EQ(sampler.lastInputReported(), Date(kStart + 5));

  // Kept across stop and start: the first check after a restart reports only new input.
  sampler.start(recorder());
  sampler.stop();
  events.clear();
  sampler.start(recorder());
  // No Input event here: the last input is still at 5 s, the date already remembered, so only the
  // frontmost app is reported.
  EXPECT_EQ(events, (std::vector<Event>{Event::Frontmost{"com.example.Mail", Date(kStart + 5)}}));
}

TEST_F(ActivitySamplerTest, afterStopNothingArrives) {
  sampler.start(recorder());
  sampler.stop();
  events.clear();
  EXPECT_EQ(subscriptions(), 0u);
  EXPECT_TRUE(executor.armedTimers().empty());
  workspace.activate(10);
  workspace.willSleep.emit();
  session.lock();
  input.idleSeconds = 0;
  // Long enough for four checks at the 30 s interval, had the timer survived stop().
  executor.advance(120);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(sampler.isActive());
}

TEST_F(ActivitySamplerTest, aHandlerMayStopTheSamplerDuringStart) {
  sampler.start([&](const Event& e) {
    events.push_back(e);
    sampler.stop();
  });
  // The handler stops the sampler on the Frontmost event, so the Input event that normally follows
  // must not be sent. start() has to notice this midway and leave no subscription or timer behind.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(subscriptions(), 0u);
  EXPECT_TRUE(executor.armedTimers().empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
