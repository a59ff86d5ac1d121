/*
 * Drives the section toolbar in a host window by changing the router, the window state and the
 * fields of a model that was never started, then reads back what its controls show and do. Changes
 * flow both ways: a section, limit or focus set from outside alters the controls, and a click or
 * key press comes back as a sheet request, a saved setting or a new range. Keyboard tests also
 * need the window to be active and the press to have settled before anything is compared. Most
 * tests are tables whose rows share one toolbar, so each row sets the values it depends on.
 */
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SidebarView.h>
#include <VossaFeatures/WindowStandIn.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Insights.h>
#include <DomainModel/TrustedTime.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/PlainText.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using appcore::AppModelTestAccess;
using appcore::Router;
using Section = appcore::Router::Section;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;
namespace Window = vossa::copy::Copy::Window;

namespace {
namespace VOSSA_FILE {

// A model that has not started (its fields are set by the test), a router, a window state and the
// toolbar made from them, in a host window.
class SectionToolbarTest : public ts::DesignTest {
 protected:
  void SetUp() override {
    ts::DesignTest::SetUp();
    model = kit.makeModel();
    window = ts::host();
    // The window owns the toolbar, while the model, router and state stay with the fixture and
    // have to outlive it.
    toolbar = new SectionToolbar(*model, router, state, window.get());
    auto* row = new QHBoxLayout(window.get());
    row->addWidget(toolbar, 0, Qt::AlignLeft | Qt::AlignTop);
    row->addStretch();
    // Lets pending layout and show events run, so positions and visibility are settled before a
    // test reads them.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The toolbar is destroyed with its window here, while the model and router it refers to still
    // exist. The toolbar pointer dangles from this point on.
    window.reset();
    ts::DesignTest::TearDown();
  }

  // Replaces the model's Blocks instead of adding to them, so a row's count does not depend on the
  // row before it.
  void holdBlocks(std::size_t count) {
    std::vector<domain::Block> blocks;
    for (std::size_t i = 0; i < count; ++i) blocks.push_back(modeltest::testBlock({.name = "Block"}));
    AppModelTestAccess::assign(model->blocks, blocks);
  }
  void holdLists(std::size_t count) {
    std::vector<domain::AppList> lists;
    for (std::size_t i = 0; i < count; ++i) lists.push_back(modeltest::testList({.name = "List"}));
    AppModelTestAccess::setLists(*model, lists);
  }
  // The wall clock of the model's now at hh:mm:ss of the kit's day (UTC).
  Date at(int hour, int minute, int second = 0) const {
    // The kit's origin stands for 08:59:30, so the offset is taken from there. For 09:30:00 it is
    // 3600 - 1740 - 30 = 1830 seconds, which is 30 and a half minutes after the origin.
    return kit.origin + ((hour - 8) * 3600 + (minute - 59) * 60 + (second - 30));
  }
  // Moves only the wall clock and carries the trusted part of the moment over unchanged.
  void setNow(Date wall) { AppModelTestAccess::assign(model->now, domain::Moment{wall, model->now->trusted}); }

  // Presses N with `modifiers` in the window; a button's key clicks it a moment later (it shows
  // the press first), so this waits until no button of the toolbar is down.
  void pressAndSettle(Qt::KeyboardModifiers modifiers) {
    ts::pressKey(*window, Qt::Key_N, QString(), modifiers);
    // The limit of ten seconds keeps a button that never comes up from hanging the run. The wait
    // then simply ends, and the checks after it decide the result.
    QDeadlineTimer deadline(10'000);
    const auto anyDown = [this] {
      // The buttons are looked up again on each pass, and one that is still down is enough to keep
      // waiting.
      for (QToolButton* button : toolbar->findChildren<QToolButton*>())
        if (button->isDown()) return true;
      return false;
    };
    while (anyDown() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // The segment of a native segmented picker that shows `title`.
  static QAbstractButton* segment(QWidget& picker, const QString& title) {
    // Matches the visible text exactly and gives null when no segment has it, so callers assert on
    // the result before clicking.
    for (QAbstractButton* button : picker.findChildren<QAbstractButton*>())
      if (button->text() == title) return button;
    return nullptr;
  }

  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  Router router;
  MainWindowState state;
  std::unique_ptr<QWidget> window;
  SectionToolbar* toolbar = nullptr;
};

QString text(const std::string& s) { return QString::fromStdString(s); }

// Steps through the sections in native and drawn form and collects the visible controls in the
// fixed order of the contents table. Each row must match completely, so a control left over from
// the section before it fails the test.
TEST_F(SectionToolbarTest, EachSectionShowsItsOneContent) {
  // A search is set in advance so that the later check sees the field follow a change from "news"
  // to "mail".
  router.listSearch.set("news");
  struct Row {
    Section section;
    bool native;
    std::vector<const char*> shown;
  };
  const std::vector<Row> rows{
      {Section::today, true, {"focus"}},
      {Section::blocks, true, {"newBlock"}},
      {Section::lists, true, {"newList"}},
      {Section::lists, false, {"search", "newList"}},
      {Section::breathe, true, {"style"}},
      {Section::insights, true, {"range"}},
      {Section::today, false, {"focus"}},
  };
  for (const Row& row : rows) {
    router.section.set(row.section);
    // Set on the window, above the toolbar, so the toolbar has to pick up the change from its
    // surroundings while it is already showing.
    design::setVossaRendersNativeControls(window.get(), row.native);
    const std::vector<std::pair<const char*, QWidget*>> contents{
        {"focus", toolbar->focusButton()}, {"newBlock", toolbar->newBlockButton()},
        {"search", toolbar->search()},     {"newList", toolbar->newListButton()},
        {"style", toolbar->stylePicker()}, {"range", toolbar->rangePicker()}};
    std::vector<const char*> shown;
    for (const auto& [name, widget] : contents)
      if (widget->isVisibleTo(toolbar)) shown.push_back(name);
    EXPECT_EQ(shown, row.shown) << static_cast<int>(row.section) << (row.native ? " native" : " drawn");
  }
  // The drawn search field comes first and shows the router's search as it changes.
  EXPECT_LT(toolbar->search()->x(), toolbar->newListButton()->x());
  router.listSearch.set("mail");
  EXPECT_EQ(toolbar->search()->value().text, "mail");
}

// The limits are 8 Blocks and 20 lists. The Blocks rows sit right at the edge, with 7 enabled and
// 8 disabled, while the lists rows use 12 and 25 to cover a count beyond the limit as well.
TEST_F(SectionToolbarTest, NewBlockAndNewListStopAtTheLimits) {
  struct Row {
    Section section;
    std::size_t count;
    bool enabled;
    std::string help;
  };
  const std::vector<Row> rows{
      {Section::blocks, 7, true, Window::newBlock()},
      {Section::blocks, 8, false, Window::blockLimit()},
      {Section::lists, 12, true, Window::newList()},
      {Section::lists, 25, false, Window::listLimit()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.help);
    router.section.set(row.section);
    const bool blocks = row.section == Section::blocks;
    // The count changes after the section is already showing, so the button has to follow the
    // model without being made again.
    blocks ? holdBlocks(row.count) : holdLists(row.count);
    QToolButton* button = blocks ? toolbar->newBlockButton() : toolbar->newListButton();
    EXPECT_EQ(button->isEnabled(), row.enabled);
    EXPECT_EQ(button->toolTip(), design::PlainText::toolTip(text(row.help)));
    // At the limit only the tool tip changes to the reason. The accessible name goes on saying
    // what the button does.
    EXPECT_EQ(button->accessibleName(), text(blocks ? Window::newBlock() : Window::newList()));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
}

// A medium focus lasts 50 minutes here, so one started at 09:30 ends at 10:20. The end itself no
// longer counts as running: 10:19:59 disables the button and 10:20:00 enables it. A start that is
// still ahead and an early end also leave it enabled.
TEST_F(SectionToolbarTest, TheFocusButtonIsDisabledExactlyWhileAFocusRuns) {
  struct Row {
    const char* name;
    Date start;
    std::optional<Date> endedEarly;
    Date now;
    bool enabled;
  };
  const std::vector<Row> rows{
      {"at its start", at(9, 30), std::nullopt, at(9, 30), false},
      {"a second before its end", at(9, 30), std::nullopt, at(10, 19, 59), false},
      {"at its end", at(9, 30), std::nullopt, at(10, 20), true},
      {"starting later", at(11, 0), std::nullopt, at(10, 0), true},
      {"ended early", at(9, 30), at(9, 40), at(9, 45), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row replaces the whole session before moving the clock, and the checks come after both,
    // so the state in between does not matter.
    AppModelTestAccess::assign(model->focus,
                               domain::FocusSession(UUID(), row.start, domain::FocusSession::Duration::medium, {},
                                                    domain::Mode::gentle, false, row.endedEarly));
    setNow(row.now);
    QToolButton* button = toolbar->focusButton();
    EXPECT_EQ(button->isEnabled(), row.enabled);
    EXPECT_EQ(button->toolTip(), design::PlainText::toolTip(text(row.enabled ? Window::focusNow() : Window::focusRunning())));
  }
  // Read by its text alone: the ring is only the button's icon.
  EXPECT_EQ(toolbar->focusButton()->accessibleName(), text(Window::focusNow()));
}

TEST_F(SectionToolbarTest, EachButtonAsksTheRouterForItsSheet) {
  struct Row {
    Section section;
    // A pointer to the accessor is stored rather than the button, because the table is built
    // without reference to a particular toolbar.
    QToolButton* (SectionToolbar::*button)() const;
    Router::Sheet sheet;
  };
  const std::vector<Row> rows{
      {Section::today, &SectionToolbar::focusButton, Router::Sheet::focus()},
      {Section::blocks, &SectionToolbar::newBlockButton, Router::Sheet::newBlock(std::nullopt)},
      {Section::lists, &SectionToolbar::newListButton, Router::Sheet::newList()},
  };
  for (const Row& row : rows) {
    // Clears the sheet left by the row before, so a click that does nothing cannot pass on an old
    // value.
    router.sheet.set(std::nullopt);
    router.section.set(row.section);
    (toolbar->*row.button)()->click();
    EXPECT_EQ(*router.sheet, row.sheet) << row.sheet.id();
  }
}

TEST_F(SectionToolbarTest, ThePickersWriteTheStyleThroughTheModelAndTheRangeIntoTheState) {
  router.section.set(Section::breathe);
  // Counting starts from zero here, so the single save expected below can come only from the
  // click.
  kit.store->resetCounts();
  QAbstractButton* reset = segment(*toolbar->stylePicker(), text(copy::Copy::BreatheView::reset()));
  ASSERT_NE(reset, nullptr);
  reset->click();
  EXPECT_EQ(model->settings->style, domain::BreathStyle::reset);
  EXPECT_EQ(kit.store->saves("settings"), 1);
  // Clicking the selected segment again must neither save a second time nor clear the selection.
  reset->click();
  EXPECT_EQ(kit.store->saves("settings"), 1) << "the selected style saves nothing";
  EXPECT_TRUE(reset->isChecked());

  router.section.set(Section::insights);
  QAbstractButton* thirty = segment(*toolbar->rangePicker(), text(Window::thirtyDays()));
  ASSERT_NE(thirty, nullptr);
  thirty->click();
  // The range goes into the window state, unlike the breathing style, which is a setting that the
  // model saves.
  EXPECT_EQ(*state.insightsRange, domain::InsightsRange::thirtyDays);
  // A range set elsewhere shows in the picker.
  state.insightsRange.set(domain::InsightsRange::week);
  // The state was changed without touching the picker, so the thirty-day segment can lose its
  // check only if the picker follows the state.
  EXPECT_FALSE(thirty->isChecked());
}

TEST_F(SectionToolbarTest, WithoutAMainMenuTheButtonsCarryTheirKeysWhileEnabled) {
  // Qt matches widget shortcuts only in the active window, so without this the key presses would
  // reach no button.
  QApplication::setActiveWindow(window.get());
  struct Row {
    Section section;
    Qt::KeyboardModifiers modifiers;
    std::size_t count;
    // No value means the key must open nothing, which is expected for the rows at the limit.
    std::optional<Router::Sheet> sheet;
  };
  const std::vector<Row> rows{
      {Section::lists, Qt::ControlModifier | Qt::ShiftModifier, 19, Router::Sheet::newList()},
      {Section::lists, Qt::ControlModifier | Qt::ShiftModifier, 20, std::nullopt},
      {Section::blocks, Qt::ControlModifier, 7, Router::Sheet::newBlock(std::nullopt)},
      {Section::blocks, Qt::ControlModifier, 8, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    router.sheet.set(std::nullopt);
    router.section.set(row.section);
    row.section == Section::blocks ? holdBlocks(row.count) : holdLists(row.count);
    // Created after the sheet is cleared, so the clearing is not counted. It shows that one key
    // press sets the sheet once, which the final value alone would not reveal.
    featuretest::Notifications<std::optional<Router::Sheet>> opened(router.sheet);
    pressAndSettle(row.modifiers);
    EXPECT_EQ(*router.sheet, row.sheet);
    EXPECT_EQ(opened.count, row.sheet ? 1 : 0);
  }
}

// Two active shortcuts with the same key are ambiguous to Qt, and then neither triggers normally.
// The button therefore has to give its key up while an action in the window holds it, and take it
// back afterwards.
TEST_F(SectionToolbarTest, AMainMenuHoldingTheKeysInTheWindowKeepsThemAlone) {
  QApplication::setActiveWindow(window.get());
  router.section.set(Section::blocks);
  holdBlocks(3);
  EXPECT_EQ(toolbar->newBlockButton()->shortcut(), SectionToolbar::newBlockKey());

  // As the program's main menu does: an item with the key, added to the window once it exists.
  QAction menuItem(QStringLiteral("New Block"));
  menuItem.setShortcut(SectionToolbar::newBlockKey());
  // With the application context the item answers to its key without depending on which widget has
  // the focus.
  menuItem.setShortcutContext(Qt::ApplicationShortcut);
  int runs = 0;
  QObject::connect(&menuItem, &QAction::triggered, [&runs] { ++runs; });
  // This is the moment the toolbar has to notice: the action arrives in the window after the
  // toolbar was made.
  window->addAction(&menuItem);

  EXPECT_TRUE(toolbar->newBlockButton()->shortcut().isEmpty());
  EXPECT_EQ(toolbar->newListButton()->shortcut(), SectionToolbar::newListKey()) << "only the held key goes";
  pressAndSettle(Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  // The action only counts its runs and opens nothing, so a sheet here would mean the button had
  // reacted to the key too.
  EXPECT_FALSE(router.sheet->has_value());

  // Taking the action out again must return the key to the button. It also detaches the action
  // before it goes out of scope.
  window->removeAction(&menuItem);
  EXPECT_EQ(toolbar->newBlockButton()->shortcut(), SectionToolbar::newBlockKey());
}

}  // namespace VOSSA_FILE
}  // namespace
