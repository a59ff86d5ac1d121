// The Block sheet over the Block kit's model (Berlin, en_GB times, Monday 12 October 2026 at 15:00,
// "Work" running every day from 14:00 to 18:00) with two lists, offscreen with native controls: its
// four kinds (new, free, guarded, read-only), the Ultra Hard switch and its safety check, the notes
// under the mode cards, saving with problems, a list made from the chips, and deleting.
#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>

#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/Lists/ListEditorSheet.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/RecordingAlertPresenter.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <support/BlockKit.h>
#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaDomainTestKit/Blocks.h>

#include <DomainModel/Block.h>
#include <DomainModel/Weekday.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Switch.h>

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace ts = design::testing_support;
using domain::AppList;
using domain::Block;
using domain::Mode;
using featuretest::BlockKit;
using Strings = std::vector<std::string>;

std::string text(const QString& s) { return s.toStdString(); }

class BlockEditorSheetTest : public ts::DesignTest {
 protected:
  BlockKit kit;
  const AppList reading = appcore::modeltest::siteList("Reading", {"news.example"});
  const AppList social = appcore::modeltest::siteList("Social", {"x.example", "y.example"});
  RecordingAlertPresenter alerts;
  std::unique_ptr<QWidget> window;
  BlockEditorSheet* sheet = nullptr;
  int closes = 0;

  // The model holds these Blocks and the two lists.
  void use(std::vector<Block> blocks) { kit.use(std::move(blocks), {reading, social}); }

  // The sheet for the stored Block (none: a new Block), in a window of its own as its host frames it.
  void open(std::optional<UUID> block, std::optional<double> mainWindowHeight = std::nullopt) {
    window = ts::host();
    design::setVossaRendersNativeControls(window.get(), true);
    if (mainWindowHeight)
      design::setEnvironmentEntry(window.get(), mainWindowMetrics, MainWindowMetrics{{1100, *mainWindowHeight}});
    closes = 0;
    sheet = new BlockEditorSheet(
        kit.model, [this] { ++closes; }, std::make_unique<BlockEditorDraft>(kit.model, block, std::nullopt), false,
        &alerts, window.get());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    window->resize(560, 720);
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }

  BlockEditorDraft& draft() { return sheet->draft(); }
  design::VossaSwitch& ultraHardSwitch() { return *sheet->modeCards()->firmCard()->ultraHardRow()->toggle(); }
  // The switch as a click writes it.
  void flip(bool on) { ultraHardSwitch().value().isOn.set(on); }
  SafetyCheckSheet* check() {
    SheetPresentation* shown = sheet->safetyCheckSheet();
    return shown ? dynamic_cast<SafetyCheckSheet*>(shown->content()) : nullptr;
  }
  ListEditorSheet* listEditor() {
    SheetPresentation* shown = sheet->listSheet();
    return shown ? dynamic_cast<ListEditorSheet*>(shown->content()) : nullptr;
  }
  Strings problems() const {
    Strings out;
    for (const ProblemLine* line : sheet->problemLines()) out.push_back(text(line->text()));
    return out;
  }
  // A shown line's text; none while it is hidden.
  std::optional<std::string> line(const design::DisabledReason* reason) const {
    if (reason->isHidden()) return std::nullopt;
    return text(reason->text());
  }
  void pressSave() { sheet->scaffold()->defaultButton()->trigger(); }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      kit.seeded.exec.runUntilIdle();
      QApplication::processEvents();
    }
  }
};

// A firm Block on Saturdays: stored, free today.
Block saturdayFirm(std::vector<UUID> lists, bool ultraHard = false) {
  Block block = BlockKit::saturday("Weekend", std::move(lists));
  block.mode = Mode::firm;
  block.ultraHard = ultraHard;
  return block;
}

// ---- The four kinds

TEST_F(BlockEditorSheetTest, EachKindShowsItsTitleFooterAndWhatMayChange) {
  enum class Delete { absent, enabled, disabled };
  struct Row {
    const char* name;
    std::optional<Block> stored;  // none: a new Block
    std::string title;
    Delete deletion;
    std::string defaultTitle;
    bool removable;
    std::optional<std::string> gentleReason;
    bool readOnly;
  };
  const std::string guardedReason = Copy::Blocks::guardedLine("Work", "18:00");
  const Row rows[] = {
      {"new", std::nullopt, "New Block", Delete::absent, "Save Block", true, std::nullopt, false},
      {"stored and free", BlockKit::saturday("Weekend", {}), "Edit Weekend", Delete::enabled, "Save", true,
       std::nullopt, false},
      {"gentle while it blocks", BlockKit::work(Mode::gentle), "Edit Work", Delete::enabled, "Save", true,
       std::nullopt, false},
      {"guarded, firm", BlockKit::work(Mode::firm), "Edit Work", Delete::disabled, "Save", false, guardedReason, false},
      {"read-only", BlockKit::work(Mode::firm, true), "Edit Work", Delete::disabled, "Close", false, guardedReason,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<Block> stored = row.stored;
    if (stored) stored->listIDs = {reading.id};
    use(stored ? std::vector<Block>{*stored} : std::vector<Block>{});
    open(stored ? std::optional(stored->id) : std::nullopt);
    if (!stored) draft().addList(reading.id);
    settle();

    EXPECT_EQ(text(sheet->scaffold()->title()->text()), row.title);
    ASSERT_EQ(sheet->deleteButton() == nullptr, row.deletion == Delete::absent);
    if (sheet->deleteButton()) {
      EXPECT_EQ(sheet->deleteButton()->isEnabled(), row.deletion == Delete::enabled);
    }
    EXPECT_EQ(sheet->cancelButton()->isVisibleTo(sheet), !row.readOnly);
    EXPECT_EQ(text(sheet->scaffold()->defaultButton()->text()), row.defaultTitle);
    ASSERT_EQ(sheet->listChips()->chips().size(), 1u);
    EXPECT_EQ(!sheet->listChips()->chips()[0]->removeButton()->isHidden(), row.removable);
    const std::optional<QString> gentle = sheet->modeCards()->value().gentleUnavailable;
    EXPECT_EQ(gentle ? std::optional(text(*gentle)) : std::nullopt, row.gentleReason);
    EXPECT_EQ(line(sheet->readOnlyLine()),
              row.readOnly ? std::optional(Copy::Blocks::readOnlyLine("Work", "18:00")) : std::nullopt);
    EXPECT_EQ(line(sheet->guardedLine()),
              row.gentleReason ? std::optional(Copy::Blocks::weakens("Work", "18:00")) : std::nullopt);
    for (QWidget* part : {static_cast<QWidget*>(sheet->form()), sheet->whatToBlock(), sheet->howFirm()}) {
      EXPECT_EQ(part->isEnabled(), !row.readOnly);
      EXPECT_TRUE(part->isVisibleTo(sheet)) << "a disabled part stays in view";
    }
    EXPECT_EQ(closes, 0);

    // The title keeps the stored name while the name changes.
    draft().setName("Renamed");
    EXPECT_EQ(text(sheet->scaffold()->title()->text()), row.title);
  }

  // Return closes the read-only sheet (the last row's), through its one button.
  sheet->defaultButton()->setFocus();
  ts::pressKey(*window, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(kit.model.block(BlockKit::workID)->name, "Work") << "nothing stored";
}

// ---- Ultra Hard mode

TEST_F(BlockEditorSheetTest, SwitchingUltraHardOnAsksFirstAndOffAtOnce) {
  use({saturdayFirm({reading.id})});
  open(kit.model.blocks->front().id);

  flip(true);
  settle();
  ASSERT_NE(check(), nullptr) << "switching on shows the safety check";
  EXPECT_EQ(check()->subject().asBlock()->name, "Weekend");
  EXPECT_EQ(sheet->safetyCheckSheet()->width(), 520);
  EXPECT_FALSE(*draft().wantsUltraHard) << "nothing is ticked before the check is confirmed";
  EXPECT_FALSE(ultraHardSwitch().value().isOn.get());

  // Cancel leaves it off.
  check()->scaffold()->cancelButton()->trigger();
  settle();
  EXPECT_EQ(check(), nullptr);
  EXPECT_FALSE(sheet->safetyCheck());
  EXPECT_FALSE(*draft().wantsUltraHard);

  // Confirm turns it on and closes the check.
  flip(true);
  settle();
  ASSERT_NE(check(), nullptr);
  check()->checkbox()->value().isOn.set(true);
  settle();
  check()->scaffold()->defaultButton()->trigger();
  settle();
  EXPECT_EQ(check(), nullptr);
  EXPECT_TRUE(*draft().wantsUltraHard);
  EXPECT_TRUE(ultraHardSwitch().value().isOn.get());

  // Off asks nothing.
  flip(false);
  settle();
  EXPECT_EQ(check(), nullptr);
  EXPECT_FALSE(*draft().wantsUltraHard);
  EXPECT_EQ(closes, 0);
}

TEST_F(BlockEditorSheetTest, TheNoteUnderTheCardsSaysWhenUltraHardModeGoesOff) {
  // Stored Ultra Hard, not running today, unticked: it turns off a day after the save.
  use({saturdayFirm({reading.id}, true)});
  const UUID weekend = kit.model.blocks->front().id;
  open(weekend);
  EXPECT_EQ(line(sheet->ultraHardNote()), std::nullopt);
  EXPECT_EQ(line(sheet->modeCards()->reasonLine()), Copy::Blocks::gentleAfterUltraHard());
  flip(false);
  EXPECT_EQ(line(sheet->ultraHardNote()), Copy::Blocks::ultraHardTurnsOffLater());
  pressSave();
  EXPECT_EQ(closes, 1);

  // Opened again with that turn-off pending: the switch is off and the note says when.
  open(weekend);
  EXPECT_FALSE(ultraHardSwitch().value().isOn.get());
  EXPECT_EQ(line(sheet->ultraHardNote()), "Ultra Hard mode turns off tomorrow at 15:00.");
}

TEST_F(BlockEditorSheetTest, ATurnOffRefusedWhileTheBlockRunsKeepsTheSheetOpenAndSaysWhy) {
  // Work runs in Ultra Hard mode; an emergency exit ends today's occurrence, so it may be edited,
  // but its turn-off is refused while its hours last.
  use({BlockKit::work(Mode::firm, true, true, {reading.id})});
  const std::optional<domain::ActiveSource> running = kit.model.runningSource(BlockKit::workID, std::nullopt);
  ASSERT_TRUE(running);
  ASSERT_TRUE(kit.model.useEmergencyExit(*running));
  open(BlockKit::workID);
  ASSERT_FALSE(sheet->conditions().readOnly);

  flip(false);
  pressSave();
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(line(sheet->ultraHardNote()), Copy::Blocks::ultraHardNotWhileActive());
  EXPECT_EQ(line(sheet->refusalLine()), std::nullopt);

  // Ticked again, the save goes through and the sheet closes.
  flip(true);
  settle();
  ASSERT_NE(check(), nullptr);
  check()->checkbox()->value().isOn.set(true);
  check()->scaffold()->defaultButton()->trigger();
  settle();
  pressSave();
  EXPECT_EQ(closes, 1);
}

// ---- Saving

TEST_F(BlockEditorSheetTest, ASaveWithProblemsStaysOpenAndShowsThem) {
  // A new Block without a name or lists: nothing under the lists but that, the name's line by its
  // field, and no refusal.
  use({});
  open(std::nullopt);
  EXPECT_TRUE(problems().empty());
  pressSave();
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(problems(), Strings{Copy::Blocks::problemNothing()});
  EXPECT_TRUE(sheet->form()->nameProblem()->isVisibleTo(sheet));
  EXPECT_EQ(line(sheet->refusalLine()), std::nullopt);
  EXPECT_TRUE(kit.model.blocks->empty());

  // Lists added: that line goes; a name: the sheet saves and closes.
  draft().addList(reading.id);
  EXPECT_TRUE(problems().empty());
  EXPECT_TRUE(sheet->form()->nameProblem()->isVisibleTo(sheet));
  draft().setName("Reading time");
  draft().block.modify([](Block& b) { b.schedule.days = {domain::Weekday::monday}; });
  pressSave();
  EXPECT_EQ(closes, 1);
  ASSERT_EQ(kit.model.blocks->size(), 1u);
  EXPECT_EQ(kit.model.blocks->front().listIDs, std::vector<UUID>{reading.id});

  // At the most Blocks the model keeps, a new one that is otherwise fine: the limit's line.
  use(BlockKit::others(8));
  open(std::nullopt);
  draft().addList(reading.id);
  draft().setName("Ninth");
  draft().block.modify([](Block& b) { b.schedule.days = {domain::Weekday::monday}; });
  pressSave();
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(problems(), Strings{Copy::Blocks::problemLimit()});

  // A guarded Block that loses a day: the weakens text under the lists and as a problem.
  use({BlockKit::work(Mode::firm, false, true, {reading.id})});
  open(BlockKit::workID);
  draft().block.modify([](Block& b) { b.schedule.days.erase(domain::Weekday::tuesday); });
  pressSave();
  EXPECT_EQ(closes, 0);
  const std::string weakens = Copy::Blocks::weakens("Work", "18:00");
  EXPECT_EQ(line(sheet->guardedLine()), weakens);
  EXPECT_EQ(problems(), Strings{weakens});
  EXPECT_EQ(kit.model.block(BlockKit::workID)->schedule.days.size(), 7u) << "nothing stored";
}

// ---- Making a list

TEST_F(BlockEditorSheetTest, AListMadeFromTheChipsJoinsTheBlockLast) {
  use({BlockKit::saturday("Weekend", {reading.id})});
  const UUID weekend = kit.model.blocks->front().id;
  open(weekend);
  draft().setName("Weekend off");

  // Cancelled: nothing is made or added.
  sheet->listChips()->value().newList();
  settle();
  ASSERT_NE(listEditor(), nullptr);
  EXPECT_TRUE(listEditor()->draft().isNew());
  listEditor()->scaffold()->cancelButton()->trigger();
  settle();
  EXPECT_FALSE(sheet->makingList());
  EXPECT_EQ(kit.model.lists->size(), 2u);
  EXPECT_EQ(draft().block->listIDs, std::vector<UUID>{reading.id});

  // Saved: the new list joins last and the Block's other edits stay.
  sheet->listChips()->value().newList();
  settle();
  ASSERT_NE(listEditor(), nullptr);
  ListEditorDraft& list = listEditor()->draft();
  list.list.modify([](AppList& l) { l.name = "Podcasts"; });
  list.websiteText.set("pod.example");
  list.commitWebsites();
  listEditor()->scaffold()->defaultButton()->trigger();
  settle();
  EXPECT_FALSE(sheet->makingList());
  ASSERT_EQ(kit.model.lists->size(), 3u);
  const UUID made = kit.seeded.list("Podcasts").id;
  EXPECT_EQ(draft().block->listIDs, (std::vector<UUID>{reading.id, made}));
  EXPECT_EQ(draft().name(), "Weekend off");
  ASSERT_EQ(sheet->listChips()->chipIDs(), (std::vector<UUID>{reading.id, made}));
  EXPECT_EQ(closes, 0);
}

TEST_F(BlockEditorSheetTest, TheListSheetIsSizedByTheMainWindowAndSeesItsSize) {
  EXPECT_EQ(BlockEditorSheet::listSheetHeight(740), 690);
  EXPECT_EQ(BlockEditorSheet::listSheetHeight(300), 320);
  EXPECT_EQ(BlockEditorSheet::listSheetHeight(1000), 720);

  use({});
  open(std::nullopt, 740);
  sheet->makeList();
  settle();
  ASSERT_NE(listEditor(), nullptr);
  EXPECT_EQ(sheet->listSheet()->size(), QSize(560, 690));
  EXPECT_EQ(design::environmentEntry(listEditor(), mainWindowMetrics), (MainWindowMetrics{{1100, 740}}));
}

// ---- Deleting

TEST_F(BlockEditorSheetTest, DeletingAsksAndClosesOnlyOnceTheBlockIsGone) {
  use({BlockKit::work(Mode::gentle, false, true, {reading.id})});
  open(BlockKit::workID);

  // Cancel in the alert keeps the sheet and the Block.
  sheet->deleteButton()->click();
  ASSERT_EQ(alerts.requests().size(), 1u);
  EXPECT_EQ(alerts.alerts().back(), (Alert{"Delete Work?", Copy::Blocks::deleteDetail(), "Delete", "Cancel"}));
  EXPECT_EQ(alerts.requests().back().window, window.get());
  EXPECT_TRUE(sheet->confirmingDelete());
  sheet->deleteButton()->click();
  EXPECT_EQ(alerts.requests().size(), 1u) << "one alert at a time";
  alerts.answerNext(AlertAnswer::cancel);
  EXPECT_FALSE(sheet->confirmingDelete());
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(kit.model.block(BlockKit::workID));

  // The Block turns firm while the alert shows: running now, it is guarded and the model refuses.
  // The sheet stays and says why.
  sheet->deleteButton()->click();
  ASSERT_TRUE(kit.model.save(BlockKit::work(Mode::firm, false, true, {reading.id})));
  alerts.answerNext(AlertAnswer::confirm);
  settle();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(kit.model.block(BlockKit::workID));
  EXPECT_EQ(line(sheet->deleteRefusalLine()), Copy::Blocks::deleteUnavailable("Work", "18:00"));
  EXPECT_FALSE(sheet->deleteButton()->isEnabled());

  // A free Block: confirmed, it is deleted and the sheet closes.
  use({BlockKit::saturday("Weekend", {reading.id})});
  open(kit.model.blocks->front().id);
  sheet->deleteButton()->click();
  alerts.answerNext(AlertAnswer::confirm);
  EXPECT_TRUE(kit.model.blocks->empty());
  EXPECT_EQ(closes, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
