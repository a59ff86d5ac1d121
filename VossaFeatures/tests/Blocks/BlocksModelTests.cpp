// The Blocks section worked out without widgets: the selection in effect and the keys that move
// it, the row order, a row's status line, drop line and spoken sentence, list drops and the drop
// target, the start task's choice and the delete confirmation. Europe/Berlin, en_GB, 15:00 on a
// Monday.

#include <VossaFeatures/Blocks/BlocksModel.h>
#include <VossaFeatures/ListDrag.h>

#include <support/BlockKit.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <Foundation/UUID.h>

#include <gtest/gtest.h>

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

// The two widths on either side of the switch in layout: 1279 is still narrow and 1280 is already
// wide, so a test using both catches a bound that is off by one.
constexpr double narrow = 1279;
constexpr double wideWidth = 1280;

// A Block that runs today from 14:00 to 18:30 (it is 15:00).
domain::Block running(std::string name, Mode mode, bool ultraHard = false, bool enabled = true) {
  // At 15:00 the Block is one hour into its 14:00 to 18:30 range. Each call makes a new UUID, so
  // two Blocks made here stay distinct even with the same name.
  return testBlock({.id = UUID(), .name = std::move(name), .websites = {"a.example"},
                    .schedule = domain::domaintest::daily(domain::TimeOfDay(14, 0), domain::TimeOfDay(18, 30)),
                    .mode = mode, .ultraHard = ultraHard, .enabled = enabled});
}
// A Block that does not run on the kit's Monday.
domain::Block idle(std::string name, bool enabled = true) { return BlockKit::saturday(std::move(name), {}, enabled); }

// The kit is declared before the model under test because the latter is built from the kit's
// parts, and members are initialised in the order they are declared. Tests change the kit and read
// the result through blocks.
struct BlocksModelTest : ::testing::Test {
  BlockKit kit;
  BlocksModel blocks{kit.model, kit.router, kit.state};

  // Names in the order of rows(), which is the order shown; it differs from the stored order while
  // a Block is active.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const domain::Block& block : blocks.rows()) out.push_back(block.name);
    return out;
  }
  // Reads the stored selection, not the one in effect, so a wide window with nothing stored still
  // gives "none". A stored id that the model does not know gives "none" as well.
  std::string selected() {
    const auto id = *kit.router.selectedBlock;
    const auto block = id ? kit.model.block(*id) : std::nullopt;
    return block ? block->name : "none";
  }
};

// On a wide window with nothing stored, A counts as the current row, so Down stores B. On a narrow
// one there is no current row, so Down stores the first and Up the last.
TEST_F(BlocksModelTest, KeysMoveTheSelectionWithoutWrappingAndReturnOpensTheBlockInEffect) {
  const domain::Block a = idle("A"), b = idle("B"), c = idle("C");
  struct Case {
    const char* what;
    bool withBlocks;
    double width;
    // An index into the ids of A, B and C; nullopt clears the stored selection.
    std::optional<int> selectedIndex;  // of A, B, C
    // Zero calls openSelection; the other values are passed to moveSelection as the step.
    int key;                           // -1 Up, +1 Down, 0 Return
    // Whether the key was used up. At either end it is true although the selection stays put, so
    // the key does not travel on to the parent; false lets it pass.
    bool handled;
    const char* selectedAfter;
  };
  const Case cases[] = {
      {"narrow, nothing selected: Down takes the first", true, narrow, std::nullopt, +1, true, "A"},
      {"narrow, nothing selected: Up takes the last", true, narrow, std::nullopt, -1, true, "C"},
      {"Down at the last keeps it, handled", true, narrow, 2, +1, true, "C"},
      {"Up at the first keeps it, handled", true, narrow, 0, -1, true, "A"},
      {"Down moves one row", true, narrow, 0, +1, true, "B"},
      {"narrow, nothing selected: Return is not handled", true, narrow, std::nullopt, 0, false, "none"},
      {"wide, nothing selected: Down moves on from the first in effect", true, wideWidth, std::nullopt, +1, true, "B"},
      {"no Blocks: Down not handled", false, narrow, std::nullopt, +1, false, "none"},
      {"no Blocks: Up not handled", false, wideWidth, std::nullopt, -1, false, "none"},
      {"no Blocks: Return not handled", false, wideWidth, std::nullopt, 0, false, "none"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    kit.use(t.withBlocks ? std::vector<domain::Block>{a, b, c} : std::vector<domain::Block>{});
    const std::vector<UUID> ids{a.id, b.id, c.id};
    // The kit is shared by all rows of the table, so the selection and the sheet are set afresh
    // before each key.
    kit.router.selectedBlock.set(t.selectedIndex ? std::optional<UUID>(ids[*t.selectedIndex]) : std::nullopt);
    kit.router.sheet.set(std::nullopt);
    const bool wide = BlocksModel::isWide(t.width);
    const bool handled = t.key == 0 ? blocks.openSelection(wide) : blocks.moveSelection(t.key, wide);
    EXPECT_EQ(handled, t.handled);
    EXPECT_EQ(selected(), t.selectedAfter);
    // Both Return rows have no Block in effect, so no row here may open a sheet. The next test
    // covers a Return that does.
    EXPECT_FALSE(kit.router.sheet->has_value());
  }
}

// Keeps two things apart: the stored selection in the router, and the selection in effect, which
// falls back to the first Block on a wide window without being stored.
TEST_F(BlocksModelTest, OnAWideWindowTheFirstBlockIsInEffectAndReturnOpensIt) {
  const domain::Block a = idle("A"), b = idle("B");
  kit.use({a, b});
  EXPECT_FALSE(BlocksModel::isWide(narrow));
  EXPECT_TRUE(BlocksModel::isWide(wideWidth));
  EXPECT_EQ(BlocksModel::margin(narrow), 24);
  EXPECT_EQ(BlocksModel::margin(wideWidth), 32);

  EXPECT_EQ(blocks.effectiveSelection(false), std::nullopt);
  EXPECT_EQ(blocks.effectiveSelection(true), a.id);
  EXPECT_FALSE(kit.router.selectedBlock->has_value()) << "reading it selects nothing";
  // Nothing is stored at this point, so A is opened purely as the Block in effect.
  EXPECT_TRUE(blocks.openSelection(true));
  EXPECT_EQ(*kit.router.sheet, appcore::Router::Sheet::editBlock(a.id));

  // A selection naming a Block that is gone is ignored: the first stands in on a wide window.
  kit.router.selectedBlock.set(UUID());
  // The stored id matches no Block, so it counts as no selection: A stands in when wide, and
  // nothing does when narrow.
  EXPECT_EQ(blocks.effectiveSelection(true), a.id);
  EXPECT_EQ(blocks.effectiveSelection(false), std::nullopt);
  kit.router.selectedBlock.set(b.id);
  // A stored selection that exists is in effect on a narrow window too; just the fallback to the
  // first Block depends on the width.
  EXPECT_EQ(blocks.effectiveSelection(false), b.id);
}

// All three conditions are needed. Rows two and three each drop one of native controls and width,
// and the last row shows that an existing selection of B is not replaced by A.
TEST_F(BlocksModelTest, TheStartTaskStoresTheFirstBlockOnlyWithNativeControlsOnAWideWindowWithNothingSelected) {
  const domain::Block a = idle("A"), b = idle("B");
  kit.use({a, b});
  const struct {
    bool native;
    bool wide;
    std::optional<UUID> before;
    std::optional<UUID> after;
  } cases[] = {
      {true, true, std::nullopt, a.id},
      {false, true, std::nullopt, std::nullopt},
      {true, false, std::nullopt, std::nullopt},
      {true, true, b.id, b.id},
  };
  for (const auto& c : cases) {
    // Set for each row because the first one leaves A stored, which would hide whether the second
    // row stores anything.
    kit.router.selectedBlock.set(c.before);
    blocks.appeared(c.native, c.wide);
    EXPECT_EQ(*kit.router.selectedBlock, c.after) << c.native << c.wide;
  }
}

// Stored order is First, Second, Third. Third is running, so it is shown first, while the two idle
// ones keep their order behind it. The move concerns the display, which is why Third can return to
// its stored place later.
TEST_F(BlocksModelTest, AnActiveBlockMovesToTheTopAndTheOthersKeepTheirOrder) {
  const domain::Block first = idle("First"), second = idle("Second"), third = running("Third", Mode::gentle);
  kit.use({first, second, third});
  EXPECT_EQ(names(), (std::vector<std::string>{"Third", "First", "Second"}));
  // Off again (its occurrence no longer runs for an off gentle Block): back in its stored place.
  blocks.setEnabled(third.id, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_FALSE(kit.model.block(third.id)->isEnabled);
  // A switch of a Block the model no longer has does nothing.
  blocks.setEnabled(UUID(), true);
  // Still three: an unknown id neither adds a Block nor removes one.
  EXPECT_EQ(kit.model.blocks->size(), 3u);
}

// A row's status comes from whether and how the Block runs now; the mode text and the sentence
// come from its settings, so idle and off Blocks have these but no status.
TEST_F(BlocksModelTest, StatusLinesSayHowARunningBlockHolds) {
  const domain::Block firm = running("Firm", Mode::firm);
  const domain::Block ultra = running("Ultra", Mode::firm, true);
  const domain::Block gentle = running("Gentle", Mode::gentle);
  const domain::Block later = idle("Later");
  const domain::Block off = idle("Off", false);
  kit.use({firm, ultra, gentle, later, off});
  // The hold ends at 20:00, later than the scheduled 18:30. The status has to show the hold's end,
  // while the sentence still reads the schedule.
  kit.holdUntil(ultra.id, kit.at(20));

  const struct {
    domain::Block block;
    std::optional<std::string> status;
    // True for the running firm Blocks, with or without Ultra Hard. A running gentle Block keeps a
    // working switch.
    bool switchUnavailable;
    std::string mode;
    // Built from the name, the mode, "Ultra Hard mode" if set, the schedule, and "off" if
    // disabled. The Block called Gentle therefore reads "Gentle, Gentle, …".
    std::string sentence;
  } cases[] = {
      {firm, "Firm until 18:30", true, "Firm", "Firm, Firm, Every day · 14:00 – 18:30"},
      {ultra, "Ultra Hard until 20:00", true, "Firm · Ultra Hard", "Ultra, Firm, Ultra Hard mode, Every day · 14:00 – 18:30"},
      {gentle, "Running · until 18:30", false, "Gentle", "Gentle, Gentle, Every day · 14:00 – 18:30"},
      {later, std::nullopt, false, "Gentle", "Later, Gentle, Sat · 09:00 – 10:00"},
      {off, std::nullopt, false, "Gentle", "Off, Gentle, Sat · 09:00 – 10:00, off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block.name);
    const BlockRowContent row = blocks.row(c.block, false);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.switchUnavailable, c.switchUnavailable);
    EXPECT_EQ(row.mode, c.mode);
    EXPECT_EQ(row.sentence, c.sentence);
    // The switch shows whether the Block is enabled, not whether it runs: Later is on although it
    // has no status.
    EXPECT_EQ(row.isOn, c.block.isEnabled);
  }
}

// The text is judged by its form first. Well-formed payloads are accepted even when nothing
// changes as a result; a malformed one is refused and the Block's Lists stay as they were.
TEST_F(BlocksModelTest, DropsAddOnlyExactListPayloadsInOrderAndAlwaysEndTheDrag) {
  const domain::AppList chat = testList({.id = UUID(), .name = "Chat", .websites = {"chat.example"}});
  const domain::AppList news = testList({.id = UUID(), .name = "News", .websites = {"news.example"}});
  const domain::AppList games = testList({.id = UUID(), .name = "Games", .websites = {"games.example"}});
  // The Block starts with Chat, so the expected lists show both that new ones are appended and
  // that a repeated one is not added twice.
  const domain::Block target = BlockKit::saturday("Target", {chat.id});
  // Correct in form, but its fresh identifier matches no List in the model.
  const std::string gone = listDragPayload(UUID());
  const struct {
    const char* what;
    std::string text;
    // Tells whether the text was a valid payload, not whether the Block changed: dropping Chat or
    // the missing List returns true and leaves {chat}.
    bool accepted;
    std::vector<UUID> lists;
  } cases[] = {
      {"two payloads add both in order", listDragPayload(news.id) + "\n" + listDragPayload(games.id), true,
       {chat.id, news.id, games.id}},
      {"a list the Block has changes nothing", listDragPayload(chat.id), true, {chat.id}},
      {"a list that is gone changes nothing", gone, true, {chat.id}},
      {"the prefix alone is refused", "vossa-list:", false, {chat.id}},
      {"text that is no identifier is refused", "vossa-list:not-a-uuid", false, {chat.id}},
      {"an identifier with more after it is refused", listDragPayload(news.id) + " x", false, {chat.id}},
      {"an identifier without the prefix is refused", news.id.uuidString(), false, {chat.id}},
      {"plain text is refused", "hello", false, {chat.id}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stores the target anew for each row; otherwise the News and Games added by the first row
    // would still be there in the next.
    kit.use({target}, {chat, news, games});
    // Set before refused drops as well, so the last check of the loop shows that a refusal also
    // ends the drag.
    kit.state.draggedList.set(news.id);
    EXPECT_EQ(blocks.drop(c.text, target.id), c.accepted);
    EXPECT_EQ(kit.model.block(target.id)->listIDs, c.lists);
    EXPECT_EQ(*kit.state.draggedList, std::nullopt);
  }
}

TEST_F(BlocksModelTest, TheDropLineNamesTheDraggedListAndTheLastRowEnteredStaysTheTarget) {
  // The name contains markup to show that the line carries it unchanged: the model does no
  // escaping.
  const domain::AppList chat = testList({.id = UUID(), .name = "<i>Chat</i>", .websites = {"chat.example"}});
  const domain::Block a = idle("A"), b = idle("B");
  kit.use({a, b}, {chat});
  EXPECT_EQ(blocks.dropLine(), "Drop to add this List");
  kit.state.draggedList.set(chat.id);
  EXPECT_EQ(blocks.dropLine(), "Drop to add <i>Chat</i>");
  EXPECT_EQ(blocks.row(b, false).dropLine, "Drop to add <i>Chat</i>") << "every row names it";
  kit.state.draggedList.set(UUID());
  // A dragged id that matches no List gets the same general wording as no drag at all.
  EXPECT_EQ(blocks.dropLine(), "Drop to add this List");

  // Entering B before leaving A leaves B the target; leaving B clears it.
  blocks.dragOver(a.id, true);
  blocks.dragOver(b.id, true);
  // A leave clears the target only if it comes from the row that is the target. Without that
  // check, A's late leave would remove B's highlight while the drag is over B.
  blocks.dragOver(a.id, false);
  EXPECT_EQ(*kit.state.blockDropTarget, b.id);
  EXPECT_TRUE(blocks.row(b, false).state.isDropTarget);
  EXPECT_FALSE(blocks.row(a, false).state.isDropTarget);
  blocks.dragOver(b.id, false);
  EXPECT_EQ(*kit.state.blockDropTarget, std::nullopt);
}

// deletingBlock carries the request: setting it makes deleteAlert return a text, and answerDelete
// acts on it and clears it. The selection is cleared only when the Block it names was deleted.
TEST_F(BlocksModelTest, TheDeleteConfirmationNamesTheBlockAndOnlyDeleteDeletes) {
  const domain::Block a = idle("<b>A</b>"), b = idle("B");
  const domain::Block firm = running("Firm", Mode::firm);
  kit.use({a, b, firm});
  // No request is pending, so there is no alert to show.
  EXPECT_EQ(blocks.deleteAlert(), std::nullopt);

  // Cancel: nothing deleted, the selection kept, the request gone.
  kit.router.selectedBlock.set(a.id);
  kit.state.deletingBlock.set(a.id);
  EXPECT_EQ(blocks.deleteAlert(), (Alert{"Delete <b>A</b>?", "Its schedule and settings are removed. Your Lists stay as they are.",
                                          "Delete", "Cancel"}));
  blocks.answerDelete(AlertAnswer::cancel);
  EXPECT_EQ(kit.model.blocks->size(), 3u);
  EXPECT_EQ(*kit.router.selectedBlock, a.id);
  EXPECT_EQ(*kit.state.deletingBlock, std::nullopt);

  // Delete: gone, and the selection that named it cleared; another selection is kept.
  kit.state.deletingBlock.set(a.id);
  blocks.answerDelete(AlertAnswer::confirm);
  EXPECT_FALSE(kit.model.block(a.id));
  // A selection left on the deleted id would name a Block the model no longer has.
  EXPECT_EQ(*kit.router.selectedBlock, std::nullopt);
  kit.router.selectedBlock.set(b.id);
  kit.state.deletingBlock.set(firm.id);
  blocks.answerDelete(AlertAnswer::confirm);
  EXPECT_TRUE(kit.model.block(firm.id)) << "the model refuses to delete a guarded Block";
  // The selection names B, not the Block in the request, so the answer leaves it alone.
  EXPECT_EQ(*kit.router.selectedBlock, b.id);

  // A request naming no Block asks with an empty name and deletes nothing.
  kit.state.deletingBlock.set(UUID());
  // An alert exists as soon as a request is set, even if its id matches no Block, so the optional
  // can be dereferenced here.
  EXPECT_EQ(blocks.deleteAlert()->message, "Delete ?");
  blocks.answerDelete(AlertAnswer::confirm);
  // Three Blocks were stored and A was deleted; the refused firm one and the unknown id took
  // nothing away, which leaves B and Firm.
  EXPECT_EQ(kit.model.blocks->size(), 2u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
