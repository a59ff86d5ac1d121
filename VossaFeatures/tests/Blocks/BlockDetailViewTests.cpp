// The Block page: what it says of a Block worked out without widgets (status, time left, progress,
// guard line, mode, lists, actions), then the page itself: its links, its redraw as the clock
// moves, and the list rows as drag sources. Europe/Berlin, en_GB, 15:00 on a Monday.

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/ListDrag.h>
#include <VossaFeatures/MainWindowView.h>

#include <ComponentTesting.h>
#include <support/BlockKit.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Rows.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using appcore::Router;
using domain::Mode;
using featuretest::BlockKit;
using EndAction = BlockDetailContent::EndAction;
namespace ts = vossa::design::testing_support;

// The tests work in two layers: first the content computed from a model, without widgets, then a
// real page driven by clicks, clock steps and mouse events. Those that need a model make their own
// BlockKit and fill it with use() before content or a page reads from it, so no test depends on
// another. Later changes go through the kit's clock or AppModelTestAccess, and the tests then read
// the result back from the content, the page, the router or the shared state. This helper builds
// the lists they use, with each app's identifier doubling as its name.
domain::AppList list(std::string name, std::vector<std::string> apps, std::vector<std::string> websites) {
  std::vector<domain::AppRef> refs;
  for (const std::string& app : apps) refs.push_back(domain::AppRef{domain::AppID(app), app});
  return domain::domaintest::testList({.id = UUID(), .name = std::move(name), .apps = std::move(refs), .websites = std::move(websites)});
}

// Each case is the same Block at 15:00 with another strictness or a longer run. The rows differ in
// which end they name: the status and the time left follow the run, while the guard line of a
// merely firm Block follows its schedule.
TEST(BlockDetailContent, ARunningBlockSaysUntilWhenHowLongAndWhyItHolds) {
  const struct {
    const char* name;
    Mode mode;
    bool ultraHard;
    std::optional<int> heldUntil;  // an Ultra Hard run's end, hour
    const char* status;
    const char* left;
    // The share of the run still to come, not the share done. The Block began at 14:00, so at
    // 15:00 a run until 18:00 has 3 of 4 hours left, 0.75, and one held until 20:00 has 5 of 6.
    double progress;
    std::optional<std::string> guard;
  } cases[] = {
      {"firm", Mode::firm, false, std::nullopt, "Running now · until 18:00", "3 h left", 0.75,
       "Work is Firm until 18:00. You can make it stricter, not lighter."},
      {"ultra hard", Mode::firm, true, 20, "Running now · until 20:00", "5 h left", 5.0 / 6.0,
       "Work is in Ultra Hard mode until 20:00. It can’t change until then, except that its Lists can gain apps."},
      // Guarded but not read-only: the guard names the occurrence's end, the status the run's.
      {"firm under a run", Mode::firm, false, 20, "Running now · until 20:00", "5 h left", 5.0 / 6.0,
       "Work is Firm until 18:00. You can make it stricter, not lighter."},
      {"gentle", Mode::gentle, false, std::nullopt, "Running now · until 18:00", "3 h left", 0.75, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockKit kit;
    kit.use({BlockKit::work(c.mode, c.ultraHard)});
    // Only the run gets longer. The Block's schedule still ends at 18:00, which is why the third
    // case expects two different hours.
    if (c.heldUntil) kit.holdUntil(BlockKit::workID, kit.at(*c.heldUntil));
    // The Block asked about is built with the same arguments as the one in the model, so the two
    // agree in everything the content compares.
    const auto content = BlockDetailContent::make(BlockKit::work(c.mode, c.ultraHard), kit.model);
    ASSERT_TRUE(content.source);
    EXPECT_EQ(content.status, c.status);
    EXPECT_EQ(content.timeLeft, c.left);
    // 5/6 has no exact binary form, so the comparison allows for rounding in the last digits.
    EXPECT_DOUBLE_EQ(content.progress, c.progress);
    EXPECT_EQ(content.guardLine, c.guard);
  }
}

// Guards the division behind the progress line. The plan's own source is taken, shrunk to nothing
// and put back, since a schedule would not give such a run by itself.
TEST(BlockDetailContent, ARunOfNoLengthShowsAnEmptyProgressLine) {
  BlockKit kit;
  kit.use({BlockKit::work(Mode::gentle)});
  std::vector<domain::ActiveSource> sources = kit.model.plan->sources();
  // front() below has no defined result on an empty vector, so the test has to stop here if the
  // Block is not running.
  ASSERT_EQ(sources.size(), 1u);
  // The run starts and ends at the current time, so time left over length would be 0/0. That gives
  // NaN, which equals nothing, and the check for 0 would fail.
  sources.front().interval = DateInterval(kit.at(15), kit.at(15));
  AppModelTestAccess::setPlan(kit.model, domain::BlockPlan(sources, {}, {}, {}, std::nullopt, std::nullopt));
  EXPECT_EQ(BlockDetailContent::make(BlockKit::work(Mode::gentle), kit.model).progress, 0);
}

TEST(BlockDetailContent, ABlockThatDoesNotRunSaysWhenItStartsOrThatItIsOff) {
  BlockKit kit;
  domain::Block later = BlockKit::work(Mode::firm);
  later.schedule = domain::Schedule::range(domain::Weekdays::everyDay(), domain::TimeOfDay(19, 0), domain::TimeOfDay(21, 0));
  domain::Block noDays = later;
  // Still enabled, but with no day to run on it never starts, so it is expected to read the same
  // as a Block that is switched off.
  noDays.schedule.days.clear();
  domain::Block off = later;
  off.isEnabled = false;
  for (const auto& [block, status] : std::vector<std::pair<domain::Block, std::string>>{
           {later, "Starts " + kit.model.relativePhrase(kit.at(19))},
           {noDays, "Off. Turn it on to block on schedule."},
           {off, "Off. Turn it on to block on schedule."}}) {
    kit.use({block});
    const auto content = BlockDetailContent::make(block, kit.model);
    // Without a source there is nothing to count down, guard or end, so the optional parts must be
    // absent and not merely blank.
    EXPECT_FALSE(content.source);
    EXPECT_EQ(content.status, status);
    EXPECT_FALSE(content.timeLeft);
    EXPECT_FALSE(content.guardLine);
    EXPECT_EQ(content.endAction, EndAction::none);
  }
  // The expected status above is built with the model's own phrase, so a wrong phrase would pass
  // there unnoticed. This line pins the wording itself.
  EXPECT_EQ(kit.model.relativePhrase(kit.at(19)), "at 19:00");
}

// The end action depends on strictness and on the emergency exits left; whether duplicating is
// offered depends only on how many Blocks there are.
TEST(BlockDetailContent, TheActionsFollowTheStrictnessTheExitsLeftAndTheNumberOfBlocks) {
  const struct {
    const char* name;
    Mode mode;
    bool ultraHard;
    bool exitsUsed;
    // Counted without the Block under test: 6 others make seven Blocks, which leaves room for a
    // copy, while 7 make eight, and that is the limit.
    int otherBlocks;
    EndAction action;
    bool canDuplicate;
  } cases[] = {
      {"gentle running", Mode::gentle, false, false, 0, EndAction::none, true},
      {"firm running", Mode::firm, false, false, 0, EndAction::endEarly, true},
      {"ultra hard, exits left", Mode::firm, true, false, 0, EndAction::emergencyExit, true},
      {"ultra hard, no exit left", Mode::firm, true, true, 0, EndAction::none, true},
      {"seven Blocks", Mode::gentle, false, false, 6, EndAction::none, true},
      {"eight Blocks", Mode::gentle, false, false, 7, EndAction::none, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockKit kit;
    std::vector<domain::Block> blocks = BlockKit::others(c.otherBlocks);
    blocks.push_back(BlockKit::work(c.mode, c.ultraHard));
    kit.use(blocks);
    // The exits must be used up before the content is made, because the content is a result worked
    // out at that moment.
    if (c.exitsUsed) kit.useEveryExit();
    const auto content = BlockDetailContent::make(BlockKit::work(c.mode, c.ultraHard), kit.model);
    EXPECT_EQ(content.endAction, c.action);
    EXPECT_EQ(content.canDuplicate, c.canDuplicate);
  }
}

TEST(BlockDetailContent, TheModeCardNamesTheStrictnessInForceAndAPendingTurnOff) {
  BlockKit kit;
  domain::Block block = BlockKit::work(Mode::firm, true);
  kit.use({block});
  auto content = BlockDetailContent::make(block, kit.model);
  EXPECT_EQ(content.strictness, domain::Strictness::ultraHard);
  EXPECT_EQ(content.modeTitle, "Mode · Firm · Ultra Hard");
  EXPECT_FALSE(content.ultraHardOff);

  // A turn-off that has not taken effect keeps Ultra Hard mode and says from when it is off.
  block.ultraHardOff = domain::PendingTurnOff{kit.at(19), kit.model.now->trusted + 4 * 3600};
  // Only the local Block was changed; the model still holds the one without a turn-off. The
  // content must therefore take the turn-off from the Block it is given. 19:00 is four hours after
  // the kit's 15:00, hence 4 * 3600 on the trusted clock.
  content = BlockDetailContent::make(block, kit.model);
  EXPECT_EQ(content.modeTitle, "Mode · Firm · Ultra Hard");
  EXPECT_EQ(content.ultraHardOff, "Ultra Hard mode off from at 19:00");
  // Once it has, the Block is plainly firm, and the line stays while the turn-off is recorded.
  block.ultraHardOff = domain::PendingTurnOff{kit.at(14), kit.model.now->trusted - 3600};
  // Both times now lie one hour before the present, so the turn-off has taken effect by either
  // clock, although ultraHard is still true on the Block.
  content = BlockDetailContent::make(block, kit.model);
  EXPECT_EQ(content.modeTitle, "Mode · Firm");
  EXPECT_EQ(content.modeSummary, "A breath is for calm, never a way in. Ending early takes a 3-minute breath.");
  EXPECT_TRUE(content.ultraHardOff);
}

// The Block names four lists, but the model gets only three of them. The content must skip the
// unknown identifier and keep the Block's order for the rest.
TEST(BlockDetailContent, TheListsAreTheOnesThatExistWithWhatTheyHoldHere) {
  BlockKit kit;
  const domain::AppList chat = list("Chat", {"com.tinyspeck.slackmacgap", "com.hnc.Discord"}, {"chat.example"});
  const domain::AppList gone = list("Gone", {}, {"gone.example"});
  const domain::AppList missing = list("Missing", {"com.example.NotHere"}, {});
  const domain::AppList sites = list("Sites", {}, {"a.example", "b.example"});
  // "Gone" is in the Block's identifiers and left out of the model's lists, as after a deletion.
  kit.use({BlockKit::work(Mode::firm, false, true, {chat.id, gone.id, missing.id, sites.id})}, {chat, missing, sites});
  const auto content = BlockDetailContent::make(kit.model.blocks->front(), kit.model);
  ASSERT_EQ(content.lists.size(), 3u);
  EXPECT_EQ(content.lists[0].name, "Chat");
  EXPECT_EQ(content.lists[0].contents, "2 apps · 1 website");
  EXPECT_EQ(content.lists[0].installedApps.size(), 2u);
  EXPECT_EQ(content.lists[1].name, "Missing");
  // The list does hold one app, but that app is not installed here. Contents count only what this
  // computer has, so with no websites either the row reads as empty.
  EXPECT_EQ(content.lists[1].contents, "Nothing yet");
  EXPECT_TRUE(content.lists[1].installedApps.empty());
  EXPECT_EQ(content.lists[2].contents, "2 websites");
}

TEST(ListDragPayload, IsThePrefixAndTheUpperCaseIdentifierAndIsReadStrictly) {
  // Written in lower case on purpose: the payload has to come out in upper case whatever the
  // source looked like, and still parse back to the same identifier.
  const UUID id = *UUID::parse("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  EXPECT_EQ(listDragPayload(id), "vossa-list:3F2504E0-4F89-11D3-9A0C-0305E82C3301");
  EXPECT_EQ(parseListDragPayload(listDragPayload(id)), id);
  // Each text misses the exact form in one way: no prefix, no identifier, a space after the
  // prefix, a space at the end, an identifier one character short, a prefix in capitals, a space
  // in front, and two payloads in one text. A parser that trims, ignores case or stops at the
  // first match would accept some of them.
  for (const char* text : {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "vossa-list:", "vossa-list: 3F2504E0-4F89-11D3-9A0C-0305E82C3301",
                           "vossa-list:3F2504E0-4F89-11D3-9A0C-0305E82C3301 ", "vossa-list:3F2504E0-4F89-11D3-9A0C-0305E82C330",
                           "VOSSA-LIST:3F2504E0-4F89-11D3-9A0C-0305E82C3301", " vossa-list:3F2504E0-4F89-11D3-9A0C-0305E82C3301",
                           "vossa-list:3F2504E0-4F89-11D3-9A0C-0305E82C3301\nvossa-list:3F2504E0-4F89-11D3-9A0C-0305E82C3301"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseListDragPayload(text));
  }
}

// Only the tests that make widgets use this fixture; the content tests above are plain tests.
class BlockDetailViewTest : public ts::DesignTest {};

// The prefill has two sources: lists and mode come from the Block, duration and arrive from what
// the last focus session left in memory. The Block here is in Ultra Hard mode, which must not be
// carried over.
TEST_F(BlockDetailViewTest, StartAsFocusPrefillsTheBlocksListsAndModeWithoutUltraHardThenOpensTheSheet) {
  BlockKit kit;
  const domain::AppList chat = list("Chat", {}, {"chat.example"});
  const domain::Block block = BlockKit::work(Mode::firm, true, true, {chat.id});
  kit.use({block}, {chat});
  // The remembered values are a long duration and no arrive, so the checks below can tell memory
  // from the Block.
  AppModelTestAccess::assign(kit.model.focusMemory, domain::FocusMemory({}, domain::FocusSession::Duration::long_, false));
  auto host = ts::host();
  // The host is declared before the page and so is destroyed after it. In the other order the host
  // would delete a child that lives on the stack.
  BlockDetailView page(kit.model, kit.router, block, kit.state, host.get());
  page.focusLink()->click();
  ASSERT_TRUE(*kit.state.focusPrefill);
  // The first star reads the observable state, the second opens the optional inside it, which the
  // assertion above has shown to be filled.
  const domain::FocusSetup& prefill = **kit.state.focusPrefill;
  EXPECT_EQ(prefill.listIDs, std::vector<UUID>{chat.id});
  EXPECT_EQ(prefill.mode, Mode::firm);
  EXPECT_FALSE(prefill.ultraHard);
  EXPECT_EQ(prefill.duration, domain::FocusSession::Duration::long_);
  EXPECT_FALSE(prefill.arrive);
  EXPECT_EQ(*kit.router.sheet, Router::Sheet::focus());
}

TEST_F(BlockDetailViewTest, TheLinksOpenTheirSheetsAndDuplicateSelectsTheCopy) {
  BlockKit kit;
  const domain::Block block = BlockKit::work(Mode::firm);
  kit.use({block});
  auto host = ts::host();
  BlockDetailView page(kit.model, kit.router, block, kit.state, host.get());
  // isHidden() reports the widget's own flag, while isVisible() would also be false if some parent
  // was not shown.
  EXPECT_FALSE(page.endEarlyLink()->isHidden());
  EXPECT_TRUE(page.emergencyLink()->isHidden());
  page.endEarlyLink()->click();
  EXPECT_EQ(*kit.router.sheet, Router::Sheet::endEarly(block.id, std::nullopt));
  page.editButton()->click();
  EXPECT_EQ(*kit.router.sheet, Router::Sheet::editBlock(block.id));

  page.duplicateLink()->click();
  // An assertion, because back() is read next: with one Block left it would be the original and
  // the checks after it would mislead.
  ASSERT_EQ(kit.model.blocks->size(), 2u);
  const UUID copy = kit.model.blocks->back().id;
  EXPECT_NE(copy, block.id);
  EXPECT_EQ(*kit.router.selectedBlock, copy);
}

// One page object lives through the whole test, so each change has to reach it through the model
// it watches.
TEST_F(BlockDetailViewTest, ThePageFollowsTheClockAndTheListsWithoutBeingRebuilt) {
  BlockKit kit;
  const domain::AppList first = list("First", {}, {"a.example"});
  const domain::AppList second = list("Second", {}, {"b.example"});
  const domain::Block block = BlockKit::work(Mode::firm, false, true, {first.id, second.id});
  kit.use({block}, {first, second});
  auto host = ts::host();
  BlockDetailView page(kit.model, kit.router, block, kit.state, host.get());
  ts::lay(page, 640);
  EXPECT_EQ(page.content().timeLeft, "3 h left");
  EXPECT_EQ(page.listRows().size(), 2u);
  EXPECT_FALSE(page.guardLine()->isHidden());

  kit.seeded.exec.advance(3600);
  // It is now 16:00: two of the four hours from 14:00 to 18:00 remain, which gives the 0.5 below.
  EXPECT_EQ(page.content().timeLeft, "2 h left");
  EXPECT_DOUBLE_EQ(page.progressLine()->value().progress, 0.5);

  // A list deleted: its row goes, and with it the only divider.
  AppModelTestAccess::setLists(kit.model, {second});
  // The Block still names both lists; the row goes because the model no longer knows the first
  // one.
  ASSERT_EQ(page.listRows().size(), 1u);
  // This searches the widget tree and not the page's own record of rows, so an old row left behind
  // under the page would be found.
  EXPECT_EQ(ts::descendants<design::AppIconStack>(page).size(), 1u);

  // The occurrence ends: the idle card, no guard line, no end action.
  kit.seeded.exec.advance(2 * 3600 + 60);
  // One hour and then two hours and a minute have passed since 15:00, so the clock reads 18:01,
  // just beyond the end of the occurrence.
  EXPECT_FALSE(page.content().source);
  EXPECT_TRUE(page.guardLine()->isHidden());
  EXPECT_TRUE(page.endEarlyLink()->isHidden());
}

// Presses the row and moves the pointer past the drag distance, as the window system delivers it.
void dragRow(QWidget& row) {
  const QPointF from(row.width() / 2.0, row.height() / 2.0);
  // A shorter move counts as a click that shook a little, so the pointer goes a few pixels beyond
  // the platform's drag distance.
  const QPointF to = from + QPointF(QApplication::startDragDistance() + 4, 0);
  QMouseEvent press(QEvent::MouseButtonPress, from, row.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once and takes no ownership, which is why the events can live on the
  // stack.
  QApplication::sendEvent(&row, &press);
  // A move is not caused by a button, so the first argument is none and the held left button
  // appears only in the second. A row that checks the held buttons would ignore the move
  // otherwise.
  QMouseEvent move(QEvent::MouseMove, to, row.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&row, &move);
  // The release ends the gesture, so a second call on the same row starts from a fresh press.
  QMouseEvent release(QEvent::MouseButtonRelease, to, row.mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&row, &release);
}

TEST_F(BlockDetailViewTest, AListRowDragsItsPayloadOnlyWithNativeControlsAfterMarkingTheList) {
  BlockKit kit;
  const domain::AppList chat = list("Chat", {}, {"chat.example"});
  const domain::Block block = BlockKit::work(Mode::gentle, false, true, {chat.id});
  kit.use({block}, {chat});
  auto host = ts::host();
  BlockDetailView page(kit.model, kit.router, block, kit.state, host.get());
  ts::lay(page, 640);
  struct Offer {
    // The state's value at the moment of the offer. Read after the drag it could not show that the
    // list was marked before the offer was made.
    std::optional<UUID> draggedThen;
    QString text;
  };
  std::vector<Offer> offers;
  // The offer hands over the data itself, so its text is copied out here before the data is
  // destroyed with the parameter.
  page.setDragOffer([&](QWidget*, std::unique_ptr<QMimeData> data) {
    offers.push_back({*kit.state.draggedList, data->text()});
  });
  ASSERT_EQ(page.listRows().size(), 1u);

  // The drawn case comes first, while no list has been marked yet, so the check for an empty
  // draggedList means that this drag left no mark.
  design::setVossaRendersNativeControls(host.get(), false);
  dragRow(*page.listRows().front());
  EXPECT_TRUE(offers.empty());
  EXPECT_FALSE(*kit.state.draggedList);

  design::setVossaRendersNativeControls(host.get(), true);
  dragRow(*page.listRows().front());
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].draggedThen, chat.id);
  // Compared with the function's own output; the exact form of the text is pinned by the payload
  // test above.
  EXPECT_EQ(offers[0].text.toStdString(), listDragPayload(chat.id));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
