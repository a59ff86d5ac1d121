// The breathe window's three steps over a real window model on virtual time, shown through the
// step stack as the window shows them: the keys each step takes, the player's status in both
// layouts, the captions toggle, the names for assistive technologies, the text-size padding, the
// caption announcements, when the timelines run, and pictures of every step.
#include <VossaFeatures/Breathe/BreatheSteps.h>

#include <support/BreathKit.h>
#include <support/InterfaceLanguage.h>

#include <ComponentTesting.h>

#include <VossaFeatures/NativeControls.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/ChromeCircleButton.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>

#include <DomainModel/ActivityEvent.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathtest::BreathKit;
using design::testing_support::DesignTest;
using domain::BreathLength;
using domain::BreathStyle;
using domain::Mood;
using domain::SessionKey;
using Step = BreatheWindowStep;

// What the steps asked to be spoken; a request for screen-reader users only is heard only while
// `screenReader` is on, as the program's announcer does.
struct RecordingAnnouncer final : PauseAnnouncer {
  // Read at the moment of each request, so a test can switch it after the scene is built and
  // before the first caption changes.
  bool screenReader = false;
  std::vector<std::pair<QString, AnnouncementPriority>> heard;

  void announce(const QString& text, AnnouncementPriority priority, bool whileScreenReaderRuns) override {
    // A request with `whileScreenReaderRuns` false is kept either way; one with it true is dropped
    // while `screenReader` is false.
    if (!whileScreenReaderRuns || screenReader) heard.emplace_back(text, priority);
  }
};

// The suite's name is also spelled out in the string the last test passes to `passInLanguage`, so
// the two have to be renamed together.
class BreatheSteps : public DesignTest {};

// A breathe window's model (opened on the picker, or on the player with a key) with its step
// stack in an active host window, a router that writes down what the steps ask of it, and a
// breath without sound so that the status reads "Sound off".
struct Scene {
  // Declared first and so destroyed last: the app model, the clock and the breath factory in the
  // kit outlive everything below that uses them.
  BreathKit k;
  // Held by pointer because it can be built only once the kit has started and `before` has run.
  std::unique_ptr<BreatheWindowModel> breathe;
  // Its two callbacks capture `this`. The destructor and the `unique_ptr` members keep a Scene
  // from being copied or moved, so that pointer stays good.
  appcore::Router router;
  std::vector<appcore::Router::Window> opened;
  int closes = 0;
  std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
  std::unique_ptr<QWidget> window;
  // Not owned here: `window` is its parent and deletes it.
  BreatheStepStack* stack = nullptr;

  // `length` is the breath's running time in seconds, apart from the minutes in the key. `before`
  // runs after the kit has started but before the window model exists, the last moment to change
  // what a breath started by `start` will use.
  explicit Scene(std::optional<SessionKey> start = std::nullopt, bool dark = false, double length = 60,
                 std::function<void(Scene&)> before = nullptr, double textScale = 1.0) {
    // Set before the window model is made, since with a key the breath begins inside that
    // constructor.
    k.breathing->length = length;
    // No voice, no ambience and captions always on: the expected texts "Captions on" and "Sound
    // off" rest on this line.
    k.sound(std::nullopt, domain::Ambience::none, appcore::CaptionsSetting::always);
    appcore::AppModel& model = k.start();
    router.openWindow = [this](const appcore::Router::Window& w) { opened.push_back(w); };
    router.closeBreatheWindow = [this] { ++closes; };
    if (before) before(*this);
    breathe = std::make_unique<BreatheWindowModel>(model, start, PauseTiming::standard);
    window = design::testing_support::host(dark);
    design::setVossaSystemTextScale(window.get(), textScale);
    window->resize(520, 560);
    stack = new BreatheStepStack(*breathe, router, announcer, window.get());
    stack->resize(520, 560);
    stack->show();
    // Qt gives keyboard focus within the active window, so without this the step would not hold
    // the focus. Processing the events then lets showing and activation settle before the test
    // looks.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }
  // The window goes first and takes the stack and its steps with it, because they hold references
  // to the window model that is released next.
  ~Scene() {
    window.reset();
    breathe.reset();
  }

  // Gives the shown step as a `T`, and throws if another one shows, so a wrong step fails the test
  // with a message instead of a null dereference. Ask again after a change of step, as the
  // reference belongs to the step shown at the time of the call.
  template <class T>
  T& step() const {
    auto* s = dynamic_cast<T*>(stack->current());
    if (!s) throw std::runtime_error("another step shows");
    return *s;
  }
  // The key goes to the host window, not straight to a step, so the test also covers how it finds
  // its way to the step shown. Events are processed before returning, so the effects can be
  // checked at once.
  void press(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    design::testing_support::pressKey(*window, key, text, modifiers);
    QApplication::processEvents();
  }
  // Needs a player, so it must not be called on a scene that is still on the picker.
  const breathing::BreathSession& session() const { return breathe->player()->session(); }
  // The moods of the breaths in the model's events, in order.
  std::vector<std::optional<Mood>> loggedMoods() const {
    // One entry for each logged breath, empty where no mood was given, so the size of the list
    // also counts the breaths.
    std::vector<std::optional<Mood>> moods;
    for (const domain::ActivityEvent& event : *k.model->events)
      if (const auto* breath = event.as<domain::ActivityEvent::Breath>()) moods.push_back(breath->record.mood);
    return moods;
  }
};

struct Press {
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// One minute agrees with the scene's default length of 60 seconds, so labels and times match
// without further setup.
const SessionKey groundOne{BreathStyle::ground, BreathLength::one};

TEST_F(BreatheSteps, EachStepTakesItsKeysWithoutModifiers) {
  // Makes a check that the picker still shows and holds length `l`. The value is captured by copy
  // because the returned check outlives this call.
  const auto length = [](BreathLength l) {
    return [l](Scene& s) {
      EXPECT_EQ(s.breathe->step(), Step::picker);
      EXPECT_EQ(s.breathe->length(), l);
    };
  };
  // Besides the mood in the window, the check wants exactly one logged breath with that mood, and
  // no request to close the window.
  const auto onDoneWithMood = [](Mood mood) {
    return [mood](Scene& s) {
      EXPECT_EQ(s.breathe->step(), Step::done);
      EXPECT_EQ(s.breathe->mood(), mood);
      EXPECT_EQ(s.loggedMoods(), std::vector<std::optional<Mood>>{mood});
      EXPECT_EQ(s.closes, 0);
    };
  };
  // The picker starts at one minute in a fresh kit. Keys 2 and 3 choose three and five, and 4 has
  // no length, so one stays. Right three times goes from one to three to five and then stays at
  // five, and Left at one stays at one: the ends do not wrap.
  const struct {
    const char* name;
    std::optional<SessionKey> start;
    std::vector<Press> presses;
    std::function<void(Scene&)> expect;
  } rows[] = {
      {"picker 2", std::nullopt, {{Qt::Key_2, "2"}}, length(BreathLength::three)},
      {"picker 3", std::nullopt, {{Qt::Key_3, "3"}}, length(BreathLength::five)},
      {"picker 4", std::nullopt, {{Qt::Key_4, "4"}}, length(BreathLength::one)},
      {"picker Ctrl+2", std::nullopt, {{Qt::Key_2, "2", Qt::ControlModifier}}, length(BreathLength::one)},
      {"picker Left at one", std::nullopt, {{Qt::Key_Left, ""}}, length(BreathLength::one)},
      {"picker Right three times", std::nullopt, {{Qt::Key_Right, ""}, {Qt::Key_Right, ""}, {Qt::Key_Right, ""}},
       length(BreathLength::five)},
      {"picker Escape", std::nullopt, {{Qt::Key_Escape, ""}},
       [](Scene& s) {
         // Escape has no effect on the picker: the step stays and the router is asked for nothing.
         EXPECT_EQ(s.breathe->step(), Step::picker);
         EXPECT_EQ(s.closes, 0);
         EXPECT_TRUE(s.opened.empty());
       }},
      {"picker Return", std::nullopt, {{Qt::Key_2, "2"}, {Qt::Key_Return, "\r"}},
       [](Scene& s) {
         // A failed ASSERT leaves this lambda, which keeps the next line from using a player that
         // does not exist.
         ASSERT_EQ(s.breathe->step(), Step::player);
         // Calm is the style a fresh kit starts with; three minutes came from the 2 pressed before
         // Return.
         EXPECT_EQ(s.breathe->player()->key(), (SessionKey{BreathStyle::calm, BreathLength::three}));
         EXPECT_EQ(s.k.model->settings->length, BreathLength::three);
         EXPECT_NO_THROW(s.step<BreathePlayerStep>());
       }},
      {"picker Ctrl+Return", std::nullopt, {{Qt::Key_Return, "\r", Qt::ControlModifier}},
       [](Scene& s) { EXPECT_EQ(s.breathe->step(), Step::picker); }},
      {"player Space", groundOne, {{Qt::Key_Space, " "}},
       [](Scene& s) { EXPECT_TRUE(s.session().state().isPaused()); }},
      {"player Space twice", groundOne, {{Qt::Key_Space, " "}, {Qt::Key_Space, " "}},
       [](Scene& s) {
         // The second Space does not set the breath running at once: it begins a count, whose
         // first cue is "3".
         EXPECT_TRUE(s.session().state().isCountingIn());
         EXPECT_EQ(s.step<BreathePlayerStep>().cueText()->text(), "3");
       }},
      {"player Escape", groundOne, {{Qt::Key_Escape, ""}},
       [](Scene& s) {
         ASSERT_EQ(s.breathe->step(), Step::done);
         // Escape came before the breath had run its length, so the record is not completed and
         // the done step takes its ended-early texts.
         EXPECT_FALSE(s.breathe->record()->completed);
         EXPECT_EQ(s.step<BreatheDoneStep>().titleText()->text(), "Every breath counts.");
         EXPECT_EQ(s.step<BreatheDoneStep>().detailText()->text(), "The minutes you breathed still count.");
       }},
      {"done Return", groundOne, {{Qt::Key_Escape, ""}, {Qt::Key_Return, "\r"}},
       [](Scene& s) { EXPECT_EQ(s.closes, 1); }},
      {"done Escape", groundOne, {{Qt::Key_Escape, ""}, {Qt::Key_Escape, ""}},
       [](Scene& s) {
         // Return closes the window from the done step, while Escape, which ended the breath a
         // moment earlier, does nothing more there.
         EXPECT_EQ(s.breathe->step(), Step::done);
         EXPECT_EQ(s.closes, 0);
       }},
      {"done Right", groundOne, {{Qt::Key_Escape, ""}, {Qt::Key_Right, ""}}, onDoneWithMood(Mood::calmer)},
      {"done Left", groundOne, {{Qt::Key_Escape, ""}, {Qt::Key_Left, ""}}, onDoneWithMood(Mood::restless)},
      {"done Right Right", groundOne, {{Qt::Key_Escape, ""}, {Qt::Key_Right, ""}, {Qt::Key_Right, ""}},
       onDoneWithMood(Mood::same)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new scene for each row, so no mood, setting or logged breath carries over to the next.
    Scene s(row.start);
    for (const Press& p : row.presses) s.press(p.key, p.text, p.modifiers);
    row.expect(s);
  }
}

TEST_F(BreatheSteps, EachMoodMoveIsWrittenToTheSameBreathRecord) {
  Scene s(groundOne);
  // Ends the breath at once, since the arrow keys move the mood only on the done step.
  s.press(Qt::Key_Escape);
  std::vector<std::optional<Mood>> seen;
  // From no mood, Right gives calmer, Right again gives same, and Left goes back to calmer.
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
    s.press(key);
    // Read after every key, to show that each move reaches the log at once; `at` throws if no
    // breath was logged.
    seen.push_back(s.loggedMoods().at(0));
  }
  // Three moves, still one event: the mood is rewritten on the breath rather than logged as a new
  // one.
  EXPECT_EQ(s.loggedMoods().size(), 1u);
  EXPECT_EQ(seen, (std::vector<std::optional<Mood>>{Mood::calmer, Mood::same, Mood::calmer}));
  EXPECT_EQ(s.step<BreatheDoneStep>().moods()->value().selection, "calmer");
}

TEST_F(BreatheSteps, ThePlayerSaysTheTimeLeftAndWhatTheKeysDoInEachLayout) {
  const struct {
    bool isLarge;
    bool paused;
    QString status;
    std::optional<BreathePlayerLook::PauseButton> button;
  } rows[] = {
      {false, false, "1:00 left · Captions on · Sound off · esc ends the breath",
       BreathePlayerLook::PauseButton{"pause.fill", "Pause the breath"}},
      {false, true, "1:00 left · Space resumes · esc ends the breath",
       BreathePlayerLook::PauseButton{"play.fill", "Resume the breath"}},
      {true, false, "1:00 left · esc ends the breath · Ctrl+Super+F leaves full screen", std::nullopt},
      {true, true, "1:00 left · esc ends the breath · Ctrl+Super+F leaves full screen", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.isLarge ? "large" : "small") + (row.paused ? ", paused" : ""));
    Scene s(groundOne);
    // The time left is rounded up to whole seconds: 59.01 becomes 60 and reads "1:00". Rounding
    // down or to the nearest would read "0:59".
    s.k.kit.exec.advance(0.99);  // 59.01 s left
    if (row.paused) s.press(Qt::Key_Space, " ");
    // Built directly rather than taken from the stack, so that the test chooses the layout. The
    // host window is its parent and deletes it.
    auto* step = new BreathePlayerStep(*s.breathe, row.isLarge, s.announcer, s.window.get());
    step->show();
    // `look` is empty without a player; the scene was opened with a key, so it can be dereferenced
    // here.
    const BreathePlayerLook look = *step->look();
    EXPECT_EQ(look.status, row.status);
    EXPECT_EQ(look.pauseButton, row.button);
    // The large layout has no pause button at all, not a hidden one, which is why its rows expect
    // none.
    EXPECT_EQ(step->pauseButton() != nullptr, !row.isLarge);
    if (row.isLarge) {
      EXPECT_EQ(step->fullScreenStatus()->text(), row.status);
    } else {
      EXPECT_EQ(step->statusLine()->status(), row.status);
      // The symbol and the spoken label come from the same expected button, which is set in the
      // small rows alone, so it may be dereferenced only in this branch.
      EXPECT_EQ(step->pauseButton()->value().symbol, row.button->symbol);
      EXPECT_EQ(QAccessible::queryAccessibleInterface(step->pauseButton())->text(QAccessible::Name), row.button->label);
    }
  }
  // The arguments are the length and the time gone by: 180 less 55.8 leaves 124.2, rounded up to
  // 125 seconds, or 2:05. Below, 0.4 seconds left still reads as one second, so the line does not
  // reach zero before the end.
  EXPECT_EQ(breatheTimeLeft(180, 180 - 124.2), "2:05 left");
  EXPECT_EQ(breatheTimeLeft(60, 59.6), "0:01 left");
}

TEST_F(BreatheSteps, AClickOnTheStatusLineFlipsTheBreathsCaptionsButNotTheSetting) {
  Scene s(groundOne);
  auto& player = s.step<BreathePlayerStep>();
  BreatheStatusLine* line = player.statusLine();
  // The rest of the test counts flips from captions that start on, so it stops here if they do
  // not.
  ASSERT_TRUE(line->status().contains("Captions on"));
  line->click();
  // The flip is looked for in the session first and then in the line's own text, which has to
  // follow it.
  EXPECT_FALSE(s.session().captionsOn());
  EXPECT_TRUE(line->status().contains("Captions off")) << line->status().toStdString();
  // For assistive technologies: a button with the hint, whose press flips them back.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(line);
  EXPECT_EQ(element->role(), QAccessible::Button);
  EXPECT_EQ(element->text(QAccessible::Description), "Captions");
  // The name is the live status, so a screen reader hears the time left and the captions' state,
  // with "Captions" as the description.
  EXPECT_EQ(element->text(QAccessible::Name), line->status());
  ASSERT_TRUE(element->actionInterface());
  // Qt presses a button for assistive technologies as an animated click, which lands a moment later.
  element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // Waits in real time with the event loop running; moving the kit's virtual clock would not bring
  // Qt's delayed click about.
  QTRY_VERIFY(s.session().captionsOn());
  // After one flip by mouse and one by accessibility press the stored setting is as the scene left
  // it.
  EXPECT_EQ(s.k.model->settings->captions, appcore::CaptionsSetting::always);
}

TEST_F(BreatheSteps, TheBreathIsOneElementNamedByStyleMinutesAndShareDone) {
  // The key says three minutes but the breath lasts 10 seconds, which shows where each part of the
  // label comes from: the minutes from the key, the share from the time played.
  Scene s(SessionKey{BreathStyle::reset, BreathLength::three}, false, 10);
  // 5.05 of 10 seconds is 50.5%, given as 50%.
  s.k.kit.exec.advance(5.05);
  auto& player = s.step<BreathePlayerStep>();
  EXPECT_EQ(player.breath()->objectName(), "breathe.player");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(player.breath())->text(QAccessible::Name),
            "Reset breath, 3 minutes, 50% done");
  // The share is cut down, not rounded: 0.999 gives 99%, so a breath is not called complete before
  // its end.
  EXPECT_EQ(breathePlayerLabel(groundOne, 0.999), "Ground breath, 1 minute, 99% done");
}

TEST_F(BreatheSteps, ThePickerAndDoneStepsNameTheirButtonsAndCallTheRouter) {
  Scene s;
  auto& picker = s.step<BreathePickerStep>();
  EXPECT_EQ(picker.beginButton()->objectName(), "breathe.begin");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker.beginButton())->text(QAccessible::Name), "Begin");
  EXPECT_EQ(picker.beginButton()->style().width, 260);
  EXPECT_EQ(picker.settingsLine()->text(), "Captions on · Sound off ·");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker.changeLink())->text(QAccessible::Name),
            "Change the breath’s sound and captions");
  picker.changeLink()->click();
  // Stops before the next line would index an empty list.
  ASSERT_EQ(s.opened.size(), 1u);
  EXPECT_EQ(s.opened[0], appcore::Router::Window::settings(appcore::Router::SettingsPane::breathing));

  // The style control writes through the window model, so the breath that begins has its style.
  auto* style = dynamic_cast<VossaSegmented<BreathStyle>*>(picker.stylePicker());
  // The picker hands out its style control as a general widget, so a failed cast would leave a
  // null pointer for the lines below.
  ASSERT_TRUE(style);
  EXPECT_EQ(style->value().label, "Style");
  // Sets the value through the control's binding, the way a choice in it would, and then looks for
  // it in the window model.
  style->value().selection.set(BreathStyle::ground);
  EXPECT_EQ(s.breathe->style(), BreathStyle::ground);
  EXPECT_EQ(style->state().firstMatch(), 2);

  // The style was just set to ground and the length is still the initial one minute, so the breath
  // that begins has the key `groundOne`.
  picker.beginButton()->click();
  EXPECT_EQ(s.breathe->player()->key(), groundOne);
  s.press(Qt::Key_Escape);
  QApplication::processEvents();
  auto& done = s.step<BreatheDoneStep>();
  EXPECT_EQ(done.doneButton()->objectName(), "breathe.done");
  EXPECT_EQ(done.doneButton()->style().width, 220);
  // Leads from the done step straight to a new player without passing the picker.
  done.anotherMinuteLink()->click();
  EXPECT_EQ(s.breathe->step(), Step::player);
  EXPECT_EQ(s.breathe->length(), BreathLength::one);

  // Without a shell attached the Done button does nothing.
  s.router.closeBreatheWindow = nullptr;
  // Ends the extra minute, which brings the done step back for the last check.
  s.press(Qt::Key_Escape);
  // Calling an empty `std::function` would throw, so the step has to look before it calls.
  s.step<BreatheDoneStep>().doneButton()->click();
  EXPECT_EQ(s.closes, 0);
}

TEST_F(BreatheSteps, BiggerTextNarrowsOnlyThePickersSides) {
  // The temporary scene lives until the end of this full expression, so its model is still there
  // while the look is worked out.
  EXPECT_EQ(BreathePickerLook::of(*Scene().breathe, design::BiggerText(0), true).sidePadding, 32);
  // Zero steps keep the sides at 32, while one and four both give 16: the padding switches once
  // and does not shrink with the step.
  for (int steps : {0, 1, 4}) {
    SCOPED_TRACE(steps);
    Scene s;
    // Changed after the stack is shown, so the test also proves that a visible picker takes on a
    // new text size.
    design::setVossaBiggerText(s.window.get(), design::BiggerText(steps));
    QApplication::processEvents();
    EXPECT_EQ(s.step<BreathePickerStep>().column()->layout()->contentsMargins().left(), steps > 0 ? 16 : 32);
    EXPECT_EQ(s.step<BreathePickerStep>().column()->layout()->contentsMargins().right(), steps > 0 ? 16 : 32);
    s.step<BreathePickerStep>().beginButton()->click();
    QApplication::processEvents();
    // The player, and the done step below, keep 32 at all three sizes.
    EXPECT_EQ(s.step<BreathePlayerStep>().layout()->contentsMargins().left(), 32);
    s.press(Qt::Key_Escape);
    EXPECT_EQ(s.step<BreatheDoneStep>().column()->layout()->contentsMargins().left(), 32);
  }
}

TEST_F(BreatheSteps, NewCaptionsAreSpokenAtLowPriorityOnlyToScreenReaders) {
  for (bool screenReader : {true, false}) {
    SCOPED_TRACE(screenReader ? "screen reader" : "no screen reader");
    // Opened on the picker, so no caption has begun while the scene is being built; the breath
    // starts with Return below.
    Scene s(std::nullopt, false, 10, [](Scene& s) {
      // Each caption is a start, an end and a text. The first begins at 0, together with the
      // breath; the other two begin at 2.5 and 4.5 seconds, while the player step is already up.
      s.k.breathing->captions = {{0, 1.5, "Arrive"}, {2.5, 3.5, "Breathe in slowly"}, {4.5, 5.5, "Let it go"}};
    });
    s.announcer->screenReader = screenReader;
    s.press(Qt::Key_Return, "\r");
    ASSERT_EQ(s.breathe->step(), Step::player);
    // Seven seconds lie past the last caption's end at 5.5 and short of the breath's end at 10, so
    // the player is still showing.
    s.k.kit.exec.advance(7);
    std::vector<std::pair<QString, AnnouncementPriority>> expected;
    // "Arrive" showed when the step came: it is not announced.
    if (screenReader)
      expected = {{"Breathe in slowly", AnnouncementPriority::low}, {"Let it go", AnnouncementPriority::low}};
    // The pairs are compared with their priority and in order. Without a screen reader the same
    // captions run and nothing is heard.
    EXPECT_EQ(s.announcer->heard, expected);
  }
}

TEST_F(BreatheSteps, TimelinesRunOnlyWhileTheirStepIsShownAndSomethingMoves) {
  Scene s;
  auto& picker = s.step<BreathePickerStep>();
  EXPECT_TRUE(picker.isAnimating());  // the stack's picker breathes at rest
  const design::OrbPose first = picker.orb()->pose();
  // The orb takes its pose from the virtual clock, so two seconds here are enough to see it move
  // without waiting.
  s.k.kit.exec.advance(2);
  EXPECT_NE(picker.orb()->pose(), first);
  picker.hide();
  EXPECT_FALSE(picker.isAnimating());
  // The third argument turns the movement off: even while shown, this picker runs no timeline and
  // keeps the orb in its rest pose.
  auto* still = new BreathePickerStep(*s.breathe, s.router, false, s.window.get());
  still->show();
  EXPECT_FALSE(still->isAnimating());
  EXPECT_EQ(still->orb()->pose(), design::OrbPose::rest);
  delete still;
  // Brought back before the next key, so that Return finds a visible picker.
  picker.show();

  s.press(Qt::Key_Return, "\r");
  auto& player = s.step<BreathePlayerStep>();
  EXPECT_TRUE(player.isAnimating());
  s.press(Qt::Key_Space, " ");
  EXPECT_FALSE(player.isAnimating());  // paused: a still frame
  s.press(Qt::Key_Space, " ");
  EXPECT_FALSE(player.isAnimating());  // counting in
  // The count starts from 3, and 3.5 seconds take the breath past it, so it runs again and the
  // timeline with it.
  s.k.kit.exec.advance(3.5);
  EXPECT_TRUE(player.isAnimating());
  // A player step still shown when the breath ends stops at once.
  auto* large = new BreathePlayerStep(*s.breathe, true, s.announcer, s.window.get());
  large->show();
  EXPECT_TRUE(large->isAnimating());
  // Ended through the model rather than by a key. The stack goes to the done step, but `large`
  // stands outside the stack and stays visible, so it has to stop by itself.
  s.breathe->endBreath();
  EXPECT_EQ(s.breathe->step(), Step::done);
  EXPECT_FALSE(large->isAnimating());
}

TEST_F(BreatheSteps, WithoutAPlayerThePlayerStepIsEmptyAndTakesNoKeys) {
  Scene s;
  // Made without a parent as a local after the scene, so it is destroyed before the window model
  // it refers to.
  BreathePlayerStep step(*s.breathe, false, s.announcer);
  EXPECT_FALSE(step.look());
  EXPECT_EQ(step.breath(), nullptr);
  // Asks for children of any kind, not just widgets, so the empty step may not even hold a helper
  // object.
  EXPECT_TRUE(step.findChildren<QObject*>().isEmpty());
}

TEST_F(BreatheSteps, TheStepHoldsTheFocusSoItsKeysAnswerAndNoControlShowsARing) {
  // As the window coordinator does: the stack is made without a parent and put into a window.
  Scene s(groundOne);
  // A second stack on the same window model; both would show the same player.
  auto* stack = new BreatheStepStack(*s.breathe, s.router, s.announcer);
  auto window = design::testing_support::host();
  // Giving a widget a new parent hides it in Qt, so `show` has to come after this line.
  stack->setParent(window.get());
  stack->show();
  s.window->hide();
  QApplication::setActiveWindow(window.get());
  QApplication::processEvents();
  // The step itself has the focus, not one of its buttons. A focused button would take Space for
  // its own press and could draw a focus ring.
  EXPECT_EQ(QApplication::focusWidget(), stack->current());
  auto* player = dynamic_cast<BreathePlayerStep*>(stack->current());
  ASSERT_TRUE(player);
  EXPECT_FALSE(player->pauseButton()->face().focusRing);
  // Sent to the new window directly, since the scene's `press` would go to the hidden first one.
  design::testing_support::pressKey(*window, Qt::Key_Space, " ");
  EXPECT_TRUE(s.session().state().isPaused());
}

// The step's parts from top to bottom, by their tops in the stack.
std::vector<int> tops(const QWidget& root, const std::vector<const QWidget*>& parts) {
  std::vector<int> found;
  // Positions are mapped into `root` because the parts may sit in different containers; `root` has
  // to be an ancestor of each part.
  for (const QWidget* part : parts) found.push_back(part->mapTo(&root, QPoint(0, 0)).y());
  return found;
}

// The three steps side by side at the window's first size, each checked to fit its width.
QImage stepsRow(bool dark, double textScale) {
  std::vector<QImage> pictures;
  for (Step at : {Step::picker, Step::player, Step::done}) {
    Scene s(
        at == Step::picker ? std::nullopt : std::optional<SessionKey>(groundOne), dark, 60,
        [](Scene& s) { s.k.breathing->captions = {{0, 30, "Let the shoulders drop. Nothing needs you for a minute."}}; },
        textScale);
    // Four seconds in, the caption that runs from 0 to 30 seconds is on screen for the picture.
    if (at == Step::player) s.k.kit.exec.advance(4);
    if (at == Step::done) {
      // 61 seconds cover the 60 of the breath and the short rest after it, so the done step comes
      // by itself with a completed breath.
      s.k.kit.exec.advance(61);
      s.press(Qt::Key_Right);
    }
    QApplication::processEvents();
    EXPECT_EQ(s.breathe->step(), at);
    // Twice the pixels with a ratio of 2: the picture is 1040 by 1120 pixels but is still painted
    // in the window's 520 by 560 units.
    QImage picture(QSize(520, 560) * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    s.stack->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    pictures.push_back(picture);
    // Everything lies within the window's width; the picker's parts go down the column in order.
    for (const QWidget* part : s.stack->findChildren<QWidget*>()) {
      // Hidden parts are passed over, as they may never have been laid out.
      if (!part->isVisible()) continue;
      // The point mapped is one past the part's last column, so exactly 520 still fits.
      EXPECT_LE(part->mapTo(s.stack, QPoint(part->width(), 0)).x(), 520);
    }
    if (at == Step::picker) {
      auto& p = s.step<BreathePickerStep>();
      const std::vector<int> y = tops(*s.stack, {p.orb(), p.stylePicker(), p.tiles(), p.beginButton(), p.settingsLine()});
      // Equal tops would pass too; what fails is a part that lies higher than the one before it.
      EXPECT_TRUE(std::is_sorted(y.begin(), y.end()));
    }
  }
  QImage row(520 * 2 * 3, 560 * 2, QImage::Format_ARGB32_Premultiplied);
  row.setDevicePixelRatio(2);
  QPainter painter(&row);
  // With the ratio set on the row as well, offsets are in window units: 0, 520 and 1040.
  for (int i = 0; i < 3; ++i) painter.drawImage(QPointF(520 * i, 0), pictures[i]);
  // Painting has to be finished before the image is handed out, while the painter is still in
  // scope.
  painter.end();
  return row;
}

TEST_F(BreatheSteps, EveryStepInBothAppearancesForReview) {
  for (bool dark : {false, true}) {
    EXPECT_TRUE(design::testing_support::saveReview(
        std::vector<QImage>{stepsRow(dark, 1.0)},
        dark ? QStringLiteral("breathe-steps-dark.png") : QStringLiteral("breathe-steps-light.png")));
  }
}

// Run under VOSSA_LANGUAGE=de (below): the longest texts, at a large system text size.
TEST_F(BreatheSteps, DISABLED_InGermanAtLargeTextForReview) {
  // Stops a run in another language, where the fit of the German texts would not be tested at all.
  ASSERT_EQ(copy::Copy::BreatheWindow::pickerTitle(), "Nimm dir eine Atempause");
  // The file is for looking at; the test of the fit is in `stepsRow`, which checks the right edge
  // of every visible part at 1.4 times the text size.
  EXPECT_TRUE(design::testing_support::saveReview(std::vector<QImage>{stepsRow(false, 1.4)},
                                                  QStringLiteral("breathe-steps-german-large.png")));
}

TEST_F(BreatheSteps, GermanTextsAtALargeSizeFitTheWindow) {
  // GoogleTest skips names that start with DISABLED_ in an ordinary run, so the German test runs
  // through this call, which gives its full name.
  EXPECT_TRUE(testsupport::passInLanguage("de", "BreatheSteps.DISABLED_InGermanAtLargeTextForReview"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
