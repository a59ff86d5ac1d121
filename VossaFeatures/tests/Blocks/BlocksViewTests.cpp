// The Blocks section's views offscreen: the empty state's buttons, the page at 1280 and 1279 pt,
// the start task, rows kept across clock ticks and moves, the table's keys, a row's clicks,
// switch, accessible actions, drops and context menu with native and drawn controls, and the
// delete confirmation. Europe/Berlin, en_GB, 15:00 on a Monday.

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/Blocks/BlocksView.h>
#include <VossaFeatures/ListDrag.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <ComponentTesting.h>
#include <support/BlockKit.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockTemplate.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Switch.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using domain::Mode;
using featuretest::BlockKit;
using domain::domaintest::testBlock;
using domain::domaintest::testList;
namespace ts = vossa::design::testing_support;
using Sheet = appcore::Router::Sheet;

// Gentle, on Saturdays from 09:00 to 10:00, so on the kit's Monday it does not run and the rows
// keep their stored order.
domain::Block saturday(std::string name) { return BlockKit::saturday(std::move(name)); }

// Takes the keys the table leaves alone.
class KeyRecorder : public QWidget {
 public:
  // Key codes in order of arrival. Qt passes a key event that a widget ignores to its parent, so
  // whatever is listed here was not handled by the table.
  std::vector<int> keys;

 protected:
  // The event is not ignored here, so it goes no further up than this widget.
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// A test fills the kit first and then calls make once, which puts the BlocksView inside a
// KeyRecorder inside the window. Members are destroyed in reverse order, so the window and its
// view go before the alerts and the kit they use. Alerts are recorded rather than shown, and a
// test answers them itself.
struct BlocksViewTest : ts::DesignTest {
  BlockKit kit;
  RecordingAlertPresenter alerts;
  std::unique_ptr<QWidget> window = ts::host();
  // Plain pointers, both null until make has run; Qt's parent chain under the window owns and
  // deletes the widgets.
  KeyRecorder* parent = nullptr;
  BlocksView* view = nullptr;

  // The page in a window of this width (the main window's metrics) and 800 pt high.
  BlocksView& make(double width, bool native = true) {
    // The environment is set on the window before the view exists, so the view finds the width and
    // the kind of controls from its first layout on.
    design::setVossaRendersNativeControls(window.get(), native);
    design::setEnvironmentEntry(window.get(), mainWindowMetrics, MainWindowMetrics{{width, 800}});
    parent = new KeyRecorder;
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    view = new BlocksView(kit.model, kit.router, kit.state, &alerts);
    column->addWidget(view);
    // A widget can have one layout and Qt rejects a second, so make must be called once per test.
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parent);
    // The sidebar's 220 is taken off: a 1280 window leaves 1060 for the page. Wide or narrow is
    // therefore decided by the metrics set above and not by the page's own width.
    window->resize(static_cast<int>(width) - 220, 760);
    QApplication::processEvents();
    // Runs the work queued on the kit's executor between two rounds of Qt events, so that the
    // selection it may store has reached the rows before the test looks.
    kit.seeded.exec.runUntilIdle();  // the start task
    QApplication::processEvents();
    return *view;
  }
  // Read from the row widgets in their shown order, so a Block moved to the top comes first here.
  std::vector<std::string> rowNames() {
    std::vector<std::string> out;
    for (BlockTableRow* row : view->rows()) out.push_back(row->block().name);
    return out;
  }
  // One flag per row for the selection in effect; with drawn controls it can be true while the
  // router stores none.
  std::vector<bool> selectedRows() {
    std::vector<bool> out;
    for (BlockTableRow* row : view->rows()) out.push_back(row->content().state.isSelected);
    return out;
  }
  // Sent straight to the table, so no test depends on the offscreen window having focus. If the
  // table ignores the key, it travels on to the KeyRecorder.
  void key(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view->table(), &press);
  }
};

TEST_F(BlocksViewTest, WithoutBlocksTheEmptyStateOpensTheTemplatesAndABlankNewBlock) {
  kit.use({});
  // A leftover selection that names no Block must not keep the empty state from showing.
  kit.router.selectedBlock.set(UUID());
  make(1280);
  ASSERT_FALSE(view->emptyView()->isHidden());
  // The table may be hidden itself or through a parent; either one counts.
  EXPECT_TRUE(view->table()->isHidden() || !view->table()->isVisibleTo(view));
  const std::vector<QAbstractButton*> buttons = view->emptyView()->buttons();
  ASSERT_EQ(buttons.size(), 4u);
  // Matched to the buttons by index: three templates, then the plain new Block, which carries no
  // template.
  const std::optional<Sheet> expected[] = {Sheet::newBlock(domain::BlockTemplate::deepWork),
                                           Sheet::newBlock(domain::BlockTemplate::windDown),
                                           Sheet::newBlock(domain::BlockTemplate::weekendOff), Sheet::newBlock()};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Cleared before each click, so a button that does nothing cannot pass on the sheet left by
    // the one before it.
    kit.router.sheet.set(std::nullopt);
    buttons[i]->click();
    EXPECT_EQ(*kit.router.sheet, expected[i]) << buttons[i]->objectName().toStdString();
  }
  // After the loop the sheet is the one from the last button.
  EXPECT_NE(*kit.router.sheet, Sheet::newBlock(domain::BlockTemplate::blank)) << "no template is not the blank one";
  EXPECT_EQ(buttons[3]->objectName(), QStringLiteral("blocks.empty.newBlock"));

  // A first Block replaces the empty state with the table.
  kit.use({saturday("First")});
  // The view was not made again: it follows the model on its own.
  EXPECT_TRUE(view->emptyView()->isHidden());
  EXPECT_EQ(rowNames(), std::vector<std::string>{"First"});
}

// A is stored first, so it is highlighted and shown beside the table without a click. The narrow
// half of the name is covered by the next test.
TEST_F(BlocksViewTest, AtTwelveEightyTheFirstBlockShowsBesideTheTableAndAtTwelveSeventyNineNothingDoes) {
  const domain::Block a = saturday("A"), b = saturday("B"), c = saturday("C");
  kit.use({a, b, c});

  make(1280);
  EXPECT_EQ(selectedRows(), (std::vector<bool>{true, false, false}));
  ASSERT_NE(view->detail(), nullptr);
  EXPECT_EQ(view->detail()->block().id, a.id);
  EXPECT_EQ(view->table()->width(), 460);
  // The wide margin, the 32 that BlocksModel::margin returns from 1280 up.
  EXPECT_EQ(view->table()->mapTo(view, QPoint(0, 0)).x(), 32);
  EXPECT_EQ(*kit.router.selectedBlock, a.id) << "the start task stores it with native controls";
  kit.router.sheet.set(std::nullopt);
  key(Qt::Key_Return);
  EXPECT_EQ(*kit.router.sheet, Sheet::editBlock(a.id));
}

// One point below the limit: no Block stands in as the selection, so no row is highlighted, no
// detail view exists and the start task has nothing to store.
TEST_F(BlocksViewTest, OnANarrowWindowNothingIsHighlightedAndTheTableTakesTheWidth) {
  kit.use({saturday("A"), saturday("B")});
  make(1279);
  EXPECT_EQ(selectedRows(), (std::vector<bool>{false, false}));
  EXPECT_EQ(view->detail(), nullptr);
  EXPECT_EQ(*kit.router.selectedBlock, std::nullopt);
  EXPECT_EQ(view->table()->mapTo(view, QPoint(0, 0)).x(), 24);
  // The margin is 24 on the left and 24 on the right, 48 in all.
  EXPECT_EQ(view->table()->width(), view->table()->parentWidget()->width() - 48);
}

TEST_F(BlocksViewTest, WithDrawnControlsTheStartTaskStoresNothingAndRowsNeitherTakeDropsNorOfferAMenu) {
  const domain::AppList chat = testList({.id = UUID(), .name = "Chat", .websites = {"chat.example"}});
  const domain::Block a = saturday("A");
  kit.use({a}, {chat});
  make(1280, false);
  EXPECT_EQ(selectedRows(), std::vector<bool>{true}) << "still highlighted, as the selection in effect";
  // Highlight and storage differ here: A is in effect because the window is wide, but the router
  // stays empty.
  EXPECT_EQ(*kit.router.selectedBlock, std::nullopt);

  BlockTableRow* row = view->rows().front();
  EXPECT_FALSE(row->acceptDrops());
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), row->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(row, &menu);
  // The menu is a child of the row when it is shown, so finding none means the request was not
  // answered.
  EXPECT_EQ(row->findChild<QMenu*>(), nullptr);

  // Native again: the row takes drops and has the Block's menu.
  design::setVossaRendersNativeControls(window.get(), true);
  // The same row object reacts to the changed setting, without being made again.
  EXPECT_TRUE(row->acceptDrops());
  QApplication::sendEvent(row, &menu);
  auto* shown = row->findChild<QMenu*>(QStringLiteral("blocks.menu"));
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->actions().isEmpty());
  // The menu was really opened; it is closed so that it does not stay open past the test.
  shown->close();
}

// Rows are compared as pointers, not by content, so a row that was replaced by an equal one would
// fail.
TEST_F(BlocksViewTest, RowsAreKeptByBlockAcrossClockTicksAndMovesAndMadeOnlyForNewBlocks) {
  // B starts at 15:30, half an hour from now.
  const domain::Block a = saturday("A");
  const domain::Block b = testBlock({.id = UUID(), .name = "B", .websites = {"b.example"},
                                     .schedule = domain::domaintest::daily(domain::TimeOfDay(15, 30),
                                                                           domain::TimeOfDay(17, 0)),
                                     .mode = Mode::gentle});
  kit.use({a, b});
  make(1279);
  const std::vector<BlockTableRow*> before = view->rows();
  // Counts every row widget made since the view was created, so a rebuild shows up even if the
  // number of rows stays the same.
  ASSERT_EQ(view->rowsMade(), 2);

  // 60 seconds take the clock to 15:01, still before B starts, so nothing may change.
  kit.seeded.exec.advance(60);  // the heartbeat's pass: a clock tick
  QApplication::processEvents();
  EXPECT_EQ(view->rows(), before);
  EXPECT_EQ(view->rowsMade(), 2);

  // 30 more minutes make it 15:31, one minute past B's start.
  kit.seeded.exec.advance(30 * 60);  // B starts and moves to the top
  QApplication::processEvents();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"B", "A"}));
  // The same two widgets with their places swapped: a move reorders rows and makes none.
  EXPECT_EQ(view->rows(), (std::vector<BlockTableRow*>{before[1], before[0]}));
  EXPECT_EQ(view->rows().front()->content().status, "Running · until 17:00");

  const domain::Block c = saturday("C");
  kit.use({a, b, c});
  // Two rows from before and one for C. Rebuilding the whole table would have made 2 + 3 = 5.
  EXPECT_EQ(view->rowsMade(), 3);
  EXPECT_EQ(view->rows().size(), 3u);
}

// The recorder below the window shows which keys the table gave up, which is how the handled
// result of BlocksModel becomes visible in the view.
TEST_F(BlocksViewTest, TheTableAnswersItsKeysAndLeavesTheRestToItsParent) {
  kit.use({saturday("A"), saturday("B"), saturday("C")});
  make(1279);
  key(Qt::Key_Down);
  EXPECT_EQ(selectedRows(), (std::vector<bool>{true, false, false}));
  // The first row is already selected, so both presses change nothing, yet the table uses them up:
  // the recorder later holds Escape alone.
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(selectedRows(), (std::vector<bool>{true, false, false}));
  key(Qt::Key_Escape);
  EXPECT_EQ(parent->keys, std::vector<int>{Qt::Key_Escape});
  EXPECT_EQ(view->table()->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(view->table()->objectName(), QStringLiteral("blocks.table"));
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view->table());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Blocks"));
  EXPECT_EQ(table->childCount(), 3) << "the rows stay elements of their own";

  kit.router.selectedBlock.set(std::nullopt);
  // Narrow and with nothing selected, there is no Block in effect, so Return is passed on after
  // the earlier Escape.
  key(Qt::Key_Return);
  EXPECT_EQ(parent->keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_Return})) << "nothing to open: not handled";
}

TEST_F(BlocksViewTest, ARowSelectsOnAClickOpensOnADoubleClickOrItsEditActionAndSwitchesThroughTheModel) {
  const domain::Block a = saturday("A"), b = saturday("B");
  kit.use({a, b});
  make(1279);
  BlockTableRow* second = view->rows()[1];
  QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(*kit.router.selectedBlock, b.id);
  // A single click selects without opening the editor.
  EXPECT_EQ(kit.router.sheet->has_value(), false);
  QTest::mouseDClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(*kit.router.sheet, Sheet::editBlock(b.id));

  // For assistive technologies: a selected button read as its sentence, with two actions.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(second);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::Button);
  EXPECT_TRUE(element->state().selected);
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("B, Gentle, Sat · 09:00 – 10:00"));
  QAccessibleActionInterface* actions = element->actionInterface();
  ASSERT_NE(actions, nullptr);
  kit.router.sheet.set(std::nullopt);
  actions->doAction(QStringLiteral("Edit…"));
  EXPECT_EQ(*kit.router.sheet, Sheet::editBlock(b.id));
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(view->rows()[0]);
  // The press action does the same as a click: it moves the selection from B to A.
  first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(*kit.router.selectedBlock, a.id);

  // The switch turns the model's Block off; the row follows.
  auto* toggle = ts::descendant<design::VossaSwitch>(*second);
  ASSERT_NE(toggle, nullptr);
  // Sets the value the switch is bound to, without a mouse. The change goes to the model first,
  // and the row then takes its state and its sentence from there.
  toggle->value().isOn.set(false);
  EXPECT_FALSE(kit.model.block(b.id)->isEnabled);
  EXPECT_FALSE(view->rows()[1]->content().isOn);
  EXPECT_EQ(view->rows()[1]->content().sentence, "B, Gentle, Sat · 09:00 – 10:00, off");
}

// Events are sent directly to the second row, with the same text payload a real drag carries.
// Entering marks the row as target; dropping adds the List and ends the drag.
TEST_F(BlocksViewTest, AListDroppedOnARowIsAddedAndTheRowShowsTheDragWhileOverIt) {
  const domain::AppList chat = testList({.id = UUID(), .name = "Chat", .websites = {"chat.example"}});
  const domain::Block a = saturday("A"), b = saturday("B");
  kit.use({a, b}, {chat});
  make(1279);
  kit.state.draggedList.set(chat.id);
  BlockTableRow* row = view->rows()[1];
  QMimeData data;
  data.setText(QString::fromStdString(listDragPayload(chat.id)));
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(*kit.state.blockDropTarget, b.id);
  EXPECT_TRUE(row->content().state.isDropTarget);
  // Here the row's displayed value is read, where the List's name has replaced the general
  // wording.
  EXPECT_EQ(row->value().dropLine, QStringLiteral("Drop to add Chat"));

  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(kit.model.block(b.id)->listIDs, std::vector<UUID>{chat.id});
  EXPECT_EQ(*kit.state.draggedList, std::nullopt);
  // The drop itself has to clear the target, since no leave event is sent after it.
  EXPECT_EQ(*kit.state.blockDropTarget, std::nullopt);
  EXPECT_TRUE(kit.model.block(a.id)->listIDs.empty());
}

// Setting deletingBlock is what opens the alert, and the answer clears it again, so a later
// request can open a new one.
TEST_F(BlocksViewTest, TheDeleteRequestAsksOnceAndCancelDeletesNothing) {
  const domain::Block a = saturday("A"), b = saturday("B");
  kit.use({a, b});
  make(1279);
  kit.router.selectedBlock.set(a.id);
  kit.state.deletingBlock.set(a.id);
  ASSERT_EQ(alerts.requests().size(), 1u);
  EXPECT_EQ(alerts.requests()[0].alert.message, "Delete A?");
  // The request now names B while the open alert still asks about A; the cancel that follows
  // clears it, so nothing is left pending.
  kit.state.deletingBlock.set(b.id);  // asked while the alert is open: no second alert
  EXPECT_EQ(alerts.requests().size(), 1u);
  alerts.answerNext(AlertAnswer::cancel);
  EXPECT_EQ(kit.model.blocks->size(), 2u);
  EXPECT_EQ(*kit.router.selectedBlock, a.id);
  EXPECT_EQ(*kit.state.deletingBlock, std::nullopt);

  kit.state.deletingBlock.set(a.id);
  // Two in total: the alert answered with cancel and this one. The ignored request for B added
  // none.
  ASSERT_EQ(alerts.requests().size(), 2u);
  alerts.answerNext(AlertAnswer::confirm);
  EXPECT_FALSE(kit.model.block(a.id));
  EXPECT_EQ(*kit.router.selectedBlock, std::nullopt);
  // Deleting A also removes its row, and B keeps its own.
  EXPECT_EQ(rowNames(), std::vector<std::string>{"B"});
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
