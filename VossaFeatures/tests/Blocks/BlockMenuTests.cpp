// The Block row's context menu: its items for what the Block does now, their actions, and the
// QMenu they are built into (the Delete item's second line as two labels).

#include <VossaFeatures/Blocks/BlockMenu.h>

#include <ComponentTesting.h>
#include <support/BlockKit.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/Block.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>

#include <QAction>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::Router;
using domain::Mode;
using featuretest::BlockKit;
using Kind = BlockMenu::Item::Kind;
namespace ts = vossa::design::testing_support;

// Items are checked by position, so adding or reordering one fails here. Only the fourth changes
// with the case: "End Early…" or "Emergency Exit…" while a firm Block runs, "Turn Off" for a
// gentle one that is on, "Turn On" for one that is off.
TEST(BlockMenu, OffersWhatSuitsWhatTheBlockDoesNow) {
  const struct {
    const char* name;
    Mode mode;
    bool ultraHard;
    bool enabled;
    // With the exits used up, the Emergency Exit item stays in the menu but is disabled, so the
    // menu keeps its five items.
    bool exitsUsed;
    // Blocks stored besides the one under test: 0 leaves one in the model, and 7 makes 7 + 1 = 8,
    // the row in which Duplicate is disabled.
    int otherBlocks;
    std::string fourth;  // the item between Duplicate and Delete
    bool fourthEnabled;
    bool duplicateEnabled;
    bool deleteEnabled;
    // Has a value in just the rows where Delete is disabled, and gives the reason; nullopt means
    // Delete has no second line.
    std::optional<std::string> deleteLine;
  } cases[] = {
      {"running firm", Mode::firm, false, true, false, 0, "End Early…", true, true, false, "Work is Firm until 18:00."},
      {"running ultra hard, no exit left", Mode::firm, true, true, true, 0, "Emergency Exit…", false, true, false,
       "Work is Firm until 18:00."},
      {"running ultra hard", Mode::firm, true, true, false, 0, "Emergency Exit…", true, true, false, "Work is Firm until 18:00."},
      {"running gentle", Mode::gentle, false, true, false, 0, "Turn Off", true, true, true, std::nullopt},
      {"off", Mode::firm, false, false, false, 0, "Turn On", true, true, true, std::nullopt},
      {"eight Blocks", Mode::gentle, false, true, false, 7, "Turn Off", true, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new kit for each row, so exits used up in one row do not carry over to the next.
    BlockKit kit;
    std::vector<domain::Block> blocks = BlockKit::others(c.otherBlocks);
    blocks.push_back(BlockKit::work(c.mode, c.ultraHard, c.enabled));
    kit.use(blocks);
    if (c.exitsUsed) kit.useEveryExit();
    const auto items = BlockMenu(kit.model, kit.router, kit.state, BlockKit::work(c.mode, c.ultraHard, c.enabled)).items();
    // An ASSERT, because the checks below index up to items[4]. A wrong count ends the whole test,
    // so the rows after it do not run.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].title, "Start Now as Focus");
    EXPECT_EQ(items[1].title, "Edit…");
    EXPECT_EQ(items[2].title, "Duplicate");
    EXPECT_EQ(items[2].enabled, c.duplicateEnabled);
    EXPECT_EQ(items[3].title, c.fourth);
    EXPECT_EQ(items[3].enabled, c.fourthEnabled);
    EXPECT_EQ(items[4].title, "Delete…");
    EXPECT_EQ(items[4].enabled, c.deleteEnabled);
    EXPECT_EQ(items[4].secondLine, c.deleteLine);
  }
}

TEST(BlockMenu, DeleteAsksForConfirmationAndDuplicateSelectsTheCopy) {
  BlockKit kit;
  const domain::Block block = BlockKit::work(Mode::gentle);
  kit.use({block});
  const BlockMenu menu(kit.model, kit.router, kit.state, block);
  // Delete removes nothing itself: it writes the Block's id to deletingBlock, and the size of 1
  // below shows the Block is still stored until the request is confirmed.
  menu.run(Kind::delete_);
  EXPECT_EQ(*kit.state.deletingBlock, block.id);
  EXPECT_EQ(kit.model.blocks->size(), 1u);

  menu.run(Kind::duplicate);
  ASSERT_EQ(kit.model.blocks->size(), 2u);
  // The copy is read as back(), so this also requires that a duplicate is appended after the
  // stored Blocks.
  EXPECT_EQ(*kit.router.selectedBlock, kit.model.blocks->back().id);
  EXPECT_NE(kit.model.blocks->back().id, block.id);

  // The selection now names the copy, yet Edit opens the original: the menu acts on the Block it
  // was built with, not on the selection.
  menu.run(Kind::edit);
  EXPECT_EQ(*kit.router.sheet, Router::Sheet::editBlock(block.id));
}

TEST(BlockMenu, TurnOnAndOffFlipTheBuiltWithValueOnTheModelsCurrentCopy) {
  BlockKit kit;
  domain::Block built = BlockKit::work(Mode::gentle);
  // Sunday alone keeps the Block from running on the kit's Monday.
  built.schedule.days = {domain::Weekday::sunday};
  kit.use({built});
  // The model's copy changed after the menu was built: its name is kept, the switch flipped.
  domain::Block renamed = built;
  renamed.name = "Renamed";
  // If this save failed, the model would still hold the old name and the check for "Renamed" below
  // would fail for the wrong reason.
  ASSERT_TRUE(kit.model.save(renamed).has_value());
  const BlockMenu menu(kit.model, kit.router, kit.state, built);
  // The menu holds a Block that is on, so it writes off into the model's copy, found by id.
  // Writing the menu's own copy back whole would undo the rename.
  menu.run(Kind::turnOff);
  ASSERT_TRUE(kit.model.block(built.id));
  EXPECT_EQ(kit.model.block(built.id)->name, "Renamed");
  EXPECT_FALSE(kit.model.block(built.id)->isEnabled);
  // Run twice, it stays off: the value flipped is the one the menu was built with.
  menu.run(Kind::turnOff);
  // Flipping the model's own value instead would give off after the first run and on again after
  // the second.
  EXPECT_FALSE(kit.model.block(built.id)->isEnabled);

  // A Block the model no longer has: nothing happens.
  kit.use({});
  // The menu can outlive its Block. It must not put its own copy back into the model, so the list
  // stays empty.
  menu.run(Kind::turnOn);
  EXPECT_TRUE(kit.model.blocks->empty());
}

// A suite of its own because GoogleTest does not let TEST and TEST_F share a suite name, and
// building a QMenu needs the design fixture.
class BlockMenuQMenuTest : public ts::DesignTest {};

TEST_F(BlockMenuQMenuTest, BuildsTheItemsWithASeparatorAndTheDeleteLineAsTwoDisabledLabels) {
  BlockKit kit;
  const domain::Block block = BlockKit::work(Mode::firm);
  kit.use({block});
  QMenu menu;
  BlockMenu(kit.model, kit.router, kit.state, block).build(menu);
  const QList<QAction*> actions = menu.actions();
  // Five items and one separator: indexes 0 to 3 are the first four items, 4 is the separator and
  // 5 is Delete.
  ASSERT_EQ(actions.size(), 6);
  EXPECT_EQ(actions[3]->text(), QStringLiteral("End Early…"));
  EXPECT_TRUE(actions[4]->isSeparator());
  // A plain QAction has a single text, so Delete is a widget action whose default widget carries
  // the title and the reason as two labels.
  auto* remove = qobject_cast<QWidgetAction*>(actions[5]);
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(remove->isEnabled());
  QWidget* line = remove->defaultWidget();
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->isEnabled());
  // The labels are told apart by their order among the children, so the title has to be created
  // before the reason.
  const QList<QLabel*> labels = line->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("Delete…"));
  EXPECT_EQ(labels[1]->text(), QStringLiteral("Work is Firm until 18:00."));
  // Triggering the disabled action must leave deletingBlock empty, so no confirmation is asked for
  // a Block that is holding.
  remove->trigger();
  EXPECT_FALSE(*kit.state.deletingBlock);

  actions[3]->trigger();
  EXPECT_EQ(*kit.router.sheet, Router::Sheet::endEarly(block.id, std::nullopt));
  // Built again, the menu is replaced, not added to.
  BlockMenu(kit.model, kit.router, kit.state, block).build(menu);
  // Adding to the earlier content would give 12 actions.
  EXPECT_EQ(menu.actions().size(), 6);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
