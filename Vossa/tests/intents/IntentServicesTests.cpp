/*
 * Checks the wait for the shared intent services and what the services do once they are there. A
 * waiting call looks for a registration at intervals on the virtual executor and ends with the
 * services, with not ready after ten seconds, or with cancelled. Awaited notes how often, with
 * what and when a call answered, so the tests can bound the moment as well as the result. The
 * later tests call the services directly and read the session they choose, or the windows the
 * router was asked to open.
 */
#include "IntentsFixture.h"

#include "AppDelegate.h"

#include <Foundation/UserDefaults.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;
using domain::BreathLength;
using domain::BreathStyle;
using domain::SessionKey;
using intentstest::IntentsFixture;

// What one awaitShared call answered, and when.
struct Awaited {
  int answers = 0;
  std::optional<IntentServices::SharedAnswer> answer;
  // Stays negative until an answer comes, so it cannot be taken for a time on the virtual clock.
  double at = -1;
};

// The callback holds both arguments by reference, so they must outlive the executor's run. The
// handle returned is for cancelling: a caller may drop it and the wait still goes on.
std::shared_ptr<shared::IntentHosting::Looking> await(IntentsFixture& f, Awaited& into) {
  return IntentServices::awaitShared(f.kit.exec, [&f, &into](IntentServices::SharedAnswer answer) {
    ++into.answers;
    into.answer = std::move(answer);
    into.at = f.kit.exec.now();
  });
}

// The order matters: there must be an answer, and it must be a failure, before its error may be
// read.
bool isNotReady(const Awaited& a) {
  return a.answer && !a.answer->has_value() && std::holds_alternative<IntentNotReady>(a.answer->error());
}

TEST(IntentServices, AWaitingCallGoesOnAtTheFirstLookAfterRegistration) {
  IntentsFixture f;
  Awaited a;
  await(f, a);
  // Registration comes at 3 seconds, so nothing may have answered at 2.99. The answer is due at
  // the next look, at most one lookInterval later, and the tiny margin absorbs rounding in the
  // added times.
  TimerHandle registration = f.kit.exec.oneShot(3.0, 0, [&] { f.registerServices(); });
  f.kit.exec.advance(2.99);
  EXPECT_EQ(a.answers, 0);
  f.kit.exec.advance(20);
  ASSERT_EQ(a.answers, 1);
  ASSERT_TRUE(a.answer->has_value());
  // The first star opens the optional and the second the expected. What remains is the shared
  // pointer, compared by identity with the one registered.
  EXPECT_EQ(**a.answer, f.services);
  EXPECT_GE(a.at, 3.0);
  EXPECT_LE(a.at, 3.0 + IntentServices::lookInterval + 1e-9);

  // Once registered, a call answers on its first turn without arming a look.
  Awaited b;
  await(f, b);
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(b.answers, 1);
  EXPECT_EQ(b.at, f.kit.exec.now());
}

TEST(IntentServices, NoRegistrationWithinTenSecondsIsNotReadyEvenWithTheClockSetBack) {
  for (bool clockSetBack : {false, true}) {
    IntentsFixture f;
    Awaited a;
    await(f, a);
    // This registration comes after the ten seconds are up. Time runs on to 30 seconds, so a
    // second answer caused by it would show in the count.
    TimerHandle late = f.kit.exec.oneShot(10.5, 0, [&] { f.registerServices(); });
    // The wall clock jumps back an hour mid-wait; the wait is measured on the monotonic clock.
    TimerHandle setBack =
        f.kit.exec.oneShot(5.0, 0, [&] { if (clockSetBack) f.kit.clocks->moveWallClock(-3600); });
    // If the limit followed the wall clock, the run that is set back an hour would still be
    // waiting here, with no answer.
    f.kit.exec.advance(30);
    ASSERT_EQ(a.answers, 1) << clockSetBack;
    EXPECT_TRUE(isNotReady(a)) << clockSetBack;
    EXPECT_GE(a.at, 10.0) << clockSetBack;
    EXPECT_LE(a.at, 10.0 + IntentServices::lookInterval + 1e-9) << clockSetBack;
  }
  EXPECT_EQ(IntentNotReady::errorDescription(), "Vossa isn’t ready yet. Try again in a moment.");
}

TEST(IntentServices, ACancelledWaitAnswersCancelledAtOnceAndNothingAfter) {
  IntentsFixture f;
  Awaited a;
  auto waiting = await(f, a);
  TimerHandle cancel = f.kit.exec.oneShot(2.0, 0, [&] { waiting->cancel(); });
  // Registered half a second after the cancel, to show that the wait has really stopped: a look
  // still going on would find the services and answer again.
  TimerHandle registration = f.kit.exec.oneShot(2.5, 0, [&] { f.registerServices(); });
  f.kit.exec.advance(20);
  ASSERT_EQ(a.answers, 1);
  ASSERT_FALSE(a.answer->has_value());
  EXPECT_TRUE(std::holds_alternative<IntentCancelled>(a.answer->error()));
  // Compared exactly, because the answer comes within the cancel itself and not at a later look.
  EXPECT_EQ(a.at, 2.0);
}

TEST(IntentServices, SessionKeyTakesEachHalfOnItsOwn) {
  IntentsFixture f;
  // These settings supply whichever half a request leaves out or gets wrong.
  f.model->update([](appcore::MacSettings& s) {
    s.style = BreathStyle::ground;
    s.length = BreathLength::five;
  });
  struct Case {
    std::optional<std::string> style;
    std::optional<std::int64_t> minutes;
    SessionKey expected;
  };
  // A bad half does not spoil the other: "reset" with 2 keeps reset and takes five from the
  // settings, while "Calm" with 3 takes ground from the settings and keeps three.
  const Case cases[] = {
      {"Calm", 3, {BreathStyle::ground, BreathLength::three}},  // the match is case-sensitive
      {"reset", 2, {BreathStyle::reset, BreathLength::five}},
      {std::nullopt, std::nullopt, {BreathStyle::ground, BreathLength::five}},
      {"calm", 1, {BreathStyle::calm, BreathLength::one}},
      {"ground ", -3, {BreathStyle::ground, BreathLength::five}},
      {"", INT64_MAX, {BreathStyle::ground, BreathLength::five}},
      {std::nullopt, 3, {BreathStyle::ground, BreathLength::three}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.services->sessionKey(c.style, c.minutes), c.expected)
        << c.style.value_or("(none)") << " " << c.minutes.value_or(0);
  }

  // The host opens the breathe window on that session.
  f.services->openBreathe("reset", 2);
  EXPECT_EQ(f.windows, std::vector<Router::Window>{Router::Window::breathe(SessionKey{BreathStyle::reset, BreathLength::five})});
}

TEST(IntentServices, TheHostShowsTodayWithOrWithoutTheFocusSheet) {
  IntentsFixture f;
  f.router.show(Router::Section::insights);
  // Forgets the window opened by the line above. The three counted at the end come from showFocus,
  // the change to blocks and showToday.
  f.windows.clear();
  f.services->showFocus();
  EXPECT_EQ(*f.router.section, Router::Section::today);
  EXPECT_EQ(*f.router.sheet, Router::Sheet::focus());
  f.router.show(Router::Section::blocks);
  f.services->showToday();
  EXPECT_EQ(*f.router.section, Router::Section::today);
  EXPECT_EQ(*f.router.sheet, Router::Sheet::focus()) << "a presented sheet stays";
  EXPECT_EQ(f.windows, std::vector<Router::Window>(3, Router::Window::main()));
}

TEST(IntentServices, ABreatheLinkOpensTheSessionItNames) {
  IntentsFixture f;
  testsupport::TempFolder folder;
  // Kept in the temporary folder, so the test leaves the user's own defaults alone.
  UserDefaults defaults{folder / "defaults.json"};
  AppDelegate delegate{f.kit.exec, defaults};
  std::vector<Router::Window> opened;
  // The delegate has a router of its own, apart from the fixture's, so the windows it opens are
  // collected here.
  delegate.router.openWindow = [&](const Router::Window& w) { opened.push_back(w); };
  delegate.startUp = [](AppDelegate&) {};  // the fixture's model and services stand in for the start-up's
  delegate.launchingFinished({});
  delegate.breatheSession = [&f](const shared::VossaLink::Breathe& link) -> std::optional<SessionKey> {
    return f.services->sessionKey(link);
  };
  delegate.open(shared::VossaLink("vossa://breathe?style=reset&minutes=5"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Router::Window::breathe(SessionKey{BreathStyle::reset, BreathLength::five}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
