#include "IntentsFixture.h"

#include <Platform/Screens.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;
using domain::BreathLength;
using domain::BreathStyle;
using domain::FocusSession;
using domain::Mode;
using intentstest::IntentsFixture;

// Performs the intent and runs the executor until it has answered (at most a little over 5 s);
// the time of the answer, and the focus toggle's refusal when it answered one.
template <class Intent>
double perform(IntentsFixture& f, const Intent& intent, std::optional<std::string>* refusal = nullptr) {
  int answers = 0;
  // Stays negative when no answer came. The executor's clock starts at 0, so 0 is a real time of
  // answer.
  double at = -1;
  intent.perform(f.context, [&](const auto& answer) {
    ++answers;
    at = f.kit.exec.now();
    // An EmptyIntentResult carries no refusal, so this branch is compiled only for the other kind
    // of answer, whose error() is the sentence.
    if constexpr (!std::is_same_v<std::decay_t<decltype(answer)>, EmptyIntentResult>)
      if (refusal && !answer) *refusal = answer.error();
  });
  // Longer than the five-second wait plus one look. All six seconds pass even after an early
  // answer, so late effects are also seen by the checks that follow.
  f.kit.exec.advance(6);
  EXPECT_EQ(answers, 1);
  return at;
}

appcore::AppEnvironment focusSeed() { return appcore::modeltest::seededEnvironment(appcore::Seed::focus); }

TEST(ControlIntents, FocusOnOpensTodayWithTheFocusSheetAndStartsNothing) {
  IntentsFixture f;
  f.registerServices();
  perform(f, FocusNowControlIntent{true});
  EXPECT_EQ(*f.router.section, Router::Section::today);
  EXPECT_EQ(*f.router.sheet, Router::Sheet::focus());
  EXPECT_EQ(f.windows, std::vector<Router::Window>{Router::Window::main()});
  EXPECT_EQ(f.foregroundRequests, 1);
  // Turning the toggle on only opens the sheet, where the user still has to start the focus.
  EXPECT_FALSE(f.model->focus->has_value());
  EXPECT_TRUE(f.workspace.opened.empty());
}

TEST(ControlIntents, FocusOffEndsAGentleFocusQuietlyAndDoesNothingWithoutOne) {
  IntentsFixture f;
  f.registerServices();
  perform(f, FocusNowControlIntent{false});  // no focus running
  EXPECT_FALSE(f.model->toast.get().has_value());

  const domain::AppList quiet = appcore::modeltest::siteList("Quiet", {"video.example"});
  f.model->save(quiet);
  // Started through the model, because the toggle itself starts nothing. The mode is gentle so
  // that turning off is allowed.
  f.model->startFocus(domain::FocusSetup(FocusSession::Duration::short_, {quiet.id}, Mode::gentle, false, false));
  ASSERT_TRUE(f.model->runningFocus().has_value());
  perform(f, FocusNowControlIntent{false});
  EXPECT_FALSE(f.model->runningFocus().has_value());
  EXPECT_FALSE(f.model->toast.get().has_value());
  EXPECT_TRUE(f.windows.empty()) << "the application stays in the background";
  EXPECT_EQ(f.foregroundRequests, 0);
  EXPECT_TRUE(f.workspace.opened.empty());
}

TEST(ControlIntents, FocusOffDuringAFirmFocusKeepsItAndShowsTheRefusalOnToday) {
  IntentsFixture f(focusSeed());
  f.registerServices();
  const auto running = f.model->runningFocus();
  ASSERT_TRUE(running.has_value());
  ASSERT_EQ(running->mode, Mode::firm);
  // Moving to lists first makes the later check for today meaningful, and clearing the windows
  // leaves only what the toggle itself requests.
  f.router.show(Router::Section::lists);
  f.windows.clear();

  std::optional<std::string> refusal;
  perform(f, FocusNowControlIntent{false}, &refusal);
  EXPECT_EQ(f.model->runningFocus(), running);
  ASSERT_TRUE(f.model->toast.get().has_value());
  EXPECT_NE(f.model->toast.get()->message.find("so the Controls window can’t turn it off"), std::string::npos)
      << f.model->toast.get()->message;
  // Also fails when the caller heard nothing, since an empty optional never equals a message.
  EXPECT_EQ(refusal, f.model->toast.get()->message) << "the caller hears the refusal too";
  EXPECT_EQ(*f.router.section, Router::Section::today);
  EXPECT_EQ(f.windows, std::vector<Router::Window>{Router::Window::main()});
  EXPECT_EQ(f.foregroundRequests, 1);

  // The host itself answers the same refusal it put in the toast.
  EXPECT_EQ(f.services->endFocus(), f.model->toast.get()->message);
}

TEST(ControlIntents, WithNoHostWithinFiveSecondsTheDeepLinkCarriesOnlyWhatWasGiven) {
  struct Case {
    std::optional<std::string> style;
    std::optional<std::int64_t> minutes;
    std::string url;
  };
  const Case cases[] = {
      {"reset", std::nullopt, "vossa://breathe?style=reset"},
      {std::nullopt, 3, "vossa://breathe?minutes=3"},
      {std::nullopt, std::nullopt, "vossa://breathe"},
      {"calm", 5, "vossa://breathe?style=calm&minutes=5"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, with no services registered, so the whole wait runs out every
    // time and one link is all that is opened.
    IntentsFixture f;
    const double at = perform(f, OpenBreatheIntent{c.style, c.minutes});
    EXPECT_GE(at, 5.0) << c.url;
    // The host is looked for at intervals, so the answer can come up to one interval after the
    // five seconds. The tiny extra allows for rounding in the added times.
    EXPECT_LE(at, 5.0 + IntentServices::lookInterval + 1e-9) << c.url;
    EXPECT_EQ(f.workspace.opened, std::vector<std::string>{c.url});
    EXPECT_TRUE(f.windows.empty());
  }
  for (bool on : {true, false}) {
    IntentsFixture f;
    perform(f, FocusNowControlIntent{on});
    // The link for off only opens Today; it does not ask for the focus to end.
    EXPECT_EQ(f.workspace.opened, std::vector<std::string>{on ? "vossa://focus" : "vossa://today"});
    EXPECT_EQ(f.foregroundRequests, 0);
  }
}

TEST(ControlIntents, TheBreatheControlUsesAHostThatComesWithinTheWait) {
  IntentsFixture f;
  // A style other than calm, to show that a control given no style takes it from the settings,
  // where BreatheNowIntent would use its own default.
  f.model->update([](appcore::MacSettings& s) { s.style = BreathStyle::ground; });
  TimerHandle registration = f.kit.exec.oneShot(2.0, 0, [&] { f.registerServices(); });
  const double at = perform(f, OpenBreatheIntent{std::nullopt, std::nullopt});
  // The services come at 2 seconds and must be noticed by the next look, not at the end of the
  // wait.
  EXPECT_LE(at, 2.0 + IntentServices::lookInterval + 1e-9);
  EXPECT_EQ(f.windows, std::vector<Router::Window>{
                           Router::Window::breathe(domain::SessionKey{BreathStyle::ground, BreathLength::one})});
  EXPECT_TRUE(f.workspace.opened.empty());
}

TEST(ControlIntents, OutsideTheApplicationTheLinkOpensAtOnceEvenWithAHost) {
  IntentsFixture f;
  f.registerServices();
  f.context.inAppProcess = false;
  // Exactly 0: the clock has not moved, so no time was spent looking for a host, although one is
  // registered.
  EXPECT_EQ(perform(f, FocusNowControlIntent{true}), 0.0);
  EXPECT_EQ(f.workspace.opened, std::vector<std::string>{"vossa://focus"});
  EXPECT_TRUE(f.windows.empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
