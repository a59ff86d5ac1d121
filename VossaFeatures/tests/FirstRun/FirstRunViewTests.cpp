// The first-run window's content: the footer of every step (its controls, their texts and
// identifiers, what Escape and Return run), the phase indicator, the text size the root gives,
// the cross-fade between pages, and a whole walk from the first breath to the first Block driven
// by the keys, with what it leaves in the store. Pictures of the screen on each page in both
// appearances are written to review/first-run-window.png for a person to look at.
#include <VossaFeatures/FirstRun/FirstRunView.h>

#include <VossaFeatures/Breathe/BreatheWindowView.h>
#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <support/BreathKit.h>
#include <support/InterfaceLanguage.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Tween.h>

#include <DomainModel/Block.h>
#include <DomainModel/RawValue.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
namespace FR = copy::Copy::FirstRun;
using breathtest::BreathKit;
using Step = FirstRunModel::Step;

// The starting state for one Window. The defaults describe a Mac where nothing is left to grant:
// trusted, opening at login, notifications allowed, no browser listed, light appearance. Tests
// fill it with designated initialisers, which C++ accepts only in declaration order, so moving a
// field can stop them compiling.
struct Options {
  // Passed on to the model as it is; empty means no step is forced, and the walk then begins at
  // the breath.
  std::optional<Step> start;
  bool trusted = true;
  std::vector<blocking::BrowserCoverage> browsers;
  bool opensAtLogin = true;
  appcore::NotificationPermission notifications = appcore::NotificationPermission::allowed;
  bool dark = false;
  // Runs on the host window before the view is built, so the view is created with these values
  // already in place. An empty function is skipped.
  std::function<void(QWidget&)> environment;
};

// The first-run view over the breath kit's app model (virtual time, fake setup, recording
// breathing), in an active window, with the window owner's finish and the main window recorded.
struct Window {
  explicit Window(const Options& o = {}) {
    // The fakes are filled before the kit starts, and the app model is used only after it, so the
    // first step is chosen from these answers and not from the kit's defaults.
    k.kit.setup->setAccessibilityTrusted(o.trusted);
    k.kit.notifier->granted = o.notifications;
    k.start();
    k.kit.exec.runUntilIdle();  // the notification permission arrives
    k.kit.blocking->setHealth(blocking::BlockingHealth{
        o.trusted, o.browsers,
        o.opensAtLogin ? blocking::LoginItemState::enabled : blocking::LoginItemState::notRegistered, false, {}});
    // Puts the fades on the kit's virtual clock, so advance() moves them by exact amounts and no
    // test waits in real time. The setting is global, which is why the destructor clears it.
    design::setMotionExecutor(&k.kit.exec);
    model = std::make_unique<FirstRunModel>(*k.model, o.start);
    // Both router hooks are set before the view exists, because the view reports whether it may
    // close as soon as it is shown and that first report would otherwise be lost.
    router.openWindow = [this](const appcore::Router::Window& w) {
      if (w == appcore::Router::Window::main()) log.push_back("main window");
    };
    router.setFirstRunClosable = [this](bool closable) { closables.push_back(closable); };
    window = ts::host(o.dark);
    if (o.environment) o.environment(*window);
    // The host window is the parent and deletes the view, so the view is held as a plain pointer
    // and must not be deleted here.
    view = new FirstRunView(*model, *k.model, router, [this] { log.push_back("onFinish"); }, window.get());
    window->resize(FirstRunView::contentSize);
    view->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // Showing and activating a widget post events that can post further ones; a few turns let
    // focus and layout settle before the first key is pressed.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  }
  // The order matters. The view refers to the model, so the window that owns it goes first. The
  // global executor is cleared last but still in the body, because the kit it points into is
  // destroyed only after the body ends.
  ~Window() {
    window.reset();
    model.reset();
    design::setMotionExecutor(nullptr);
  }

  FirstRunScreen& screen() { return *view->screen(); }
  FirstRunFooter& footer() { return *screen().footer(); }
  void press(Qt::Key key) { ts::pressKey(*window, key); }
  // Lets every fade end and the pages that went be deleted.
  void settle() {
    // One second is longer than the longest fade, 0.6 s. Deferred deletes are then sent by hand,
    // because processEvents() does not deliver them outside a running event loop.
    k.kit.exec.advance(1);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Gives one string to compare, such as "firstRun.skip Skip". A missing button and a hidden one
  // both give "", so a test need not know which way the footer leaves a control out.
  std::string shown(const QAbstractButton* button) {
    return button && button->isVisibleTo(window.get()) ? button->objectName().toStdString() + " " + button->text().toStdString()
                                                       : "";
  }

  // Declared first and so destroyed last: the model and the view are built on the app model inside
  // it.
  BreathKit k;
  std::unique_ptr<FirstRunModel> model;
  appcore::Router router;
  // The finish callback and the main window write to the same list, so a test can check their
  // order as well as that they happened.
  std::vector<std::string> log;
  std::vector<bool> closables;
  std::unique_ptr<QWidget> window;
  FirstRunView* view = nullptr;
};

// Adds nothing to the base fixture, but its name is part of the filter string in the last test and
// has to change together with it.
class FirstRunViewTest : public ts::DesignTest {};

TEST_F(FirstRunViewTest, EachStepsFooterShowsItsControlsAndAnswersItsKeys) {
  const std::string continueText = FR::continueButton(), notNow = FR::notNow();
  struct Row {
    Step step;
    // Starts the window with notifications denied, which changes both buttons of the notifications
    // step.
    bool denied;
    // Gives the draft no lists, which disables the primary button, so Return then has nothing to
    // click.
    bool withoutLists;
    std::string secondary;  // objectName and text; "" for none
    std::string primary;
    // Empty means the footer has no hint label at all, which is not the same as a label with empty
    // text.
    std::optional<std::string> hint;
    // Can be empty although a secondary button shows: with notifications denied and on the last
    // step that button opens something, and Escape must not set it off.
    std::string escape;  // the control Escape clicks; "" for none
    std::string ret;     // the control Return clicks
  };
  const Row rows[] = {
      {Step::breath, false, false, "firstRun.skip Skip", "firstRun.primary Begin", {}, "firstRun.skip", "firstRun.primary"},
      {Step::breathing, false, false, "", "", FR::breathingHint(), "", ""},
      {Step::setup, false, false, "", "firstRun.primary " + continueText, {}, "", "firstRun.primary"},
      {Step::accessibility, false, false, "firstRun.secondary " + notNow, "firstRun.primary " + continueText, {},
       "firstRun.secondary", "firstRun.primary"},
      {Step::accessibilityWaiting, false, false, "firstRun.secondary " + notNow,
       "firstRun.primary " + FR::openSystemSettings(), {}, "firstRun.secondary", "firstRun.primary"},
      {Step::browsers, false, false, "", "firstRun.primary " + continueText, {}, "", "firstRun.primary"},
      {Step::login, false, false, "firstRun.secondary " + notNow, "firstRun.primary " + FR::turnOn(), {},
       "firstRun.secondary", "firstRun.primary"},
      {Step::notifications, false, false, "firstRun.secondary " + notNow, "firstRun.primary " + FR::allowNotifications(),
       {}, "firstRun.secondary", "firstRun.primary"},
      {Step::notifications, true, false, "firstRun.secondary " + FR::openSystemSettings(),
       "firstRun.primary " + continueText, {}, "", "firstRun.primary"},
      {Step::block, false, false, "firstRun.secondary " + FR::setUpLater(), "firstRun.primary " + FR::saveBlock(), {},
       "firstRun.secondary", "firstRun.primary"},
      {Step::block, false, true, "firstRun.secondary " + FR::setUpLater(), "firstRun.primary " + FR::saveBlock(), {},
       "firstRun.secondary", ""},
      {Step::done, false, false, "firstRun.secondary " + FR::openVossa(), "firstRun.primary " + FR::done(), {}, "",
       "firstRun.primary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(domain::rawValue(row.step)) + (row.denied ? " denied" : "") +
                 (row.withoutLists ? " without lists" : ""));
    // One window per key: each key moves the flow on.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
      Options options{.start = row.step};
      if (row.denied) options.notifications = appcore::NotificationPermission::denied;
      Window w(options);
      // The draft is replaced after the window is up, so the footer has to follow a change in the
      // model; the events processed next let it do so before the checks.
      if (row.withoutLists) w.model->setDraft(FirstBlockDraft(domain::BlockTemplate::deepWork, {}, domain::Mode::firm));
      QApplication::processEvents();
      FirstRunFooter& footer = w.footer();
      EXPECT_EQ(w.shown(footer.secondary()), row.secondary);
      EXPECT_EQ(w.shown(footer.primary()), row.primary);
      EXPECT_EQ(footer.hint() ? std::optional(footer.hint()->text().toStdString()) : std::nullopt, row.hint);
      // The breathing step has no primary button, so there is nothing to check there.
      if (footer.primary()) {
        EXPECT_EQ(footer.primary()->isEnabled(), !row.withoutLists);
      }
      // Every control of the footer has an identifier and a name to be read by.
      for (QWidget* control : footer.findChildren<QWidget*>()) {
        // Labels, containers and hidden controls are passed over; what is left can take the focus
        // and so must be readable.
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(w.window.get())) continue;
        EXPECT_FALSE(control->objectName().isEmpty());
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(element, nullptr);
        EXPECT_FALSE(element->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
      }

      // Listening starts only after the checks above, and the name is copied into the handler, so
      // it need not read the button while the click is changing the step.
      std::vector<std::string> clicked;
      for (QAbstractButton* button : {footer.secondary(), footer.primary()})
        if (button)
          QObject::connect(button, &QAbstractButton::clicked, button,
                           [&clicked, name = button->objectName().toStdString()] { clicked.push_back(name); });
      w.press(key);
      const std::string expected = key == Qt::Key_Escape ? row.escape : row.ret;
      // Comparing the whole list also fails on a second click or on a click of the other button;
      // an empty expectation means the key clicked nothing.
      EXPECT_EQ(clicked, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
          << (key == Qt::Key_Escape ? "Escape" : "Return");
    }
  }
}

TEST_F(FirstRunViewTest, ThePhaseIndicatorShowsWhereTheFlowIs) {
  // The wide pill marks the current phase, and the accent covers every phase reached so far. On
  // setup the second pill is 18 wide and the first two have the accent; on done no pill is wide,
  // all three have the accent, and the spoken text stays at step 3 of 3.
  const struct {
    Step step;
    std::array<double, 3> widths;
    std::array<bool, 3> accent;
    std::string label;
    std::string spoken;
  } rows[] = {
      {Step::breathing, {18, 6, 6}, {true, false, false}, FR::phaseBreathe(), "Step 1 of 3, " + FR::phaseBreathe()},
      {Step::setup, {6, 18, 6}, {true, true, false}, FR::phaseThisMac(), "Step 2 of 3, " + FR::phaseThisMac()},
      {Step::block, {6, 6, 18}, {true, true, true}, "First Block", "Step 3 of 3, First Block"},
      {Step::done, {6, 6, 6}, {true, true, true}, FR::phaseAllSet(), "Step 3 of 3, " + FR::phaseAllSet()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(domain::rawValue(row.step)));
    // The look is worked out from the step alone, so these rows need no window.
    const FirstRunPhaseLook look = FirstRunPhaseLook::of(row.step);
    EXPECT_EQ(look.widths, row.widths);
    EXPECT_EQ(look.accent, row.accent);
    EXPECT_EQ(look.label.toStdString(), row.label);
    EXPECT_EQ(look.accessibleLabel.toStdString(), row.spoken);
  }

  // As the footer draws it: pills 6 high, 6 apart, and one static text read as the label.
  Window w({.start = Step::block});
  FirstRunPhaseIndicator& phase = *w.footer().phase();
  const auto pills = phase.pills();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pills[i].height(), 6);
    EXPECT_EQ(pills[i].width(), i == 2 ? 18 : 6);
    if (i > 0) {
      EXPECT_EQ(pills[i].left() - pills[i - 1].right(), 6);
    }
  }
  EXPECT_EQ(phase.label()->text().toStdString(), "First Block");
  const auto element = design::accessibleElement(&phase);
  ASSERT_TRUE(element);
  // The pills and the label are hidden from assistive technology, which meets one element with the
  // position and the name together.
  EXPECT_EQ(element->children, design::AccessibleElement::Children::ignore);
  EXPECT_TRUE(element->traits.isStaticText);
  EXPECT_EQ(element->label.toStdString(), "Step 3 of 3, First Block");
  EXPECT_EQ(w.footer().height(), FirstRunFooter::fixedHeight);
}

TEST_F(FirstRunViewTest, TheRootGivesTheTextSizeAndReportsWhetherTheWindowMayClose) {
  Window w;
  // Reported when shown; then once when the flow leaves the breath.
  EXPECT_EQ(w.closables, std::vector<bool>{false});
  // Pairs of the saved offset and the steps expected from it. They do not match one to one: 6
  // gives 3 and 1 gives 0. The last pair goes back down, so a size that could only grow would
  // fail.
  for (const auto& [offset, steps] : std::vector<std::pair<int, int>>{{3, 1}, {6, 3}, {9, 4}, {1, 0}}) {
    w.k.model->update([offset = offset](appcore::MacSettings& s) { s.textSizeOffset = offset; });
    // Read at the page and not at the root, so this also checks that the value is passed down to
    // the content.
    EXPECT_EQ(design::environment(w.screen().page()).vossaBiggerText.steps, steps) << offset;
  }
  EXPECT_TRUE(design::environmentOverrides(w.view).vossaSystemAccessibility);
  w.model->skipBreath();
  EXPECT_EQ(w.closables, (std::vector<bool>{false, true}));
  w.model->next();
  // A further step does not change whether the window may close, so nothing new is reported; the
  // hook is called on changes only.
  EXPECT_EQ(w.closables, (std::vector<bool>{false, true}));
  EXPECT_EQ(w.screen().accessibleName(), QString());  // the element's label names it
  EXPECT_EQ(design::accessibleElement(&w.screen())->label.toStdString(), FR::windowLabel());
}

TEST_F(FirstRunViewTest, AStepChangeCrossFadesToANewPageAndDeletesTheOldOne) {
  // The expected fades: 0.6 s on an eased curve normally, 0.4 s and linear when either source asks
  // for less motion.
  const design::Animation full{design::Bezier{0.37, 0, 0.63, 1}, 0.6};
  const design::Animation reduced{design::Bezier::linear, 0.4};
  const struct {
    const char* name;
    std::function<void(QWidget&)> environment;
    design::Animation animation;
  } rows[] = {
      {"neither", {}, full},
      // Inside the root, which reads the record from the desktop: set on the screen itself.
      {"the design record's flag",
       [](QWidget& w) { design::setVossaAccessibility(&w, design::VossaAccessibility{.reduceMotion = true}); }, reduced},
      {"the desktop's setting", [](QWidget& w) { design::setEnvironmentOverrides(&w, {.accessibilityReduceMotion = true}); },
       reduced},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Window w;
    if (row.environment) row.environment(w.screen());
    EXPECT_EQ(w.screen().crossfade(), row.animation);
    // A QPointer turns null when its widget is deleted, so the same pointers serve to compare the
    // pages now and to prove the deletion later.
    QPointer<QWidget> oldFrame = w.screen().pageFrame();
    QPointer<QWidget> oldPage = w.screen().page();
    ASSERT_NE(dynamic_cast<FirstRunBreathStep*>(oldPage.data()), nullptr);

    w.model->skipBreath();
    EXPECT_NE(w.screen().page(), oldPage);
    // The outgoing page is still on screen during the fade, but disabled, so it cannot take a
    // click or a key meant for the new one.
    EXPECT_FALSE(oldFrame->isEnabled());
    EXPECT_EQ(w.screen().fadingPages(), 1);
    // Stops 0.02 s before the end and then goes 0.02 s past it. For the full fade that is 0.58 s,
    // still fading, and 0.62 s, over; this pins the duration from both sides.
    w.k.kit.exec.advance(row.animation.duration - 0.02);
    EXPECT_EQ(w.screen().fadingPages(), 1);
    w.k.kit.exec.advance(0.04);
    EXPECT_EQ(w.screen().fadingPages(), 0);
    // The end of the fade only schedules the deletion, so the pointers turn null after this call
    // and not before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldFrame.isNull());
    EXPECT_TRUE(oldPage.isNull());
    EXPECT_TRUE(w.screen().pageFrame()->isVisible());
  }
}

// With everything granted, the accessibility, login and notifications steps are passed over, so
// the path is breath, breathing, setup, browsers, block, done.
TEST_F(FirstRunViewTest, TheKeysWalkFromTheFirstBreathToTheFirstBlock) {
  // Trusted, the login item on, notifications allowed, no browser listed (its step shows), no Block.
  Window w;
  // Forgets the saves made while starting, so the counts below belong to the walk alone.
  w.k.kit.store->resetCounts();
  w.press(Qt::Key_Return);  // Begin
  ASSERT_EQ(w.model->step(), Step::breathing);
  ASSERT_NE(dynamic_cast<FirstRunBreathingStep*>(w.screen().page()), nullptr);
  QApplication::processEvents();
  // The breath runs to its end (the kit's script lasts 10 s), then rests 0.6 s.
  w.k.kit.exec.advance(breathtest::RecordingBreathingFactory::scriptLength + 0.1);
  // Ticked by hand so that the session looks at the advanced clock and notices that the script is
  // over.
  if (w.model->player()) w.model->player()->session().tick();
  EXPECT_TRUE(w.model->breathFinished());
  // At most 0.1 s of the rest has passed, so the step must not have moved yet; the next 0.6 s
  // completes the rest.
  EXPECT_EQ(w.model->step(), Step::breathing);
  w.k.kit.exec.advance(0.6);
  EXPECT_EQ(w.model->step(), Step::setup);
  w.settle();

  w.press(Qt::Key_Escape);  // nothing on setup
  EXPECT_EQ(w.model->step(), Step::setup);
  w.press(Qt::Key_Return);  // Continue
  EXPECT_EQ(w.model->step(), Step::browsers);
  w.settle();
  w.press(Qt::Key_Return);  // Continue
  EXPECT_EQ(w.model->step(), Step::block);
  w.settle();
  w.press(Qt::Key_Return);  // Save Block
  EXPECT_EQ(w.model->step(), Step::done);
  w.settle();
  EXPECT_EQ(w.k.model->blocks->size(), 1u);
  // The Block is stored as soon as it is saved, but the settings are not written until Done, so a
  // flow left here does not count as completed.
  EXPECT_EQ(w.k.kit.store->saves(appcore::MacSettings::key().name), 0);
  w.press(Qt::Key_Return);  // Done
  // Done must not add the Block a second time.
  EXPECT_EQ(w.k.model->blocks->size(), 1u);
  EXPECT_EQ(w.k.model->blocks->front().name, copy::Copy::Blocks::deepWork());
  EXPECT_TRUE(w.k.model->settings->firstRunCompleted);
  EXPECT_EQ(w.k.kit.store->saves(appcore::MacSettings::key().name), 1);
  // Done only tells the owner; the main window opens through the other button.
  EXPECT_EQ(w.log, std::vector<std::string>{"onFinish"});
}

TEST_F(FirstRunViewTest, OpenVossaFinishesThenTellsTheOwnerThenOpensTheMainWindow) {
  Window w({.start = Step::done});
  // The settings signal shows the moment completion is recorded. The connection is declared after
  // the window, so it goes before the log it writes to.
  const Connection finished = w.k.model->settings.changed().connect([&w](const appcore::MacSettings& s) {
    if (s.firstRunCompleted) w.log.push_back("finish");
  });
  ASSERT_NE(w.footer().secondary(), nullptr);
  w.footer().secondary()->click();
  EXPECT_EQ(w.log, (std::vector<std::string>{"finish", "onFinish", "main window"}));
}

TEST_F(FirstRunViewTest, WithoutNativeControlsTheTitleBarCirclesShow) {
  for (const bool native : {true, false}) {
    Window w({.environment = [native](QWidget& window) { design::setVossaRendersNativeControls(&window, native); }});
    EXPECT_EQ(w.screen().trafficLights()->isVisible(), !native);
    if (!native) {
      EXPECT_EQ(w.screen().trafficLights()->pos(), QPoint(16, 14));
    }
  }
}

// Built without the Window helper, because here the view makes its own model. The host window is
// declared after the kit and the router and so is destroyed before them.
TEST_F(FirstRunViewTest, TheViewOfItsOwnStartsOnTheBreathWithoutPolling) {
  BreathKit k;
  k.start();
  appcore::Router router;
  auto window = ts::host();
  auto* view = new FirstRunView(*k.model, router, {}, window.get());
  EXPECT_EQ(view->firstRun().step(), Step::breath);
  EXPECT_FALSE(view->firstRun().isPolling());
  EXPECT_TRUE(view->firstRun().onClosableChange);
}

// Every page of the walk in both appearances (or light only), four to a row, into review/`name`.
void savePages(const QString& name, const std::vector<bool>& appearances, double textScale) {
  const Step steps[] = {Step::breath, Step::setup, Step::accessibility, Step::browsers, Step::login,
                        Step::notifications, Step::block, Step::done};
  // Eight steps at four to a row make two rows for each appearance; a ninth step would need this
  // factor changed.
  const int rows = static_cast<int>(appearances.size()) * 2;
  QImage sheet(QSize(FirstRunView::contentSize.width() * 4, FirstRunView::contentSize.height() * rows), QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  int n = 0;
  for (const bool dark : appearances) {
    for (const Step step : steps) {
      // Nothing is granted yet, so the accessibility, login and notifications pages are shown
      // while they still have something to ask.
      Window w({.start = step, .trusted = false, .opensAtLogin = false,
                .notifications = appcore::NotificationPermission::notAsked, .dark = dark,
                .environment = [textScale](QWidget& window) { design::setVossaSystemTextScale(&window, textScale); }});
      w.settle();
      const QImage picture = w.view->grab().toImage();
      // The grab is in device pixels: at a ratio of 2 each side is twice the content size.
      EXPECT_EQ(picture.size(), FirstRunView::contentSize * picture.devicePixelRatio());
      // The column is the remainder and the row the quotient of n by 4. With both appearances, n =
      // 9 is the dark setup page and goes to column 1, row 2, counting from 0.
      painter.drawImage(QPoint((n % 4) * FirstRunView::contentSize.width(), (n / 4) * FirstRunView::contentSize.height()),
                        picture.scaled(FirstRunView::contentSize));
      ++n;
    }
  }
  // Ended before saving, so that no painter is still active on the image when it is written.
  painter.end();
  // Relative to the working directory; a folder that already exists is no error.
  QDir().mkpath(QStringLiteral("review"));
  EXPECT_TRUE(sheet.save(QStringLiteral("review/") + name));
}

// For a person to look at.
TEST_F(FirstRunViewTest, PicturesOfEveryPage) { savePages(QStringLiteral("first-run-window.png"), {false, true}, 1.0); }

// Run under VOSSA_LANGUAGE=de (below): the longest texts, at a large system text size.
TEST_F(FirstRunViewTest, DISABLED_InGermanAtLargeTextForReview) {
  // Stops before any picture is written if the texts are not German, so the file cannot hold
  // another language under this name.
  ASSERT_EQ(FR::windowLabel(), "Willkommen bei Vossa");
  savePages(QStringLiteral("first-run-window-german-large.png"), {false}, 1.4);
}

TEST_F(FirstRunViewTest, GermanPicturesAtALargeTextSize) {
  // GoogleTest skips a test with the DISABLED_ prefix in a normal run, so this one runs it in
  // German. The string must match the fixture and test names exactly, and the compiler cannot
  // check it.
  EXPECT_TRUE(testsupport::passInLanguage("de", "FirstRunViewTest.DISABLED_InGermanAtLargeTextForReview"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
