// The first run's breath pages: the invitation's meta line and idle orb, and the breath itself:
// what it reads to assistive technologies, what a paused breath shows and arms, a script of no
// usable length or none at all, and Escape.
#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>
#include <VossaFeatures/InvisibleShortcut.h>

#include <support/BreathKit.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaBreathing/SessionLibrary.h>
#include <VossaBreathing/SessionScript.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Orb.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/Breathing.h>

#include <QApplication>
#include <QImage>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using breathtest::BreathKit;
using Step = FirstRunModel::Step;

// A first run over the breath kit's app model, with a step shown in an active window.
struct BreathPages {
  // The hook runs before the kit starts, so settings and scripts it changes are in place from the
  // first moment. The first-run model is made last, once the work queued by the start has run.
  explicit BreathPages(const std::function<void(BreathKit&)>& before = {}) {
    if (before) before(k);
    k.start();
    k.kit.exec.runUntilIdle();
    model = std::make_unique<FirstRunModel>(*k.model);
  }

  // Puts the page in a new window, which owns it through the layout. The returned reference holds
  // until the next call, which replaces the window, or until this object goes.
  template <class Page>
  Page& show(Page* page) {
    window = ts::host();
    window->resize(640, 560);
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(page);
    // Key shortcuts work in the active window only, so without this the Escape tests would press a
    // key that nobody hears.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // The page is shown, and then takes the focus, on later turns of the event loop.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    return *page;
  }

  // Needs a player, and there is none before the model's begin(); breathe() therefore checks for
  // one first.
  BreathPlayerModel& player() { return *model->player(); }
  // Runs the breath on for `seconds` of virtual time and ticks it once more there, so that what
  // it reads is exactly that moment's.
  void breathe(double seconds) {
    k.kit.exec.advance(seconds);
    if (model->player() && !player().isFinished()) player().session().tick();
  }
  // A redraw timer is recognised by its interval alone, among the timers armed on the kit's
  // virtual executor.
  std::size_t redrawTimers() const {
    std::size_t n = 0;
    for (const auto& timer : k.kit.exec.armedTimers())
      n += timer.interval == FirstRunBreathingStep::redrawInterval ? 1 : 0;
    return n;
  }

  // The order matters when this is destroyed: the window goes first with its page, then the model
  // the page refers to, then the kit the model was made from.
  BreathKit k;
  std::unique_ptr<FirstRunModel> model;
  std::unique_ptr<QWidget> window;
};

// Sound is on when there is a voice or an ambience. Captions show when they are switched on, and
// also whenever there is no sound, since the breath would otherwise give no guidance: silence with
// captions off still reads "Captions on", while rain with captions off reads "Captions off".
TEST(FirstRunBreathStep, TheMetaLineSaysWhetherCaptionsShowAndWhetherThereIsSound) {
  struct Case {
    std::optional<domain::Voice> voice;
    domain::Ambience ambience;
    bool captionsOn;
    const char* line;
  };
  const Case cases[] = {
      {std::nullopt, domain::Ambience::none, false, "1 minute · Calm · Captions on · Sound off"},
      {std::nullopt, domain::Ambience::none, true, "1 minute · Calm · Captions on · Sound off"},
      {domain::Voice::lower, domain::Ambience::none, false, "1 minute · Calm · Captions off · Sound on"},
      {domain::Voice::higher, domain::Ambience::ocean, true, "1 minute · Calm · Captions on · Sound on"},
      {std::nullopt, domain::Ambience::rain, true, "1 minute · Calm · Captions on · Sound on"},
      {std::nullopt, domain::Ambience::rain, false, "1 minute · Calm · Captions off · Sound on"},
  };
  for (const Case& c : cases) {
    appcore::MacSettings settings;
    settings.voice = c.voice;
    settings.ambience = c.ambience;
    EXPECT_EQ(FirstRunBreathStep::metaLine(settings, c.captionsOn), c.line) << c.line;
  }
}

TEST(FirstRunBreathStep, FollowsTheSettingsAndBreathesIdlyOnlyWhenAsked) {
  BreathPages f([](BreathKit& k) { k.sound(domain::Voice::lower, domain::Ambience::none, appcore::CaptionsSetting::off); });
  auto& page = f.show(new FirstRunBreathStep(*f.model, true));
  EXPECT_EQ(page.meta()->text().toStdString(), "1 minute · Calm · Captions off · Sound on");
  EXPECT_EQ(page.title()->text().toStdString(), copy::Copy::FirstRun::breathTitle());

  ASSERT_TRUE(page.isRedrawing());
  // Copied before time moves on, because the orb's pose changes in place.
  const design::OrbPose before = page.orb()->pose();
  f.k.kit.exec.advance(2.75);  // a quarter of the idle breath on
  EXPECT_NE(page.orb()->pose(), before);
  EXPECT_EQ(f.redrawTimers(), 0u);  // the idle breath's clock wakes only for a visible change

  // Removing the voice leaves no sound at all, so the line turns to captions on although the
  // setting is still off. The page has to hear of the change itself, as it is not made again.
  f.k.model->update([](appcore::MacSettings& s) { s.voice = std::nullopt; });
  EXPECT_EQ(page.meta()->text().toStdString(), "1 minute · Calm · Captions on · Sound off");

  page.setBreathesAtRest(false);
  EXPECT_FALSE(page.isRedrawing());
  EXPECT_EQ(f.redrawTimers(), 0u);
  // Stopping brings the orb back to its resting pose; it does not freeze wherever the idle breath
  // had got to.
  EXPECT_EQ(page.orb()->pose(), design::OrbPose::rest);
}

// The percentage is rounded down, so 100% is read at the end and not shortly before it. The label
// says one minute although the kit's breath lasts 10 seconds, so the length it names does not come
// from the script.
TEST(FirstRunBreathingStep, ReadsTheWholePercentageDone) {
  BreathPages f;
  auto& page = f.show(new FirstRunBreathingStep(*f.model));
  // The page is already on show when the breath begins, so it has to pick up a player that did not
  // exist when it was made.
  f.model->begin();
  ASSERT_TRUE(page.currentLook());
  EXPECT_EQ(page.currentLook()->accessibleLabel.toStdString(), "Calm breath, 1 minute, 0% done");
  f.breathe(9.99);  // 0.999 of the 10-second breath
  EXPECT_EQ(page.currentLook()->accessibleLabel.toStdString(), "Calm breath, 1 minute, 99% done");
  // One element stands for the whole breath; the orb, the ring and the texts are not read
  // separately.
  EXPECT_EQ(ts::readElements(*page.content()->parentWidget()), QStringList{"Calm breath, 1 minute, 99% done"});
  // Takes the breath to 10.19 seconds, past its end, where the share is held at 1.
  f.breathe(0.2);
  ASSERT_TRUE(f.player().isFinished());
  EXPECT_EQ(page.currentLook()->accessibleLabel.toStdString(), "Calm breath, 1 minute, 100% done");
  EXPECT_EQ(page.currentLook()->ringProgress, 1);
  EXPECT_FALSE(page.isRedrawing());
}

TEST(FirstRunBreathingStep, APausedBreathHidesTheCueKeepsItsHeightAndArmsNoRedraw) {
  BreathPages f;
  auto& page = f.show(new FirstRunBreathingStep(*f.model));
  f.model->begin();
  f.breathe(3);  // breathing in
  ASSERT_TRUE(page.currentLook()->cue);
  EXPECT_EQ(page.currentLook()->cue->toStdString(), copy::Copy::Pause::cueIn());
  EXPECT_TRUE(page.isRedrawing());
  EXPECT_EQ(f.redrawTimers(), 1u);
  // Lets the layout take in the cue, so that the heights kept for comparison are those of a page
  // showing it.
  QApplication::processEvents();
  const int cueHeight = page.cueLine()->height();
  const int height = page.content()->heightForWidth(600);

  f.player().pause();
  QApplication::processEvents();
  EXPECT_EQ(page.currentLook()->cue, std::nullopt);
  EXPECT_EQ(page.currentLook()->pose, design::OrbPose::paused);
  // The empty cue line keeps its room; if it closed up, everything laid out around it would jump
  // at each pause.
  EXPECT_EQ(page.cueLine()->height(), cueHeight);
  EXPECT_EQ(page.content()->heightForWidth(600), height);
  EXPECT_FALSE(page.isRedrawing());
  EXPECT_EQ(f.redrawTimers(), 0u);
  // Nothing ticks the ring on while it is paused.
  const double ring = page.ring()->progress();
  // Virtual time moves on by half the breath's length, so a ring that still followed the clock
  // would show it.
  f.k.kit.exec.advance(5);
  EXPECT_EQ(page.ring()->progress(), ring);
}

TEST(FirstRunBreathingStep, TheShareDoneNeverDividesByANonPositiveOrEndlessLength) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double elapsed, duration, share;
  };
  // The elapsed time is held within the length: 15 of 10 gives 1 and -1 of 10 gives 0, as does an
  // elapsed time that is not a number. A length that is zero, negative, endless or not a number
  // counts as done and gives 1.
  const Case cases[] = {{2.5, 10, 0.25}, {15, 10, 1},  {-1, 10, 0},  {nan, 10, 0},
                        {5, 0, 1},       {5, -3, 1},   {5, inf, 1},  {5, nan, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(FirstRunBreathingStep::share(c.elapsed, c.duration), c.share) << c.elapsed << " of " << c.duration;

  // A whole breath over a script of either kind: a full ring, 100 % done.
  for (double duration : {0.0, inf}) {
    BreathPages f([duration](BreathKit& k) {
      // Captured by value, because the kit keeps this function after the set-up hook has returned.
      k.breathing->scriptFor = [duration](const domain::SessionKey& key) {
        return breathing::SessionScript(key, duration, {}, {});
      };
    });
    auto& page = f.show(new FirstRunBreathingStep(*f.model));
    f.model->begin();
    ASSERT_TRUE(page.currentLook()) << duration;
    // No time has passed since begin(), so the full ring comes from the length alone.
    EXPECT_EQ(page.currentLook()->ringProgress, 1) << duration;
    EXPECT_EQ(page.currentLook()->accessibleLabel.toStdString(), "Calm breath, 1 minute, 100% done") << duration;
  }
}

TEST(FirstRunBreathingStep, WithoutAPlayerDrawsNothingAndEscapeDoesNothing) {
  BreathPages f;
  auto& page = f.show(new FirstRunBreathingStep(*f.model));
  EXPECT_EQ(page.currentLook(), std::nullopt);
  EXPECT_FALSE(page.content()->isVisible());
  // Drawn first just to get an image of the right size and format, then cleared to serve as the
  // blank picture for the comparison.
  QImage drawn = ts::picture(page, 1);
  drawn.fill(Qt::transparent);
  EXPECT_EQ(ts::largestDifference(ts::picture(page, 1), drawn), 0);
  ts::pressKey(*f.window, Qt::Key_Escape);
  EXPECT_EQ(f.model->step(), Step::breath);
  // The shortcuts are switched off while there is no breath, so the key is not even taken.
  for (const auto& shortcut : page.shortcuts()->shortcuts()) EXPECT_FALSE(shortcut->isEnabled());
}

TEST(FirstRunBreathingStep, ABreathWithoutItsScriptStaysStillAndEscapeEndsItOnce) {
  // The script's resource is missing: the library's stand-in settles for the whole length.
  BreathPages f([](BreathKit& k) {
    k.breathing->scriptFor = [](const domain::SessionKey& key) { return breathing::SessionLibrary::builtInScript(key); };
  });
  auto& page = f.show(new FirstRunBreathingStep(*f.model));
  f.model->begin();
  f.breathe(20);
  ASSERT_TRUE(page.currentLook());
  EXPECT_EQ(page.currentLook()->cue, std::nullopt);
  EXPECT_EQ(page.currentLook()->caption, QStringLiteral(" "));
  EXPECT_TRUE(page.content()->isVisible());

  int moves = 0;
  Connection heard = f.model->stepChanged().connect([&](Step) { ++moves; });
  // Queued work is run after each press, so the next press meets a model that has fully dealt with
  // the one before.
  for (int press = 0; press < 10; ++press) {
    ts::pressKey(*f.window, Qt::Key_Escape);
    f.k.kit.exec.runUntilIdle();
  }
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(f.model->step(), Step::setup);
  // A breath ended early is still recorded, and once only, however often Escape is pressed.
  EXPECT_EQ(f.k.count<domain::ActivityEvent::Breath>(), 1u);
  EXPECT_FALSE(page.isRedrawing());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
