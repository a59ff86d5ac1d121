// The Block editor's state on the seeded sample data: Deep Work (Monday to Friday 09:00 to 12:00,
// over the social and chat lists), Wind Down and Weekend Off, on Monday 12 October 2026, in UTC
// and in Berlin.
#include <VossaFeatures/Blocks/BlockEditorDraft.h>

#include "../support/SeededModel.h"

#include <VossaAppCore/MacSettings.h>

#include <gtest/gtest.h>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::EditRefusal;
using appcore::Seed;
using domain::Mode;
using domain::Schedule;
using domain::TimeOfDay;
using domain::Weakening;
using featuretest::Notifications;
using featuretest::SeededModel;

// Each test runs in the time zone it is given.
class BlockEditorDraftTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BlockEditorDraftTest, TheFormsWritersShapeTheWindowNameAndMode) {
  SeededModel s(Seed::ultraHard, GetParam(), 13, 0);  // Deep Work has ended for the day
  const domain::Block deepWork = s.block("Deep Work");
  ASSERT_TRUE(s.model->turnUltraHardOff(deepWork.id)->asScheduled());
  BlockEditorDraft draft(*s.model, deepWork.id, std::nullopt);
  Notifications<domain::Block> notified(draft.block);

  draft.setIsAllDay(false);
  EXPECT_EQ(draft.block->schedule.window, Schedule::Window::range(TimeOfDay(9, 0), TimeOfDay(17, 0)));
  draft.setIsAllDay(true);
  EXPECT_TRUE(draft.isAllDay());
  EXPECT_EQ(draft.start(), TimeOfDay(0, 0));
  draft.setEnd(TimeOfDay(18, 45));
  EXPECT_EQ(draft.block->schedule.window, Schedule::Window::range(TimeOfDay(0, 0), TimeOfDay(18, 45)));
  draft.setIsAllDay(false);
  EXPECT_EQ(draft.block->schedule.window, Schedule::Window::range(TimeOfDay(9, 0), TimeOfDay(17, 0)))
      << "whatever the window was";
  draft.setIsAllDay(true);
  draft.setStart(TimeOfDay(7, 30));
  EXPECT_EQ(draft.block->schedule.window, Schedule::Window::range(TimeOfDay(7, 30), TimeOfDay(0, 0)));
  EXPECT_EQ(draft.block->schedule.days, deepWork.schedule.days);

  // Names are cut by user-perceived character: each family emoji is one of 30.
  std::string thirty;
  for (int i = 0; i < 15; ++i) thirty += "a\U0001F468\u200D\U0001F469\u200D\U0001F467";
  draft.setName(thirty);
  std::string twentyFour;
  for (int i = 0; i < 12; ++i) twentyFour += "a\U0001F468\u200D\U0001F469\u200D\U0001F467";
  EXPECT_EQ(draft.name(), twentyFour);

  // The derived writers notify every time, equal or not; assigning an equal Block does not.
  notified.count = 0;
  draft.setName(twentyFour);
  draft.setIsAllDay(false);
  draft.setIsAllDay(false);
  EXPECT_EQ(notified.count, 3);
  draft.block.set(*draft.block);
  EXPECT_EQ(notified.count, 3);

  // Gentle drops Ultra Hard with its pending turn-off and the choice; firm does not tick it again.
  draft.wantsUltraHard.set(true);
  ASSERT_TRUE(draft.block->ultraHard && draft.block->ultraHardOff);
  draft.setMode(Mode::gentle);
  EXPECT_FALSE(draft.block->ultraHard);
  EXPECT_FALSE(draft.block->ultraHardOff);
  EXPECT_FALSE(*draft.wantsUltraHard);
  EXPECT_FALSE(draft.finalBlock().ultraHard);
  EXPECT_FALSE(draft.finalBlock().ultraHardOff);
  draft.setMode(Mode::firm);
  EXPECT_EQ(draft.mode(), Mode::firm);
  EXPECT_FALSE(*draft.wantsUltraHard);
}

TEST_P(BlockEditorDraftTest, UntickingUltraHardKeepsItAndSchedulesOneTurnOffADayLater) {
  SeededModel s(Seed::ultraHard, GetParam(), 13, 0);
  const domain::Block deepWork = s.block("Deep Work");
  {
    BlockEditorDraft draft(*s.model, deepWork.id, std::nullopt);
    ASSERT_TRUE(*draft.wantsUltraHard);
    EXPECT_FALSE(draft.turnsUltraHardOffLater());
    EXPECT_EQ(draft.pendingTurnOffPhrase(), std::nullopt);
    draft.wantsUltraHard.set(false);
    EXPECT_TRUE(draft.turnsUltraHardOffLater());
    EXPECT_TRUE(draft.finalBlock().ultraHard);
    EXPECT_FALSE(draft.finalBlock().ultraHardOff);

    const domain::Moment now = *s.model->now;
    ASSERT_TRUE(draft.save());
    const domain::PendingTurnOff dayLater{now.wall + 86'400, now.trusted + 86'400};
    const domain::Block stored = *s.model->block(deepWork.id);
    EXPECT_TRUE(stored.ultraHard);
    EXPECT_EQ(stored.ultraHardOff, dayLater);
    EXPECT_FALSE(*draft.turnOffRefused);
    EXPECT_EQ(*draft.refusal, std::nullopt);
  }

  // Opened again with its turn-off pending: unticked, and a save keeps that turn-off.
  const domain::PendingTurnOff pending = *s.model->block(deepWork.id)->ultraHardOff;
  BlockEditorDraft draft(*s.model, deepWork.id, std::nullopt);
  EXPECT_FALSE(*draft.wantsUltraHard);
  EXPECT_TRUE(draft.turnsUltraHardOffLater());
  EXPECT_EQ(draft.pendingTurnOffPhrase(), "tomorrow at 13:00");
  EXPECT_EQ(draft.finalBlock().ultraHardOff, pending);
  s.exec.advance(60);  // a second turn-off asked for now would fall a minute later
  draft.setName("Deeper Work");
  ASSERT_TRUE(draft.save());
  EXPECT_EQ(s.model->block(deepWork.id)->ultraHardOff, pending);
  EXPECT_EQ(s.model->block(deepWork.id)->name, "Deeper Work");

  draft.wantsUltraHard.set(true);
  EXPECT_TRUE(draft.finalBlock().ultraHard);
  EXPECT_EQ(draft.finalBlock().ultraHardOff, std::nullopt) << "ticking again cancels the turn-off";
}

TEST_P(BlockEditorDraftTest, ATurnOffRefusedWhileTheBlockRunsKeepsTheSheetOpen) {
  // Deep Work runs in Ultra Hard mode; an emergency exit ends today's occurrence, so the Block may
  // be edited, but its turn-off is still refused while its window lasts.
  SeededModel s(Seed::ultraHard, GetParam(), 10, 48);
  const domain::Block deepWork = s.block("Deep Work");
  std::optional<domain::ActiveSource> running = s.model->runningSource(deepWork.id, std::nullopt);
  ASSERT_TRUE(running);
  ASSERT_TRUE(s.model->useEmergencyExit(*running));

  BlockEditorDraft draft(*s.model, deepWork.id, std::nullopt);
  draft.refusal.set(EditRefusal::listInUse());
  draft.setName("Deep Work, later");
  draft.wantsUltraHard.set(false);
  EXPECT_FALSE(draft.save());
  EXPECT_TRUE(*draft.turnOffRefused);
  EXPECT_EQ(*draft.refusal, std::nullopt) << "the Block itself was stored";
  const domain::Block stored = *s.model->block(deepWork.id);
  EXPECT_EQ(stored.name, "Deep Work, later");
  EXPECT_TRUE(stored.ultraHard);
  EXPECT_FALSE(stored.ultraHardOff);

  draft.wantsUltraHard.set(true);
  EXPECT_TRUE(draft.save());
  EXPECT_FALSE(*draft.turnOffRefused);
}

TEST_P(BlockEditorDraftTest, ProblemsAndWeakeningsRefuseWithoutTouchingTheModelsRefusal) {
  SeededModel s(Seed::firm, GetParam(), 13, 0);
  const domain::Block deepWork = s.block("Deep Work");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.model->duplicate(deepWork.id));
  ASSERT_EQ(s.model->blocks->size(), 8u);

  BlockEditorDraft fresh(*s.model, std::nullopt, domain::BlockTemplate::deepWork);
  fresh.refusal.set(EditRefusal::readOnly());
  EXPECT_FALSE(fresh.save()) << "a ninth Block";
  EXPECT_TRUE(*fresh.showsProblems);
  EXPECT_EQ(*fresh.refusal, EditRefusal::readOnly());
  EXPECT_EQ(s.model->blocks->size(), 8u);

  const UUID eighth = s.model->blocks->back().id;
  BlockEditorDraft edit(*s.model, eighth, std::nullopt);
  EXPECT_FALSE(*edit.showsProblems);
  edit.setName("   ");
  EXPECT_FALSE(edit.save()) << "a name of spaces only";
  edit.setName("  Evening  ");
  ASSERT_TRUE(edit.save());
  EXPECT_EQ(s.model->block(eighth)->name, "Evening");
}

TEST_P(BlockEditorDraftTest, ARunningFirmBlockMayOnlyGetStricter) {
  SeededModel s(Seed::firm, GetParam(), 10, 48);
  const domain::Block deepWork = s.block("Deep Work");
  BlockEditorDraft draft(*s.model, deepWork.id, std::nullopt);
  EXPECT_EQ(draft.activeUntil(), "12:00");

  // Dropping a list is caught by the draft itself.
  draft.block.modify([](domain::Block& b) { b.listIDs.pop_back(); });
  EXPECT_EQ(draft.weakenings(), std::vector<Weakening>{Weakening::removesList(deepWork.listIDs.back())});
  EXPECT_FALSE(draft.save());
  EXPECT_EQ(*draft.refusal, std::nullopt);
  draft.addList(deepWork.listIDs.back());
  EXPECT_EQ(draft.block->listIDs, deepWork.listIDs);

  // 22:00 to 13:00 covers 09:00 to 12:00 by the clock, so only the model sees that it would end
  // today's occurrence now; its refusal is kept until a save goes through.
  draft.setStart(TimeOfDay(22, 0));
  draft.setEnd(TimeOfDay(13, 0));
  EXPECT_TRUE(draft.weakenings().empty());
  EXPECT_FALSE(draft.save());
  EXPECT_EQ(*draft.refusal, EditRefusal::weakens({Weakening::shortensSchedule()}));
  draft.setMode(Mode::gentle);
  EXPECT_FALSE(draft.save());
  EXPECT_EQ(*draft.refusal, EditRefusal::weakens({Weakening::shortensSchedule()})) << "the draft's own refusal";

  draft.setMode(Mode::firm);
  draft.setStart(TimeOfDay(9, 0));
  ASSERT_TRUE(draft.save());
  EXPECT_EQ(*draft.refusal, std::nullopt);
  EXPECT_EQ(s.model->block(deepWork.id)->schedule.window, Schedule::Window::range(TimeOfDay(9, 0), TimeOfDay(13, 0)));
  EXPECT_EQ(draft.activeUntil(), "13:00") << "the stored Block's occurrence, as the plan runs it now";
}

TEST_P(BlockEditorDraftTest, ANewBlockStartsFromItsTemplateInTheModeForNewBlocks) {
  SeededModel s(Seed::empty, GetParam(), 13, 0);
  s.model->update([](appcore::MacSettings& settings) { settings.newBlockMode = Mode::gentle; });
  BlockEditorDraft draft(*s.model, UUID(), domain::BlockTemplate::deepWork);  // an id the model does not know
  EXPECT_TRUE(draft.isNew());
  EXPECT_EQ(draft.name(), "Deep Work");
  EXPECT_EQ(draft.mode(), Mode::gentle);
  EXPECT_FALSE(draft.block->ultraHard);
  EXPECT_FALSE(*draft.wantsUltraHard);
  EXPECT_EQ(draft.block->schedule, domain::schedule(domain::BlockTemplate::deepWork));
  EXPECT_EQ(draft.block->listIDs, (std::vector<UUID>{s.list(domain::ReadyMadeListID::social).id,
                                                     s.list(domain::ReadyMadeListID::chat).id}));
  EXPECT_EQ(draft.block->createdAt, s.moment);
  EXPECT_EQ(draft.activeUntil(), "");
  EXPECT_FALSE(draft.turnsUltraHardOffLater());

  // What it covers on this computer: Slack, Discord, WhatsApp and Messages of the chat list (the
  // social list's apps are not installed), Notes, and Mail of Inbox; Slack only once.
  EXPECT_TRUE(draft.usesReadyMadeList());
  draft.block.modify([](domain::Block& b) {
    b.extraApps = {{domain::AppID("com.tinyspeck.slackmacgap"), "Slack"},
                   {domain::AppID("com.apple.Notes"), "Notes"},
                   {domain::AppID("org.example.NotInstalled"), "Gone"}};
  });
  draft.addList(s.list("Inbox").id);
  draft.addList(s.list("Inbox").id);
  draft.addList(UUID());
  EXPECT_EQ(draft.block->listIDs.size(), 3u);
  EXPECT_EQ(draft.appCount(), 6);
  draft.block.modify([](domain::Block& b) { b.listIDs.erase(b.listIDs.begin(), b.listIDs.begin() + 2); });
  EXPECT_FALSE(draft.usesReadyMadeList());

  ASSERT_TRUE(draft.save());
  EXPECT_EQ(s.model->block(draft.block->id)->mode, Mode::gentle);

  // Nothing of the template's suggestions was ever made: no lists.
  SeededModel fresh(Seed::fresh, GetParam(), 13, 0);
  BlockEditorDraft windDown(*fresh.model, std::nullopt, domain::BlockTemplate::windDown);
  EXPECT_EQ(windDown.name(), "Wind Down");
  EXPECT_TRUE(windDown.block->listIDs.empty());
  EXPECT_EQ(windDown.mode(), Mode::firm);
  BlockEditorDraft blank(*fresh.model, std::nullopt, std::nullopt);
  EXPECT_EQ(blank.name(), "");
  EXPECT_EQ(blank.block->blockTemplate, domain::BlockTemplate::blank);
}

INSTANTIATE_TEST_SUITE_P(Zones, BlockEditorDraftTest, ::testing::ValuesIn(featuretest::zones), featuretest::zoneName);

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
