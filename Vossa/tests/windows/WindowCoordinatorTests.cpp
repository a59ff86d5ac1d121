// The window coordinator: its windows' sizes, reuse and saved frames, the settings tabs, the
// breathe window and the floating orb, the first-run window's close rules, the visibility
// callback and the text size every window's root gives its view.

#include "AppDelegate.h"
#include "SettingsTabsController.h"
#include "VossaRoot.h"
#include "WindowFrames.h"
#include "windows/WindowFixture.h"

#include <Foundation/ManualExecutor.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;
using Window = Router::Window;
using Pane = Router::SettingsPane;

// Opens, moves, closes and reopens real windows through the router and checks what
// WindowCoordinator makes of it. A request runs from router.show() through router.openWindow to
// the coordinator, which builds the window or brings back the one it has. The shared fixture
// supplies placeholder views and models that count how often they are made and write their events
// to `log`. remake() replaces the coordinator while the defaults and the model stay, as a new run
// of the program would find them. Activation, deferred deletion and some reports arrive with the
// event loop, hence the calls to turn().
class WindowCoordinatorTest : public ::testing::Test, public windowtest::WindowFixture {
 protected:
  // The centre of the area left free by panels, not of the whole screen. Tests compare it with a
  // window's frame, decorations included.
  static QPoint screenCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }
  // The session stored in the settings. Passing it asks for a breath that plays at once; a request
  // without it opens the picker.
  domain::SessionKey key() const { return model->settings->session(); }
};

TEST_F(WindowCoordinatorTest, theMainWindowIsMadeOnceCentredAndReopensWithItsSavedFrame) {
  router.show(Window::main());
  QWidget* main = coordinator->mainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->size(), QSize(1100, 740));
  EXPECT_EQ(main->minimumSize(), QSize(820, 560));
  EXPECT_EQ(main->frameGeometry().center(), screenCentre());
  EXPECT_EQ(main->windowTitle(), "Vossa");
  EXPECT_EQ(main->objectName(), "main");
  turn();  // activation arrives as an event
  EXPECT_TRUE(coordinator->isKey(Window::main()));
  EXPECT_FALSE(coordinator->isKey(Window::settings()));

  // Again: the same window comes forward, its view is not made again.
  router.show(Window::main());
  EXPECT_EQ(coordinator->mainWindow(), main);
  // Counts views, not windows: a second view inside the same window would go unnoticed by the
  // pointer check above.
  EXPECT_EQ(mainViews, 1);

  // Moved and resized, closed, opened: the same window where the user left it.
  const QRect moved(40, 30, 900, 600);
  // A place and a size that differ from the centred default, and above the minimum of 820 by 560,
  // so the window can keep them exactly.
  main->setGeometry(moved);
  // Closing only hides this window. The coordinator keeps it, and the same pointer is shown again
  // below.
  main->close();
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(coordinator->mainWindow(), main);
  router.show(Window::main());
  EXPECT_EQ(coordinator->mainWindow(), main);
  EXPECT_EQ(main->geometry(), moved);

  // The next run restores the frame kept in the defaults.
  main->close();
  // The frame was stored when the window closed, so the new coordinator can find it in the
  // defaults, which remake() leaves in place.
  remake();
  router.show(Window::main());
  EXPECT_EQ(coordinator->mainWindow()->geometry(), moved);
}

TEST_F(WindowCoordinatorTest, theKeyboardShortcutsWindowFirstOpensCentredAtItsContentSize) {
  router.show(Window::keyboardShortcuts());
  QWidget* window = coordinator->keyboardShortcutsWindow();
  ASSERT_NE(window, nullptr);
  // No frame has been saved yet, so the window takes its content size rather than its much smaller
  // minimum.
  EXPECT_EQ(window->size(), QSize(1180, 900));
  EXPECT_EQ(window->minimumSize(), QSize(480, 400));
  EXPECT_EQ(window->frameGeometry().center(), screenCentre());
  EXPECT_EQ(window->windowTitle(), "Keyboard Shortcuts");
  EXPECT_EQ(window->objectName(), "keyboardShortcuts");
  turn();
  EXPECT_TRUE(coordinator->isKey(Window::keyboardShortcuts()));
}

TEST_F(WindowCoordinatorTest, aSavedFrameThatCannotBeReadOrLiesOffScreenFallsBackToTheContentSize) {
  // The first has a width of zero and is not a usable frame at all. The second reads well, but
  // lies far outside any screen. Both must end in the centred default.
  for (const char* stored : {"10 20 0 400", "50000 50000 900 600"}) {
    defaults.set(WindowCoordinator::mainAutosaveName, stored);
    // The stored frame has to be there before the window is first made, so a fresh coordinator
    // follows each change.
    remake();
    router.show(Window::main());
    EXPECT_EQ(coordinator->mainWindow()->size(), QSize(1100, 740)) << stored;
    EXPECT_EQ(coordinator->mainWindow()->frameGeometry().center(), screenCentre()) << stored;
    // The window goes before the next frame is stored, so nothing of this round can reach the next
    // one.
    coordinator.reset();
  }
}

TEST(SavedFrames, readOnlyFourWholeNumbersWithAUsableSize) {
  struct Case {
    const char* stored;
    std::optional<QRect> expected;
  };
  // A negative position is valid, since a screen may lie to the left of the main one, but width
  // and height must be positive and not absurdly large. The format is strict: exactly four whole
  // numbers with single spaces between them, so a fifth number, a trailing or doubled space and
  // 3e2 are all refused. 99999999999 does not fit a 32-bit int.
  const Case cases[] = {
      {"10 20 300 400", QRect(10, 20, 300, 400)},
      {"-1920 0 800 600", QRect(-1920, 0, 800, 600)},
      {"", std::nullopt},
      {"10 20 300", std::nullopt},
      {"10 20 300 400 5", std::nullopt},
      {"10 20 300 400 ", std::nullopt},
      {"10  20 300 400", std::nullopt},
      {"10 20 0 400", std::nullopt},
      {"10 20 300 -4", std::nullopt},
      {"10 20 300 100001", std::nullopt},
      {"10 20 3e2 400", std::nullopt},
      {"10 99999999999 300 400", std::nullopt},
      {"x y w h", std::nullopt},
  };
  for (const auto& c : cases) {
    UserDefaults defaults("");
    defaults.set("frame", c.stored);
    EXPECT_EQ(savedFrame(defaults, "frame"), c.expected) << '"' << c.stored << '"';
  }
  UserDefaults empty("");
  // A frame that was never stored gives the same answer as one that cannot be read, so callers
  // have one fallback to handle.
  EXPECT_EQ(savedFrame(empty, "frame"), std::nullopt);
}

TEST_F(WindowCoordinatorTest, settingsOpenOnTheLastPaneOrGeneral) {
  struct Case {
    std::string stored;
    std::optional<Pane> asked;
    std::string selected;
    QString title;
  };
  // A pane asked for by name wins over the stored one, as the last row shows: notifications is
  // stored, About opens. A stored name that matches no pane falls back to General.
  const Case cases[] = {
      {"notifications", std::nullopt, "notifications", "Notifications"},
      {"bogus", std::nullopt, "general", "General"},
      {"", std::nullopt, "general", "General"},
      {"notifications", Pane::about, "about", "About"},
  };
  for (const auto& c : cases) {
    model->update([&](appcore::MacSettings& s) { s.lastSettingsPane = c.stored; });
    // The stored pane has to be read by tabs made afterwards, not by those left from the previous
    // row.
    remake();
    router.show(Window::settings(c.asked));
    auto* tabs = coordinator->settingsTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->identifier(tabs->currentIndex()), c.selected) << c.stored;
    EXPECT_EQ(coordinator->settingsWindow()->windowTitle(), c.title) << c.stored;
    EXPECT_TRUE(coordinator->settingsWindow()->isVisible());
    turn();
    // General is named here although another pane may be selected: being the key window does not
    // depend on the pane in the request.
    EXPECT_TRUE(coordinator->isKey(Window::settings(Pane::general)));
  }
}

TEST_F(WindowCoordinatorTest, theSettingsTabsAreThePanesInOrderAndEverySwitchStoresThePane) {
  router.show(Window::settings());
  auto* tabs = coordinator->settingsTabs();
  ASSERT_NE(tabs, nullptr);
  // The three vectors run in parallel: entry i of each describes tab i.
  const std::vector<std::string> labels{"General", "Blocking", "Browsers", "Breathing", "Notifications", "About"};
  const std::vector<std::string> symbols{"gearshape", "shield", "globe", "circle.circle", "bell", "info.circle"};
  const std::vector<std::string> ids{"general", "blocking", "browsers", "breathing", "notifications", "about"};
  ASSERT_EQ(tabs->count(), 6);
  const auto table = SettingsTabsController::tabs();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tabs->tabText(i).toStdString(), labels[i]);
    EXPECT_EQ(tabs->identifier(i), ids[i]);
    // The symbols are read from the static table, so its order has to agree with the order of the
    // tabs.
    EXPECT_EQ(table[i].symbol, symbols[i]);
  }

  // Index 2 is Browsers. The switch itself must store the pane and retitle the window, without
  // waiting for a close.
  tabs->setCurrentIndex(2);
  EXPECT_EQ(model->settings->lastSettingsPane, "browsers");
  EXPECT_EQ(coordinator->settingsWindow()->windowTitle(), "Browsers");

  // Closing stores the selected pane again; the window and its tabs stay for the next opening.
  model->update([](appcore::MacSettings& s) { s.lastSettingsPane = "about"; });
  coordinator->settingsWindow()->close();
  EXPECT_EQ(model->settings->lastSettingsPane, "browsers");
  EXPECT_EQ(coordinator->settingsTabs(), tabs);
  router.show(Window::settings());
  EXPECT_EQ(tabs->identifier(tabs->currentIndex()), "browsers");
}

TEST_F(WindowCoordinatorTest, theSettingsWindowTakesTheSelectedPanesSizeOnEverySwitchAndContentChange) {
  // Panes 100, 160, ... 400 tall, in tab order.
  std::map<Pane, QWidget*> panes;
  // Only the settings panes are replaced; the other windows keep the recording placeholders.
  WindowContents contents = recordingContents();
  contents.settingsPane = [&](Pane pane, appcore::AppModel&, Router&, UpdatesControl*) -> QWidget* {
    auto* view = new QWidget;
    // The height follows from the pane's position: General at 0 is 100 tall, Browsers at 2 is 220,
    // Notifications at 4 is 340 and About at 5 is 400.
    view->setFixedSize(600, 100 + 60 * static_cast<int>(pane));
    panes[pane] = view;
    return view;
  };
  coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults, contents);
  router.show(Window::settings(Pane::general));
  turn();
  QWidget* window = coordinator->settingsWindow();
  auto* tabs = coordinator->settingsTabs();
  ASSERT_NE(window, nullptr);
  const QSize first = window->size();
  // General is selected and is 100 tall, so the rest of the window's height is what surrounds a
  // pane. The checks below add this to each pane's own height.
  const int chrome = first.height() - 100;  // the tab bar and the frame
  EXPECT_GT(chrome, 0);

  // The order goes from 400 down to 220 and 100, then up to 340, so the window has to shrink as
  // well as grow. A window that kept the size of its tallest pane would fail at index 2.
  for (const int index : {5, 2, 0, 4}) {
    tabs->setCurrentIndex(index);
    turn();
    const QWidget* pane = panes.at(static_cast<Pane>(index));
    EXPECT_EQ(window->size(), QSize(600, chrome + pane->height())) << "tab " << index;
    EXPECT_EQ(tabs->currentWidget()->size(), pane->size()) << "the page is the pane's size: nothing cut, nothing added";
    // Equal minimum and maximum sizes are how Qt fixes a window's size, so both limits have to
    // move with every switch.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user does not resize it";
  }
  // The selected pane grows: the window follows.
  panes.at(Pane::notifications)->setFixedHeight(520);
  // The new height takes effect only when the layout has reacted, so the check waits for it. The
  // loop ended on tab 4, which makes Notifications the selected pane: 340 becomes 520.
  EXPECT_TRUE(eventually([&] { return window->height() == chrome + 520; })) << window->height() - chrome;
}

// The program's own panes wrap text, so each answers a height for its width: the window still
// takes the selected pane's height, never the tallest pane's.
TEST_F(WindowCoordinatorTest, theSettingsWindowTakesTheSelectedRealPanesHeight) {
  // Uses the application's real contents in place of the recording ones.
  coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults, WindowContents::application());
  router.show(Window::settings(Pane::general));
  turn();
  QWidget* window = coordinator->settingsWindow();
  auto* tabs = coordinator->settingsTabs();
  ASSERT_NE(window, nullptr);
  // Real panes have no fixed size, so the surrounding height is measured against the height the
  // selected pane asks for.
  const int chrome = window->height() - tabs->currentWidget()->sizeHint().height();
  std::set<int> heights;
  for (const int index : {5, 3, 4, 0}) {
    tabs->setCurrentIndex(index);
    turn();
    EXPECT_EQ(window->height(), chrome + tabs->currentWidget()->sizeHint().height()) << "tab " << index;
    heights.insert(window->height());
  }
  // Guards the loop above: if the panes all asked for the same height, a window that never changed
  // would pass it.
  EXPECT_EQ(heights.size(), 4u) << "four panes of four heights";
}

TEST_F(WindowCoordinatorTest, theOrbCommandWithoutABreatheWindowShrinksAPickerIntoTheOrb) {
  // No breathe window exists yet, so the command first makes one on the picker and then shrinks
  // it, all within this one call.
  router.shrinkBreatheWindow();
  EXPECT_EQ(log, std::vector<std::string>{"breathe 1 on the picker"});
  auto* breathe = coordinator->breatheWindow();
  QWidget* orb = coordinator->floatingOrb();
  ASSERT_NE(breathe, nullptr);
  ASSERT_NE(orb, nullptr);
  EXPECT_FALSE(breathe->isVisible());
  // The content is moved, not copied: the breathe window is left empty and hidden while the orb
  // holds the view.
  EXPECT_EQ(breathe->content(), nullptr);
  EXPECT_TRUE(orb->isVisible());
  EXPECT_EQ(orb->objectName(), "floatingOrb");
  // 160 x 160, its right and bottom edges 20 inside the breathe window's.
  const QRect frame = breathe->frameGeometry();
  // 180 is the orb's 160 plus the margin of 20. With a frame 520 wide starting at x = 100, the orb
  // starts at 440 and ends at 600, which is 20 short of the frame's end at 620.
  EXPECT_EQ(orb->geometry(), QRect(frame.x() + frame.width() - 180, frame.y() + frame.height() - 180, 160, 160));
  EXPECT_TRUE(orb->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(orb->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(orb->testAttribute(Qt::WA_TranslucentBackground));
  // The orb appears without taking the keyboard from whatever the user is working in.
  EXPECT_TRUE(orb->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(orb->isAncestorOf(lastBreatheView));
  // The orb is not a window of the application for the activation policy.
  EXPECT_FALSE(coordinator->anyVisible());

  // The command again expands: the same content, back at 520 x 560.
  router.shrinkBreatheWindow();
  EXPECT_TRUE(breathe->isVisible());
  EXPECT_FALSE(orb->isVisible());
  EXPECT_EQ(breathe->size(), QSize(520, 560));
  EXPECT_TRUE(breathe->isAncestorOf(lastBreatheView));
  // One view throughout: it has gone from the window to the orb and back without being made again,
  // so its state is kept.
  EXPECT_EQ(breatheViews, 1);
  EXPECT_TRUE(coordinator->anyVisible());

  // Shrunk again, the panel is reused.
  router.shrinkBreatheWindow();
  EXPECT_EQ(coordinator->floatingOrb(), orb);
  EXPECT_TRUE(orb->isAncestorOf(lastBreatheView));
}

TEST_F(WindowCoordinatorTest, openingABreathWhileTheOrbShowsThePickerStartsANewWindowOnIt) {
  router.shrinkBreatheWindow();
  QWidget* orb = coordinator->floatingOrb();
  router.show(Window::breathe(key()));
  // The order counts: the old model is told that its window closed before the new one is made, so
  // two breaths never overlap.
  EXPECT_EQ(log, (std::vector<std::string>{"breathe 1 on the picker", "breathe 1 windowClosed",
                                           "breathe 2 with a key"}));
  EXPECT_FALSE(orb->isVisible());
  // The orb window itself is kept for later use, but must not hold on to the old view.
  EXPECT_EQ(static_cast<CoordinatedWindow*>(orb)->content(), nullptr);
  ASSERT_NE(coordinator->breatheWindow(), nullptr);
  EXPECT_TRUE(coordinator->breatheWindow()->isVisible());
  EXPECT_EQ(coordinator->breatheWindow()->size(), QSize(520, 560));
  EXPECT_TRUE(coordinator->breatheWindow()->isAncestorOf(lastBreatheView));
  EXPECT_EQ(coordinator->breatheModel(), lastBreatheModel);
  EXPECT_EQ(coordinator->breatheWindow()->objectName(), "breathe");
  EXPECT_EQ(coordinator->breatheWindow()->windowTitle(), "Breathe");
}

TEST_F(WindowCoordinatorTest, aPlayingBreathIsBroughtBackRatherThanReplaced) {
  router.show(Window::breathe(key()));
  auto* breathe = coordinator->breatheWindow();
  EXPECT_EQ(breathe->frameGeometry().center(), screenCentre());

  // Visible and playing: a second request with a key only brings it forward.
  router.show(Window::breathe(key()));
  // A breath in progress must not be lost to a second request, so the key in it is ignored.
  EXPECT_EQ(coordinator->breatheWindow(), breathe);

  // Playing in the orb: opening without a key (or with one) expands it again.
  router.shrinkBreatheWindow();
  router.show(Window::breathe());
  EXPECT_TRUE(breathe->isVisible());
  EXPECT_EQ(breathe->size(), QSize(520, 560));
  router.shrinkBreatheWindow();
  router.show(Window::breathe(key()));
  EXPECT_EQ(coordinator->breatheWindow(), breathe);
  EXPECT_TRUE(breathe->isVisible());
  // Still the first model, after two rounds through the orb and four requests to open.
  EXPECT_EQ(breatheModels, 1);

  // On the picker and visible, opening with a key replaces the window.
  lastBreatheModel->step_ = BreatheWindowStep::picker;
  router.show(Window::breathe(key()));
  EXPECT_NE(coordinator->breatheWindow(), breathe);
  EXPECT_EQ(breatheModels, 2);
}

TEST_F(WindowCoordinatorTest, closingTheBreatheWindowEndsItsModel) {
  router.show(Window::breathe());
  coordinator->breatheWindow()->close();
  // The coordinator lets go of the window and its model at once, although their deletion waits for
  // the event loop. Callers therefore see null right after a close.
  EXPECT_EQ(coordinator->breatheWindow(), nullptr);
  EXPECT_EQ(coordinator->breatheModel(), nullptr);
  EXPECT_EQ(log.back(), "breathe 1 windowClosed");
  turn();

  // The router's close, while shrunk: the model ends, the orb goes and empties.
  router.shrinkBreatheWindow();
  router.closeBreatheWindow();
  EXPECT_EQ(log.back(), "breathe 2 windowClosed");
  EXPECT_EQ(coordinator->breatheWindow(), nullptr);
  // The orb object outlives the breath and is only hidden, so the pointer may still be used here.
  EXPECT_FALSE(coordinator->floatingOrb()->isVisible());
  turn();

  // Nothing to expand or close: nothing happens.
  const auto before = log;
  router.expandBreatheWindow();
  router.closeBreatheWindow();
  EXPECT_EQ(log, before);
}

TEST_F(WindowCoordinatorTest, theFirstRunWindowClosesOnlyWhenAllowedAndClosingCompletesTheRun) {
  // Makes the window without showing it; it becomes visible only when the router asks for it
  // below, and that request must find the same window.
  QWidget* window = coordinator->showFirstRun();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(720, 560));
  EXPECT_EQ(window->objectName(), "firstRun");
  EXPECT_EQ(window->windowTitle(), "Welcome to Vossa");
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  router.show(Window::firstRun());
  EXPECT_EQ(coordinator->firstRunWindow(), window);

  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // Refused: the window stays and the model hears nothing, so the log remains empty.
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(log.empty());

  router.setFirstRunClosable(true);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // Qt hides a window when its flags change, so giving it the close button must be followed by
  // showing it again.
  EXPECT_TRUE(window->isVisible());
  window->close();
  // The model learns of the close first and the run is completed after it.
  EXPECT_EQ(log, (std::vector<std::string>{"firstRun windowClosed", "firstRun finish"}));
  EXPECT_EQ(coordinator->firstRunWindow(), nullptr);
  EXPECT_EQ(coordinator->firstRunModel(), nullptr);
}

TEST_F(WindowCoordinatorTest, finishingTheFlowClosesTheFirstRunWindow) {
  router.show(Window::firstRun());
  // The fixture keeps the callback that the first-run contents were given. Calling it plays the
  // part of the flow reaching its end.
  ASSERT_TRUE(onFinish);
  onFinish();
  // Finishing from inside the flow gives the same two events in the same order as closing the
  // window, and each only once.
  EXPECT_EQ(log, (std::vector<std::string>{"firstRun windowClosed", "firstRun finish"}));
  EXPECT_EQ(coordinator->firstRunWindow(), nullptr);
  // The view called from its own handler: its model lives until the loop turns (the address
  // sanitizer reports a read of a freed one).
  EXPECT_FALSE(firstRunViewModel->canClose());
  turn();
}

TEST_F(WindowCoordinatorTest, aViewThatClosesItsOwnWindowKeepsItsModelUntilTheLoopTurns) {
  router.show(Window::breathe());
  // Raw pointers kept beyond the close. They may be used only until turn() runs, after which the
  // model may be gone.
  BreatheWindowControl* viewModel = lastBreatheModel;
  // A QPointer becomes null when its widget is destroyed, which makes the moment of deletion
  // visible to the test.
  QPointer<QWidget> view = lastBreatheView;
  router.closeBreatheWindow();  // as the view's own close control does
  // Reads the model after the close: a handler still running in the view could do the same, so the
  // model has to be alive here.
  EXPECT_EQ(viewModel->step(), BreatheWindowStep::picker);
  EXPECT_FALSE(view.isNull());
  turn();
  EXPECT_TRUE(view.isNull());

  // Replaced while shrunk into the orb: the old view and its model go together.
  router.shrinkBreatheWindow();
  view = lastBreatheView;
  viewModel = lastBreatheModel;
  // The orb holds a picker, so a request with a key replaces it. The old view and model must
  // outlast this call just as they do after a close.
  router.show(Window::breathe(key()));
  EXPECT_EQ(viewModel->step(), BreatheWindowStep::picker);
  turn();
  EXPECT_TRUE(view.isNull());
}

TEST_F(WindowCoordinatorTest, withThePlaceholderModelClosingTheFirstRunMarksItCompleted) {
  // Built without a contents argument, so the coordinator uses its default contents instead of the
  // fixture's recording ones. The router's callback is then set to open windows through this
  // coordinator.
  coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults);
  router.openWindow = [this](const Window& w) { coordinator->open(w); };
  router.show(Window::firstRun());
  // Makes sure the mark was not there beforehand, so that only the close can have set it.
  ASSERT_FALSE(model->settings->firstRunCompleted);
  coordinator->firstRunWindow()->close();
  EXPECT_TRUE(model->settings->firstRunCompleted);
}

TEST_F(WindowCoordinatorTest, visibilityIsReportedAfterOpeningAndOnTheTurnAfterAClose) {
  std::vector<bool> seen;
  // Notes what anyVisible() says at the moment of each report, so the test checks both how often
  // the callback runs and whether the state is already up to date by then.
  coordinator->onVisibilityChange = [&] { seen.push_back(coordinator->anyVisible()); };
  router.show(Window::main());
  EXPECT_EQ(seen, std::vector<bool>{true});
  coordinator->mainWindow()->close();
  // Nothing new yet: the report of a close waits for the event loop, and only after the turn does
  // `false` follow.
  EXPECT_EQ(seen, std::vector<bool>{true});
  turn();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  // A coordinator that is gone reports nothing, and the router's callbacks do nothing.
  router.show(Window::main());
  coordinator->mainWindow()->close();
  seen.clear();
  // The close above has left a report waiting. The coordinator is destroyed before the loop turns,
  // so that report must be dropped rather than run on a destroyed object.
  coordinator.reset();
  turn();
  EXPECT_TRUE(seen.empty());
  // The router outlives the coordinator, so its callbacks can still be called and must notice that
  // there is nothing behind them.
  router.shrinkBreatheWindow();
  router.closeBreatheWindow();
  router.setFirstRunClosable(true);
}

TEST_F(WindowCoordinatorTest, everyWindowGivesItsViewTheUsersTextSize) {
  router.show(Window::main());
  router.show(Window::settings());
  router.show(Window::keyboardShortcuts());
  router.show(Window::breathe());
  router.show(Window::firstRun());
  // All five windows are open before any offset is set, so the loop below tests that windows
  // already on screen follow a change.
  const std::vector<QWidget*> windows{coordinator->mainWindow(), coordinator->settingsWindow(),
                                      coordinator->keyboardShortcutsWindow(), coordinator->breatheWindow(),
                                      coordinator->firstRunWindow()};
  struct Case {
    int offset;
    int steps;
  };
  // Two points of offset make one step, rounded down and held between 0 and 4: 5 gives 2, 1 gives
  // 0 and 8 gives 4. The out-of-range offsets 20 and -3 end at 4 and 0.
  for (const Case c : {Case{5, 2}, Case{1, 0}, Case{2, 1}, Case{8, 4}, Case{20, 4}, Case{-3, 0}}) {
    model->update([&](appcore::MacSettings& s) { s.textSizeOffset = c.offset; });
    for (QWidget* window : windows) {
      std::vector<VossaRoot*> roots;
      for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* root = dynamic_cast<VossaRoot*>(child)) roots.push_back(root);
      // Without this, a window with no VossaRoot at all would pass, because the loop after it
      // would have nothing to check.
      ASSERT_FALSE(roots.empty()) << window->objectName().toStdString();
      for (VossaRoot* root : roots) {
        QWidget* view = root->content();
        ASSERT_NE(view, nullptr);
        // Read from the view inside the root, since the view is what has to receive the value.
        EXPECT_EQ(design::environment(view).vossaBiggerText.steps, c.steps)
            << window->objectName().toStdString() << " at offset " << c.offset;
      }
    }
  }
}

TEST_F(WindowCoordinatorTest, closingTheLastWindowKeepsTheRunAndAReopenShowsTheMainWindow) {
  // Turned on deliberately, so that the new coordinator has something to turn off.
  QApplication::setQuitOnLastWindowClosed(true);
  remake();  // the coordinator turns the platform's default off
  router.show(Window::main());
  // Both steps run inside exec(). The first timer closes the last window, then sets a second one,
  // which ends the loop with code 7 on a later turn. If Qt quit on the last window's close, exec()
  // would return 0 instead, so the 7 shows that the run went on.
  QTimer::singleShot(0, [&] {
    coordinator->mainWindow()->close();
    QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
  });
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_FALSE(coordinator->anyVisible());

  // A second launch without links is a reopen: the main window, the same one, comes back.
  ManualExecutor executor{0};
  UserDefaults launchDefaults("");
  AppDelegate delegate(executor, launchDefaults);
  // The delegate has a router of its own. Sending its window requests to the fixture's coordinator
  // lets the test see whether the existing window comes back.
  delegate.router.openWindow = router.openWindow;
  // anyVisible() is false at this point, so the delegate is told that no window is showing and has
  // to ask for the main one.
  delegate.shouldHandleReopen(coordinator->anyVisible());
  EXPECT_TRUE(coordinator->mainWindow()->isVisible());
  // The window was reused, so no second main view has been made.
  EXPECT_EQ(mainViews, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
