/*
 * Drives the main window's root view and its sheet presenter as real shown widgets. The first
 * fixture puts the root in a top-level window with stub sheets; its tests mostly write to the
 * router or the view's state, or send input, and then read what the widgets show. The second
 * fixture presents sheets over a plain window with one text field, to check closing, focus and
 * nesting without the root. Where a test leaves out the event loop turn after a write, it requires
 * the change to be finished when the write returns.
 */
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SidebarView.h>
#include <VossaFeatures/WindowStandIn.h>

#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/FocusSession.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using Section = appcore::Router::Section;
using Sheet = appcore::Router::Sheet;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

// Records the main-window sizes a widget is told of: one entry per change it hears.
class MetricsReader : public QWidget {
 public:
  std::vector<MainWindowMetrics::Size> heard;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == design::EnvironmentChangeEvent::eventType()) {
      const MainWindowMetrics::Size size = design::environmentEntry(this, mainWindowMetrics).size;
      // An environment change need not be about the size, so the size is read each time and kept
      // only if it differs from the last one: 1300 x 800 followed by 1300 x 900 gives two entries.
      if (heard.empty() || !(heard.back() == size)) heard.push_back(size);
    }
    // The event still goes on to QWidget, so listening does not alter how the widget behaves.
    return QWidget::event(event);
  }
};

// The tests only look at whether a prefill is present, so its contents do not matter beyond being
// a valid setup.
domain::FocusSetup prefill() {
  return domain::FocusSetup(domain::FocusSession::Duration::long_, {}, domain::Mode::firm, false, false);
}

// Drags a splitter handle sideways by `dx` points with the left button held.
void drag(QSplitterHandle* handle, int dx) {
  const QPoint from = handle->rect().center();
  const QPoint to = from + QPoint(dx, 0);
  // sendEvent delivers at once, so the splitter has handled the whole drag when `drag` returns.
  // The global position is worked out anew for each event, because the handle may have moved since
  // the last one.
  const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(handle->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(handle, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A move has no button that caused it, only the one still held; the release below names its
  // button as the cause and no longer as held.
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A plain sheet for every sheet value, so the root's presenting is tested apart from the sheets:
// the sheet's identifier and a Cancel ("sheet.cancel") that clears the router's sheet.
SheetFactory stubSheets() {
  // The router is captured by reference for the button's click, so it must outlive every sheet
  // made here.
  return [](const Sheet& sheet, appcore::AppModel&, appcore::Router& router, MainWindowState&,
            MainWindowMetrics) -> QWidget* {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("sheet.stub"));
    view->setMinimumWidth(480);
    // The button's text is the sheet's id, which shows which sheet value the stub was made for.
    auto* cancel = new QPushButton(QString::fromStdString(sheet.id()));
    cancel->setObjectName(QStringLiteral("sheet.cancel"));
    // Cancel only clears the router and never closes the sheet itself, so a sheet that goes away
    // does so because the root followed the router. With `view` as context, the connection ends
    // when the stub is deleted.
    QObject::connect(cancel, &QPushButton::clicked, view, [&router] { router.sheet.set(std::nullopt); });
    auto* column = new QVBoxLayout(view);
    column->addWidget(cancel);
    return view;
  };
}

// Qt passes a key press that a widget does not accept up to its parents, so sending it to a
// sheet's content can reach the sheet around it.
void pressEscape(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

class MainWindowViewTest : public ts::DesignTest {
 protected:
  void SetUp() override {
    ts::DesignTest::SetUp();
    model = kit.makeModel();
  }
  void TearDown() override {
    // The window, and the view in it, goes first because the view was built on the model and the
    // router. The pending events then run before the base fixture is torn down.
    window.reset();
    QApplication::processEvents();
    ts::DesignTest::TearDown();
  }

  // The root alone in a shown top-level window of 1100 x 740.
  MainWindowView* makeView(SectionViews sections = SectionViews::standard(),
                           SheetFactory sheets = stubSheets()) {
    // A second call in the same test destroys the previous window and its view, so pointers from
    // an earlier call are no longer valid.
    window = std::make_unique<QWidget>();
    design::setVossaSystemTextScale(window.get(), 1.0);
    auto* view = new MainWindowView(*model, router, std::move(sections), std::move(sheets));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the view's parent and so its owner; the returned pointer lives
    // as long as `window`.
    column->addWidget(view);
    window->resize(1100, 740);
    window->show();
    // Lets the layout settle, so that tests can read widths and positions straight away.
    QApplication::processEvents();
    return view;
  }

  // Members are destroyed in reverse order, so `window` stays last: it must go before the router
  // and the model that its view uses.
  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  appcore::Router router;
  std::unique_ptr<QWidget> window;
};

TEST_F(MainWindowViewTest, TheSidebarStartsAtItsIdealWidthKeepsItAndItsDragStopsAtItsBounds) {
  MainWindowView* view = makeView();
  EXPECT_EQ(view->sidebar()->width(), MainWindowView::sidebarIdeal);
  // The sidebar runs from the window's top; the toolbar row stands over the detail column only.
  EXPECT_EQ(view->sidebar()->mapTo(view, QPoint(0, 0)).y(), 0);
  // The extra 1 is the gap between the two columns.
  EXPECT_EQ(view->toolbarRow()->mapTo(view, QPoint(0, 0)), QPoint(MainWindowView::sidebarIdeal + 1, 0));
  // The window grows by 200 across, and all of it must go to the detail column.
  window->resize(1300, 800);
  QApplication::processEvents();
  EXPECT_EQ(view->sidebar()->width(), MainWindowView::sidebarIdeal) << "a resize goes to the detail column";

  // Handle 1 stands between the first and second columns; QSplitter keeps handle 0 hidden.
  QSplitterHandle* handle = view->splitter()->handle(1);
  drag(handle, -200);
  EXPECT_EQ(view->sidebar()->width(), MainWindowView::sidebarMinimum);
  // This drag starts from the minimum, where the last one stopped, so 400 must be more than the
  // distance between the two bounds. If the bounds are moved further apart than that, the drag
  // needs to be longer.
  drag(handle, 400);
  EXPECT_EQ(view->sidebar()->width(), MainWindowView::sidebarMaximum);
}

TEST_F(MainWindowViewTest, TheSectionTitleAndToolbarChangeInTheSameCall) {
  MainWindowView* view = makeView();
  EXPECT_EQ(window->windowTitle().toStdString(), copy::Copy::Window::today());

  router.section.set(Section::insights);
  // No event loop turn in between.
  EXPECT_EQ(view->content()->section(), Section::insights);
  EXPECT_EQ(view->content()->view()->objectName(), QStringLiteral("section.insights"));
  EXPECT_EQ(window->windowTitle().toStdString(), copy::Copy::Window::insights());
  // isVisibleTo asks whether the control would show within the view, whatever the state of the
  // window around it.
  EXPECT_TRUE(view->toolbar()->rangePicker()->isVisibleTo(view));
  EXPECT_FALSE(view->toolbar()->focusButton()->isVisibleTo(view));
}

// The keyboard goes round the window in reading order whatever section was made last: the
// sidebar, the section, then the toolbar's controls, so Shift+Tab from the sidebar's list reaches
// the toolbar's last control and Tab from there comes back to the list.
TEST_F(MainWindowViewTest, TabGoesRoundTheSidebarTheSectionAndTheToolbarInThatOrder) {
  MainWindowView* view = makeView();
  // Qt reports a focus widget only in the active window, and `press` sends its keys to that
  // widget.
  QApplication::setActiveWindow(window.get());
  const auto press = [](Qt::Key key) {
    // A real Shift+Tab arrives as Backtab with Shift held, so the event carries both.
    QKeyEvent down(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &down);
    QApplication::processEvents();
  };
  // Only words the failure messages, and copes with no widget having the focus.
  const auto focusName = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() + " (" + focus->metaObject()->className() + ")" : "none";
  };
  // The order differs from the sidebar's first section onwards: Today, which the view starts with,
  // comes last, so a tab order that merely followed the latest section made would show up.
  for (Section section : {Section::insights, Section::blocks, Section::lists, Section::today}) {
    SCOPED_TRACE(static_cast<int>(section));
    router.section.set(section);
    QApplication::processEvents();
    // Each pass starts from the list, so one step back and one step forward test the place where
    // the round closes.
    view->sidebar()->list()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(view->sidebar()->list()->hasFocus());
    press(Qt::Key_Backtab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && view->toolbarRow()->isAncestorOf(focus)) << focusName();
    // Insights shows the range picker in the toolbar, so there the last control is known and can
    // be checked by name.
    if (section == Section::insights) {
      EXPECT_TRUE(view->toolbar()->rangePicker()->isAncestorOf(focus)) << focusName();
    }
    press(Qt::Key_Tab);
    EXPECT_TRUE(view->sidebar()->list()->hasFocus()) << focusName();
  }
}

TEST_F(MainWindowViewTest, EveryWayOfDismissingASheetClearsTheRouterThenThePrefillOnce) {
  struct Case {
    const char* name;
    std::function<void(MainWindowView&, appcore::Router&)> dismiss;
  };
  const Case cases[] = {
      {"Escape", [](MainWindowView& v, appcore::Router&) { pressEscape(v.sheet()->content()); }},
      {"the sheet's close",
       [](MainWindowView& v, appcore::Router&) {
         v.sheet()->content()->findChild<QPushButton*>(QStringLiteral("sheet.cancel"))->click();
       }},
      {"the router cleared", [](MainWindowView&, appcore::Router& r) { r.sheet.set(std::nullopt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int clicks = 0;
    SectionViews sections = SectionViews::standard();
    // The section is replaced by a button that counts its clicks, so a click that got past the
    // sheet would be seen.
    sections.today = [&clicks](appcore::AppModel&, appcore::Router&, MainWindowState&) {
      auto* button = new QPushButton(QStringLiteral("Below"));
      button->setObjectName(QStringLiteral("below"));
      QObject::connect(button, &QPushButton::clicked, button, [&clicks] { ++clicks; });
      return button;
    };
    MainWindowView* view = makeView(std::move(sections));
    // Set before the listeners connect, so that only its clearing is recorded below.
    view->state().focusPrefill.set(prefill());
    router.sheet.set(Sheet::focus());
    ASSERT_NE(view->sheet(), nullptr);
    EXPECT_TRUE(view->sheet()->isVisible());
    EXPECT_EQ(QGuiApplication::modalWindow(), view->sheet()->windowHandle());

    // The window beneath takes no click while the sheet shows.
    auto* below = view->content()->findChild<QPushButton*>(QStringLiteral("below"));
    ASSERT_NE(below, nullptr);
    ts::clickInWindow(*window, below->mapTo(window.get(), below->rect().center()));
    EXPECT_EQ(clicks, 0);

    // Each change as heard, with what the other value was at that moment: the prefill is cleared
    // only once the router's sheet is.
    std::vector<std::string> heard;
    std::vector<Connection> watch;
    MainWindowState& state = view->state();
    watch.push_back(router.sheet.changed.connect([&](const auto& s) { heard.push_back(s ? "sheet" : "sheet nil"); }));
    watch.push_back(state.focusPrefill.changed.connect([&](const auto& p) {
      // The sheet's state at that moment goes into the text: a prefill cleared too early would
      // read "prefill nil (sheet)".
      heard.push_back(std::string(p ? "prefill" : "prefill nil") + (router.sheet.get() ? " (sheet)" : " (sheet nil)"));
    }));
    c.dismiss(*view, router);
    QApplication::processEvents();
    // Sorting drops the order in which the observers ran, which is not under test; the words in
    // brackets already prove that the sheet was cleared first. Two entries in all mean that each
    // was cleared once.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"prefill nil (sheet nil)", "sheet nil"}));
    EXPECT_EQ(view->sheet(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    // The router outlives this pass, while `heard` does not, so the listeners must go before the
    // next case writes to it.
    for (Connection& w : watch) w.disconnect();
    // The button's click refers to `clicks`, so the window goes while that is still in scope.
    window.reset();
    QApplication::processEvents();
  }
}

TEST_F(MainWindowViewTest, AnotherSheetReplacesTheShownOneAndASectionChangeKeepsIt) {
  MainWindowView* view = makeView();
  router.sheet.set(Sheet::newList());
  SheetPresentation* first = view->sheet();
  ASSERT_NE(first, nullptr);
  router.section.set(Section::blocks);
  // The same address means that the sheet was kept, not closed and made again.
  EXPECT_EQ(view->sheet(), first);

  view->state().focusPrefill.set(prefill());
  // A Block that does not exist gets the factory's answer like any other.
  router.sheet.set(Sheet::editBlock(UUID()));
  ASSERT_NE(view->sheet(), nullptr);
  // `first` may be gone by now; it is only compared here, never read through.
  EXPECT_NE(view->sheet(), first);
  EXPECT_TRUE(view->sheet()->isVisible());
  EXPECT_TRUE(router.sheet.get().has_value());
  EXPECT_TRUE(view->state().focusPrefill.get().has_value()) << "a replacement is no dismissal";
}

TEST_F(MainWindowViewTest, WithoutNativeControlsTheRootShowsOnlyTheDrawnWindowAndSwitchingBackKeepsTheState) {
  MainWindowView* view = makeView();
  MainWindowState* state = &view->state();
  // thirtyDays is not the initial value, which is week, so a state made anew would be noticed.
  state->insightsRange.set(domain::InsightsRange::thirtyDays);
  router.section.set(Section::insights);
  router.sheet.set(Sheet::focus());
  ASSERT_NE(view->sheet(), nullptr);

  // Set on the window, not on the view, so the view has to hear it through its surroundings.
  design::setVossaRendersNativeControls(window.get(), false);
  QApplication::processEvents();
  WindowStandIn* drawn = view->standIn();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(view->splitter(), nullptr);
  EXPECT_EQ(view->toolbarRow(), nullptr);
  EXPECT_TRUE(view->findChildren<QSplitter*>().isEmpty());
  EXPECT_EQ(view->sheet(), nullptr);
  EXPECT_TRUE(view->findChildren<SheetPresentation*>().isEmpty()) << "the root's own sheet stayed";
  EXPECT_EQ(drawn->geometry(), view->rect());
  EXPECT_EQ(drawn->metrics(), (MainWindowMetrics{{1100, 740}}));
  // The router's sheet, now in the drawn card; the router and the state untouched.
  EXPECT_EQ(router.sheet.get(), std::optional<Sheet>(Sheet::focus()));
  ASSERT_NE(drawn->sheetContent(), nullptr);
  EXPECT_EQ(drawn->sheetContent()->objectName(), QStringLiteral("sheet.stub"));
  router.sheet.set(Sheet::newBlock());
  // Asked for again after the router's change, as the earlier content may have been replaced.
  ASSERT_NE(drawn->sheetContent(), nullptr);
  EXPECT_TRUE(drawn->sheetContent()->isVisibleTo(drawn));
  EXPECT_EQ(drawn->toolbar()->rangePicker()->value().selection.get(), domain::InsightsRange::thirtyDays);

  window->resize(900, 600);
  QApplication::processEvents();
  EXPECT_EQ(drawn->metrics(), (MainWindowMetrics{{900, 600}}));
  // What is left of 900 x 600 after 220 across and 52 down is 680 x 548.
  EXPECT_EQ(drawn->content()->size(), QSize(900 - 220, 600 - 52));

  design::setVossaRendersNativeControls(window.get(), true);
  QApplication::processEvents();
  EXPECT_EQ(view->standIn(), nullptr);
  ASSERT_NE(view->splitter(), nullptr);
  // The same address shows that the state outlived both switches, and with it the chosen range.
  EXPECT_EQ(&view->state(), state);
  EXPECT_EQ(state->insightsRange.get(), domain::InsightsRange::thirtyDays);
  EXPECT_EQ(view->toolbar()->rangePicker()->value().selection.get(), domain::InsightsRange::thirtyDays);
  EXPECT_EQ(view->content()->section(), Section::insights);
  ASSERT_NE(view->sheet(), nullptr) << "the router's sheet shows as the root's sheet again";
  EXPECT_EQ(view->title(), QStringLiteral("Insights"));
}

TEST_F(MainWindowViewTest, EveryReaderInASectionAndASheetHearsEachNewSizeOnce) {
  // Filled in by the two factories below when the view builds the section and the sheet, hence the
  // null checks before use.
  MetricsReader* inSection = nullptr;
  MetricsReader* inSheet = nullptr;
  SectionViews sections = SectionViews::standard();
  sections.today = [&inSection](appcore::AppModel&, appcore::Router&, MainWindowState&) {
    return inSection = new MetricsReader;
  };
  SheetFactory sheets = [&inSheet](const Sheet&, appcore::AppModel&, appcore::Router&, MainWindowState& state,
                                   MainWindowMetrics metrics) {
    inSheet = new MetricsReader;
    inSheet->setMinimumSize(300, 200);
    // Runs while the sheet is being made, so the size given as an argument must already be the
    // window's current one.
    EXPECT_EQ(metrics.size, (MainWindowMetrics::Size{1100, 740}));
    EXPECT_EQ(state.insightsRange.get(), domain::InsightsRange::week);
    return inSheet;
  };
  MainWindowView* view = makeView(std::move(sections), std::move(sheets));
  router.sheet.set(Sheet::focus());
  ASSERT_NE(inSection, nullptr);
  ASSERT_NE(inSheet, nullptr);
  EXPECT_EQ(design::environmentEntry(inSheet, mainWindowState), &view->state());
  EXPECT_EQ(design::environmentEntry(inSection, mainWindowState), &view->state());
  // Drops the sizes heard during building, so only the resizes below count.
  inSection->heard.clear();
  inSheet->heard.clear();

  // No event loop turn stands between the two resizes, and both sizes are still expected: 1300 x
  // 800 must not be swallowed by 1300 x 900.
  window->resize(1300, 800);
  window->resize(1300, 900);  // the height alone
  QApplication::processEvents();
  const std::vector<MainWindowMetrics::Size> expected{{1300, 800}, {1300, 900}};
  EXPECT_EQ(inSection->heard, expected);
  EXPECT_EQ(inSheet->heard, expected);
  // The size must also be right when read on demand, not only when announced.
  EXPECT_EQ(design::environmentEntry(inSheet, mainWindowMetrics).size, (MainWindowMetrics::Size{1300, 900}));
}

// ---- The presenter alone

class SheetPresentationTest : public ts::DesignTest {
 protected:
  void SetUp() override {
    ts::DesignTest::SetUp();
    window = std::make_unique<QWidget>();
    field = new QLineEdit(window.get());
    window->resize(600, 400);
    window->show();
    QApplication::processEvents();
    window->activateWindow();
    // The field holds the focus before a sheet opens, so it is where the focus must return on
    // closing.
    field->setFocus();
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();
    ts::DesignTest::TearDown();
  }
  // A sheet with a text field inside.
  SheetPresentation* present(QWidget* parent, int* calls) {
    auto* content = new QWidget;
    new QLineEdit(content);
    content->setMinimumSize(200, 120);
    // 320 is the sheet's width, wider than the content's minimum of 200. The callback writes
    // through `calls`, so the counter must outlive the sheet.
    auto* sheet = new SheetPresentation(content, parent, 320, std::nullopt, [calls] { ++*calls; });
    sheet->present();
    QApplication::processEvents();
    return sheet;
  }

  std::unique_ptr<QWidget> window;
  // Owned by the window, so it is valid only until TearDown resets that.
  QLineEdit* field = nullptr;
};

TEST_F(SheetPresentationTest, EachWayOfClosingCallsBackOnceAndGivesTheFocusBack) {
  struct Case {
    const char* name;
    std::function<void(SheetPresentation&)> close;
  };
  const Case cases[] = {
      {"Escape", [](SheetPresentation& s) { pressEscape(s.focusWidget() ? s.focusWidget() : &s); }},
      {"the window manager",
       [](SheetPresentation& s) {
         // Sent straight to the sheet, as Qt does when the window manager asks a window to close.
         QCloseEvent event;
         QApplication::sendEvent(&s, &event);
       }},
      {"the presenter", [](SheetPresentation& s) { s.dismiss(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    SheetPresentation* sheet = present(window.get(), &calls);
    // The height is the content's preferred one, but never under its minimum of 120.
    EXPECT_EQ(sheet->size(), QSize(320, std::max(120, sheet->content()->sizeHint().height())));
    EXPECT_TRUE(sheet->content()->isAncestorOf(QApplication::focusWidget()));
    c.close(*sheet);
    // The sheet is already closed here; closing it twice more must neither call back again nor
    // upset the focus.
    sheet->dismiss();
    sheet->close();
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The parent window lives on through all the cases, so each sheet is deleted by hand before
    // the next opens.
    delete sheet;
  }
}

TEST_F(SheetPresentationTest, ANestedSheetIsModalToTheSheetBeneathIt) {
  int outerCalls = 0;
  int innerCalls = 0;
  std::unique_ptr<SheetPresentation> outer(present(window.get(), &outerCalls));
  // Presented over the outer sheet's content, not over the window. Declared last, it is destroyed
  // first, before the content it stands on.
  std::unique_ptr<SheetPresentation> inner(present(outer->content(), &innerCalls));
  EXPECT_EQ(inner->windowModality(), Qt::WindowModal);
  ASSERT_NE(inner->windowHandle(), nullptr);
  EXPECT_EQ(inner->windowHandle()->transientParent(), outer->windowHandle());
  EXPECT_EQ(QGuiApplication::modalWindow(), inner->windowHandle());

  inner->dismiss();
  QApplication::processEvents();
  // Closing the inner sheet steps back one level only: the outer one is modal again and has the
  // focus, and its callback has not run.
  EXPECT_EQ(QGuiApplication::modalWindow(), outer->windowHandle());
  EXPECT_TRUE(outer->content()->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(innerCalls, 1);
  EXPECT_EQ(outerCalls, 0);
}

}  // namespace VOSSA_FILE
}  // namespace
