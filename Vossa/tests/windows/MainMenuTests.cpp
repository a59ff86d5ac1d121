// The main menu over demonstration runs' models: the Quit and End Early items, the limits that
// disable commands, the delete confirmation and its refusals, the hot keys on the Breathe menu,
// the ticks, the standard actions, the links, and the menu bar on the application's windows.

#include <VossaFeatures/Settings/FakeUpdates.h>
#include "MainMenuController.h"
#include "WindowCoordinator.h"
#include "windows/WindowFixture.h"

#include <Foundation/ListFormat.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaFeatures/MenuModel.h>
#include <VossaFeatures/RecordingAlertPresenter.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <support/InterfaceLanguage.h>
#include <support/TempFolder.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using features::FakeUpdates;

using appcore::Router;
using appcore::Seed;
using features::MenuCommand;
using Case = MenuCommand::Case;
using Section = Router::Section;
using Sheet = Router::Sheet;
using Window = Router::Window;
namespace Copy = copy::Copy;

// Lets Qt handle its pending events. A typical case builds a MenuFixture, triggers a command's
// QAction and reads the outcome at once from the model, the router's properties, the window
// requests or the recorded alerts, with no turn in between. Focus changes, window activation and
// deferred deletion reach Qt as events, so the cases that depend on those call this before they
// look.
void turn() { windowtest::WindowFixture::turn(); }

// A started model of a demonstration run, its router (window requests written down), and the
// menu built over them. The delete confirmation's alerts are written down and answered at once
// with `alerts.autoAnswer` (Delete unless a test says otherwise); `windows` exists only after
// withWindows().
struct MenuFixture {
  // Members are destroyed in reverse order, so each one may refer to those above it: the folder
  // outlives the defaults kept in it, and the executor outlives the model that was given it. Keep
  // the order when adding a field.
  testsupport::TempFolder folder;
  UserDefaults defaults{folder / "defaults.json"};
  ManualExecutor executor;
  std::unique_ptr<appcore::AppModel> model;
  std::shared_ptr<appcore::FakeSystemSetup> setup;
  Router router;
  // Window requests in the order they came. Tests read the last one, so a command may ask for more
  // than one window on its way.
  std::vector<Window> opened;
  // Starts with no update on offer; the Check for Updates case relies on this and turns it on with
  // setAvailable(true).
  FakeUpdates updates{false, std::nullopt};
  platform::FakeWorkspace workspace;
  std::unique_ptr<WindowCoordinator> windows;
  features::RecordingAlertPresenter alerts;
  std::unique_ptr<MainMenuController> menu;

  // The model is started and its queued work run before the menu is built, so the items' first
  // state already reflects the seed's Blocks and lists. Without `withWindows` the controller is
  // given a null coordinator, and a window request is only written down.
  explicit MenuFixture(Seed seed, bool withWindows = false) {
    auto env = appcore::AppEnvironment::seeded(seed, std::nullopt, 1.0);
    // The environment's setup is kept so that a test can read the calls it records. The cast gives
    // null for any other type; only the link case dereferences it.
    setup = std::dynamic_pointer_cast<appcore::FakeSystemSetup>(env.setup);
    model = std::make_unique<appcore::AppModel>(env, executor);
    model->start(false);
    executor.runUntilIdle();
    // `windows` is looked up when a request comes, not when the lambda is made, so the same
    // callback serves a fixture with or without a coordinator, and the request is written down
    // before any window reacts to it.
    router.openWindow = [this](const Window& w) {
      opened.push_back(w);
      if (windows) windows->open(w);
    };
    if (withWindows) windows = std::make_unique<WindowCoordinator>(*model, router, &updates, defaults);
    alerts.autoAnswer = features::AlertAnswer::confirm;
    menu = std::make_unique<MainMenuController>(*model, router, windows.get(), &updates, alerts, &workspace);
    menu->build();
    // Attached after build(), once the items to be shared with the windows exist.
    if (windows) menu->attachTo(*windows);
    // As the delegate does: the shell's refresh after every pass.
    model->onRefresh = [this] { menu->refresh(); };
  }
  // The menu goes first, because it holds a pointer to the coordinator and its bar sits inside the
  // main window. The turn then lets deferred deletions run while the model and the router are
  // still alive.
  ~MenuFixture() {
    menu.reset();
    windows.reset();
    turn();
  }

  // Throws instead of returning null, so a command missing from the menu fails the case with a
  // message rather than a crash. Two items carry the Bigger Text command; this finds the visible
  // one, and the other is reached through hiddenBiggerTextItem().
  QAction& item(const MenuCommand& command) {
    QAction* found = menu->item(command);
    if (!found) throw std::runtime_error("no item for the command");
    return *found;
  }
  bool enabled(const MenuCommand& command) { return item(command).isEnabled(); }
  // Qt ignores trigger() on a disabled action. A test that wants the command to run in spite of
  // that calls runCommand() with the item.
  void trigger(const MenuCommand& command) { item(command).trigger(); }

  // Returns a reference into the model's own vector, which a deletion or a new assignment can
  // leave dangling. Callers copy the id, or the whole Block, before they change anything.
  const domain::Block& block(const std::string& name) {
    for (const auto& b : *model->blocks)
      if (b.name == name) return b;
    throw std::runtime_error("no Block " + name);
  }
  // Finds a list by its ready-made id, so the lookup does not depend on the language its name is
  // shown in.
  const domain::AppList& list(domain::ReadyMadeListID id) {
    for (const auto& l : *model->lists)
      if (l.readyMade == id) return l;
    throw std::runtime_error("no ready-made list");
  }
  // Matches the exact name and takes the first hit, for lists that are looked up by their name.
  const domain::AppList& listNamed(const std::string& name) {
    for (const auto& l : *model->lists)
      if (l.name == name) return l;
    throw std::runtime_error("no list " + name);
  }
  // Sets the section and both selections independently. A Block can stay selected while Lists is
  // shown, which is how tests prove that a command looks only at the current section's selection.
  void select(Section section, std::optional<UUID> block, std::optional<UUID> list) {
    router.section.set(section);
    router.selectedBlock.set(block);
    router.selectedList.set(list);
  }
  // Formats with the model's own locale and time zone, so an expected message matches the
  // application's text wherever the tests run.
  std::string time(Date date) {
    return copy::Format::time(date, model->env().locale(), model->env().calendar().timeZone());
  }
};

// ---- Quit and End Early ------------------------------------------------------------------------

TEST(MainMenu, quitAndEndEarlyFollowWhatIsRunning) {
  struct Row {
    Seed seed;
    bool quits;
    bool endsEarly;
    bool emergency;  // End Early opens the emergency exit, not the end-early sheet
  };
  // Under firm, quitting is refused and End Early opens its sheet. Under ultraHard, quitting is
  // refused too, but End Early leads to the emergency exit. Under running, the Block is gentle, so
  // quitting is allowed and there is nothing to end early.
  for (const Row c : {Row{Seed::firm, false, true, false}, Row{Seed::ultraHard, false, true, true},
                      Row{Seed::running, true, false, false}}) {
    SCOPED_TRACE(std::string(domain::rawValue(c.seed)));
    MenuFixture f(c.seed);
    QAction& quit = f.item(Case::quit);
    EXPECT_EQ(quit.isEnabled(), c.quits);
    // With no refusal the optional is empty and the expected tip is the empty string, so an
    // enabled Quit must carry no leftover reason.
    EXPECT_EQ(quit.statusTip().toStdString(), f.model->quitRefusalText().value_or(""));
    // The tool tip shows the item's own title while it can be used and the reason for the refusal
    // while it cannot.
    EXPECT_EQ(quit.toolTip(), c.quits ? quit.text() : quit.statusTip());

    QAction& endEarly = f.item(Case::endEarly);
    EXPECT_EQ(endEarly.isEnabled(), c.endsEarly);
    EXPECT_EQ(endEarly.statusTip().toStdString(), c.endsEarly ? "" : "Only while something Firm is running.");
    // For the disabled row this does nothing, and the direct call after it is what tests the
    // command's own guard. For the enabled rows the command runs twice, and the second run must
    // leave the same sheet and section as the first.
    endEarly.trigger();
    f.menu->runCommand(endEarly);  // even when asked directly, nothing without a target
    if (!c.endsEarly) {
      EXPECT_FALSE(f.router.sheet->has_value());
      EXPECT_TRUE(f.opened.empty());
      continue;
    }
    // In both seeds that reach this point the running Block is Deep Work, so the sheet has to
    // carry its id.
    const UUID deepWork = f.block(Copy::Blocks::deepWork()).id;
    EXPECT_EQ(*f.router.section, Section::today);
    EXPECT_EQ(*f.router.sheet,
              c.emergency ? Sheet::emergencyExit(deepWork, std::nullopt) : Sheet::endEarly(deepWork, std::nullopt));
    // The sheet is shown in the main window, so the command must ask for that window as well as
    // set the sheet.
    EXPECT_EQ(f.opened.back(), Window::main());
  }
}

TEST(MainMenu, theFocusFilterAndGentleBlocksAreNeverAnEndEarlyTarget) {
  MenuFixture f(Seed::running);
  // A firm Focus filter over a list the running (gentle) Block also uses.
  f.model->setFocusFilter({f.list(domain::ReadyMadeListID::social).id}, domain::Mode::firm);
  // Runs the work that setting the filter may have queued, so the checks see the filter in force.
  f.executor.runUntilIdle();
  // Shows that the firm filter really is active. Without this, the missing target below could
  // simply mean that nothing was holding anything. Being refused Quit and having something to end
  // early are separate questions.
  ASSERT_TRUE(f.model->quitRefusalText());  // the filter holds the application
  // Neither candidate counts: the filter is firm but is not a Block, and the running Block is
  // gentle.
  EXPECT_FALSE(MainMenuController::endEarlyTarget(*f.model));
  EXPECT_FALSE(f.enabled(Case::endEarly));
  EXPECT_EQ(f.item(Case::endEarly).statusTip().toStdString(), Copy::Menus::endEarlyOnlyWhileFirm());
}

// ---- Limits ------------------------------------------------------------------------------------

TEST(MainMenu, limitsDisableTheCommandsThatWouldPassThem) {
  MenuFixture f(Seed::running);
  // Fills the model with n copies of its first Block, each under a fresh id so that they count as
  // different Blocks. The test access writes the property directly, so the count can be set
  // without creating Blocks one at a time.
  auto blocks = [&](std::size_t n) {
    std::vector<domain::Block> all(n, f.model->blocks->front());
    for (auto& b : all) b.id = UUID();
    appcore::AppModelTestAccess::assign(f.model->blocks, all);
  };
  // The same for lists, through the access function made for them.
  auto lists = [&](std::size_t n) {
    std::vector<domain::AppList> all(n, f.model->lists->front());
    for (auto& l : all) l.id = UUID();
    appcore::AppModelTestAccess::setLists(*f.model, all);
  };
  // Goes through the ordinary settings update and sets the stored offset outright, without
  // stepping there by commands.
  auto textSize = [&](int offset) { f.model->update([&](appcore::MacSettings& s) { s.textSizeOffset = offset; }); };
  struct Row {
    const char* what;
    std::function<void()> set;
    Case command;
    bool enabled;
  };
  // Each limit is tried on both sides. The eighth Block and the twentieth list are the last
  // allowed, so 7 and 19 leave New enabled while 8 and 20 disable it. Text size runs from 0 to 8:
  // at 6 one more step of two fits, at 8 none does, and at 0 there is nothing to shrink or reset.
  const std::vector<Row> rows{
      {"7 Blocks", [&] { blocks(7); }, Case::newBlock, true},
      {"8 Blocks", [&] { blocks(8); }, Case::newBlock, false},
      {"19 lists", [&] { lists(19); }, Case::newList, true},
      {"20 lists", [&] { lists(20); }, Case::newList, false},
      {"offset 6", [&] { textSize(6); }, Case::biggerText, true},
      {"offset 8", [&] { textSize(8); }, Case::biggerText, false},
      {"offset 2", [&] { textSize(2); }, Case::smallerText, true},
      {"offset 0", [&] { textSize(0); }, Case::smallerText, false},
      {"offset 2", [&] { textSize(2); }, Case::actualSize, true},
      {"offset 0", [&] { textSize(0); }, Case::actualSize, false},
  };
  // The rows run on one fixture and their changes add up: the 8 Blocks are still there when the
  // list rows run. Each command must therefore read its own limit only.
  for (const Row& row : rows) {
    row.set();
    f.model->changed.emit();  // the menu follows the model without being shown
    EXPECT_EQ(f.enabled(row.command), row.enabled) << row.what;
    // The hidden Bigger Text (Ctrl+=) goes with the visible one.
    if (row.command == Case::biggerText) {
      EXPECT_EQ(f.menu->hiddenBiggerTextItem()->isEnabled(), row.enabled) << row.what;
    }
  }
}

TEST(MainMenu, textSizeStepsByTwoWithinZeroToEightAndTheHiddenItemKeepsCtrlEquals) {
  MenuFixture f(Seed::running);
  QAction* hidden = f.menu->hiddenBiggerTextItem();
  ASSERT_NE(hidden, nullptr);
  // Where typing a plus needs Shift, Ctrl+= is the same key pressed without it. One action holds
  // one primary shortcut, so the second combination lives on a hidden item while the visible one
  // keeps Ctrl++.
  EXPECT_EQ(hidden->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
  EXPECT_EQ(hidden->shortcutContext(), Qt::ApplicationShortcut);
  EXPECT_EQ(f.item(Case::biggerText).shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  // Not among the View menu's entries, yet counted as a command of its own.
  for (QAction* top : f.menu->menu()->actions())
    if (top->menu()) { EXPECT_FALSE(top->menu()->actions().contains(hidden)); }
  // Both items are registered under the same command, so the count is two although the user sees
  // one entry.
  EXPECT_EQ(std::count(f.menu->commands().begin(), f.menu->commands().end(), MenuCommand(Case::biggerText)), 2);

  // The seed starts at offset 0, so four triggers give 2, 4, 6 and 8. Each trigger needs the item
  // to be enabled still, so the loop also shows that it is not disabled too soon.
  for (int expected : {2, 4, 6, 8}) {
    hidden->trigger();
    EXPECT_EQ(f.model->settings->textSizeOffset, expected);
  }
  EXPECT_FALSE(hidden->isEnabled());
  EXPECT_FALSE(f.enabled(Case::biggerText));
  f.menu->runCommand(*hidden);  // at the largest, asked anyway: stays at 8
  EXPECT_EQ(f.model->settings->textSizeOffset, 8);
  // One step down takes 8 to 6, then Actual Size goes straight to 0 rather than by steps. At 0
  // Smaller Text is disabled and the hidden item, disabled at 8, must be enabled again.
  f.trigger(Case::smallerText);
  EXPECT_EQ(f.model->settings->textSizeOffset, 6);
  f.trigger(Case::actualSize);
  EXPECT_EQ(f.model->settings->textSizeOffset, 0);
  EXPECT_FALSE(f.enabled(Case::smallerText));
  EXPECT_TRUE(hidden->isEnabled());
}

// ---- Selection, Delete and Edit ----------------------------------------------------------------

TEST(MainMenu, deleteFollowsTheSelectionTheGuardAndTheFocusedTextField) {
  MenuFixture f(Seed::firm);
  const UUID deepWork = f.block(Copy::Blocks::deepWork()).id;  // running, firm: guarded
  const UUID windDown = f.block(Copy::Blocks::windDown()).id;
  const UUID social = f.list(domain::ReadyMadeListID::social).id;
  // The flags are the expected enabled states of Delete, Edit and Duplicate, in that order.
  struct Row {
    const char* what;
    Section section;
    std::optional<UUID> block, list;
    bool deletes, edits, duplicates;
  };
  // Edit and Duplicate need only a selection, while Delete also needs something that exists and is
  // not guarded. In "a Block gone" a fresh UUID matches no Block, so Delete is off and the other
  // two stay on. In "no Block" a list is selected, but the section is Blocks, so it does not
  // count. Lists cannot be duplicated, and Today offers none of the three.
  for (const Row& row : {Row{"guarded Block", Section::blocks, deepWork, std::nullopt, false, true, true},
                         Row{"Block", Section::blocks, windDown, std::nullopt, true, true, true},
                         Row{"no Block", Section::blocks, std::nullopt, social, false, false, false},
                         Row{"a Block gone", Section::blocks, UUID(), std::nullopt, false, true, true},
                         Row{"list", Section::lists, windDown, social, true, true, false},
                         Row{"no list", Section::lists, windDown, std::nullopt, false, false, false},
                         Row{"Today", Section::today, windDown, social, false, false, false}}) {
    // No signal is sent and no turn is made after this: the items must follow the router's
    // properties by themselves.
    f.select(row.section, row.block, row.list);
    EXPECT_EQ(f.enabled(Case::delete_), row.deletes) << row.what;
    EXPECT_EQ(f.enabled(Case::edit), row.edits) << row.what;
    EXPECT_EQ(f.enabled(Case::duplicate), row.duplicates) << row.what;
    // Retitled with the section, and still showing its key beside the title.
    EXPECT_EQ(f.item(Case::edit).text().toStdString(),
              (row.section == Section::lists ? Copy::Menus::editList() : Copy::Menus::editBlock()) + "\tCtrl+E")
        << row.what;
    // The key shown after the tab in the title is only text. The action's real shortcut has to
    // survive the retitling as well.
    EXPECT_EQ(f.item(Case::edit).shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E)) << row.what;
  }

  // Typing in a text field: Delete (Ctrl+Backspace) is left to the text.
  f.select(Section::blocks, windDown, std::nullopt);
  // The layout and both widgets belong to this window and go with it at the end of the test.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  auto* button = new QPushButton("OK", &window);
  layout->addWidget(field);
  layout->addWidget(button);
  window.show();
  // Qt reports a focus widget only in the active window, so the window has to be activated as well
  // as shown.
  window.activateWindow();
  field->setFocus();
  turn();
  // If the field did not really get the focus, the next check would fail for a reason that has
  // nothing to do with the menu, so the test stops here.
  ASSERT_EQ(QApplication::focusWidget(), field);
  EXPECT_FALSE(f.enabled(Case::delete_));
  // The selection is unchanged. Only the focus moves away from the text, and that alone must give
  // Delete back to the Block.
  button->setFocus();
  turn();
  EXPECT_TRUE(f.enabled(Case::delete_));
}

TEST(MainMenu, editAndDuplicateOpenTheEditorsAndSelectTheCopy) {
  MenuFixture f(Seed::running);
  const UUID windDown = f.block(Copy::Blocks::windDown()).id;
  const UUID social = f.list(domain::ReadyMadeListID::social).id;
  // A Block and a list are both selected here and again below. Only the section differs, and it
  // decides which editor Edit opens.
  f.select(Section::lists, windDown, social);
  f.trigger(Case::edit);
  EXPECT_EQ(*f.router.sheet, Sheet::editList(social));
  f.select(Section::blocks, windDown, social);
  f.trigger(Case::edit);
  EXPECT_EQ(*f.router.sheet, Sheet::editBlock(windDown));

  f.trigger(Case::duplicate);
  // This seed has three Blocks, so the copy is the fourth and stands last.
  ASSERT_EQ(f.model->blocks->size(), 4u);
  // The first star reads the router's property and the second the optional inside it. The
  // selection must move to the copy, so that a following Edit would open the copy and not the
  // original.
  EXPECT_EQ(**f.router.selectedBlock, f.model->blocks->back().id);
  EXPECT_NE(**f.router.selectedBlock, windDown);
}

// ---- The delete confirmation -------------------------------------------------------------------

TEST(MainMenu, deletingAListNamesTheBlocksThatUseItAndClearsTheSelection) {
  MenuFixture f(Seed::running);
  const UUID social = f.list(domain::ReadyMadeListID::social).id;
  const std::string socialName = f.list(domain::ReadyMadeListID::social).name;
  f.select(Section::lists, std::nullopt, social);

  // The same deletion is tried twice, first cancelled and then confirmed, so the first pass shows
  // that the alert alone changes nothing.
  f.alerts.autoAnswer = features::AlertAnswer::cancel;
  f.trigger(Case::delete_);
  ASSERT_EQ(f.alerts.requests().size(), 1u);
  // The alert's fields are the title, the explanation, the confirming button and the cancelling
  // one. Both Blocks that use the list are named, joined as English joins two names.
  EXPECT_EQ(f.alerts.alerts()[0], (features::Alert{Copy::Lists::deleteTitle(socialName),
                                                   Copy::Lists::deleteUsedBy("Deep Work and Wind Down"),
                                                   Copy::Lists::delete_(), Copy::Lists::cancel()}));
  EXPECT_TRUE(f.model->list(social));  // cancelled: nothing changes
  EXPECT_EQ(*f.router.selectedList, social);

  f.alerts.autoAnswer = features::AlertAnswer::confirm;
  // The list is still selected after the cancel, so Delete can be asked again without a new
  // selection. A deletion that succeeds clears the selection and shows no toast.
  f.trigger(Case::delete_);
  EXPECT_FALSE(f.model->list(social));
  EXPECT_FALSE(f.router.selectedList->has_value());
  EXPECT_FALSE(f.model->toast->has_value());

  // A list no Block uses says so.
  const UUID inbox = f.listNamed("Inbox").id;
  f.select(Section::lists, std::nullopt, inbox);
  f.trigger(Case::delete_);
  EXPECT_EQ(f.alerts.alerts().back().informativeText, Copy::Lists::deleteUnused());
}

TEST(MainMenu, aDeletionTheModelRefusesKeepsTheSelectionAndShowsWhy) {
  MenuFixture f(Seed::firm);
  // Copied, not referenced: the name and id are still needed after the model's Blocks have
  // changed.
  const domain::Block deepWork = f.block(Copy::Blocks::deepWork());
  // Dereferenced at once, which relies on the firm seed having Deep Work running.
  const domain::ActiveSource running = *f.model->runningSource(deepWork.id, std::nullopt);
  // The time shown to the user is the end of the ultra-hard hold if there is one, and otherwise
  // the end of the running interval.
  const std::string until = f.time(running.ultraHardUntil.value_or(running.interval.end()));

  // A list the running firm Block uses.
  const UUID social = f.list(domain::ReadyMadeListID::social).id;
  f.select(Section::lists, std::nullopt, social);
  // Delete is enabled for the list and the alert is confirmed at once. The refusal comes from the
  // model afterwards, so the list and the selection stay and the toast gives the reason.
  f.trigger(Case::delete_);
  ASSERT_EQ(f.alerts.requests().size(), 1u);
  EXPECT_TRUE(f.model->list(social));
  EXPECT_EQ(*f.router.selectedList, social);
  ASSERT_TRUE(f.model->toast->has_value());
  // The message names the Block that holds the list and the time until which it does.
  EXPECT_EQ((*f.model->toast)->message, Copy::Lists::guarded(deepWork.name, until));

  // The guarded Block itself, should Delete be asked while it is disabled.
  f.select(Section::blocks, deepWork.id, std::nullopt);
  ASSERT_FALSE(f.enabled(Case::delete_));
  // trigger() would stop at the disabled item, so the command is run directly. The confirmation
  // still appears, as the second request, and the model's refusal is what keeps the Block.
  f.menu->runCommand(f.item(Case::delete_));
  ASSERT_EQ(f.alerts.requests().size(), 2u);
  EXPECT_EQ(f.alerts.alerts()[1].message, Copy::Blocks::deleteTitle(deepWork.name));
  EXPECT_EQ(f.alerts.alerts()[1].informativeText, Copy::Blocks::deleteDetail());
  EXPECT_TRUE(f.model->block(deepWork.id));
  EXPECT_EQ(*f.router.selectedBlock, deepWork.id);
  // This toast replaces the one about the list, with the wording for Blocks.
  EXPECT_EQ((*f.model->toast)->message, Copy::Blocks::deleteUnavailable(deepWork.name, until));

  // A Block that may go goes, and the selection with it.
  const UUID windDown = f.block(Copy::Blocks::windDown()).id;
  f.select(Section::blocks, windDown, std::nullopt);
  f.trigger(Case::delete_);
  EXPECT_FALSE(f.model->block(windDown));
  EXPECT_FALSE(f.router.selectedBlock->has_value());
}

TEST(MainMenu, theAnswerActsOnWhatHoldsWhenItComes) {
  MenuFixture f(Seed::running);
  // With no automatic answer an alert stays open until answerNext() is called, which lets the test
  // change the model in between.
  f.alerts.autoAnswer.reset();
  const UUID social = f.list(domain::ReadyMadeListID::social).id;
  f.select(Section::lists, std::nullopt, social);
  f.trigger(Case::delete_);
  ASSERT_EQ(f.alerts.requests().size(), 1u);
  EXPECT_TRUE(f.model->list(social));  // nothing before the answer

  // While it is open, Delete asks nothing more.
  f.trigger(Case::delete_);
  EXPECT_EQ(f.alerts.requests().size(), 1u);

  // Deleted elsewhere meanwhile: Delete then changes nothing and says nothing.
  ASSERT_TRUE(f.model->deleteList(social).has_value());
  // Copies taken after the outside deletion and before the answer, so whatever the answer itself
  // changes shows up as a difference.
  const auto lists = *f.model->lists;
  const auto blocks = *f.model->blocks;
  f.router.selectedList.set(std::nullopt);
  // Returns true only if an alert was waiting, so this also shows that the first one was still
  // open.
  ASSERT_TRUE(f.alerts.answerNext(features::AlertAnswer::confirm));
  EXPECT_EQ(*f.model->lists, lists);
  EXPECT_EQ(*f.model->blocks, blocks);
  // A list that is already gone is not treated as a refusal, so no toast appears.
  EXPECT_FALSE(f.model->toast->has_value());

  // The confirmation is over: Delete asks again.
  const UUID inbox = f.listNamed("Inbox").id;
  f.select(Section::lists, std::nullopt, inbox);
  f.trigger(Case::delete_);
  // Two requests in all: the trigger made while the alert was open added none, and this one counts
  // because the answer ended the first confirmation.
  EXPECT_EQ(f.alerts.requests().size(), 2u);
  ASSERT_TRUE(f.alerts.answerNext(features::AlertAnswer::confirm));
  EXPECT_FALSE(f.model->list(inbox));
  EXPECT_FALSE(f.router.selectedList->has_value());
}

// The interface language is chosen once per process: this case runs in a child process under
// VOSSA_LANGUAGE=de (see below).
TEST(MainMenuInGerman, DISABLED_theListAlertJoinsTheNamesAsGermanDoes) {
  // The DISABLED_ prefix makes googletest skip this case in an ordinary run, where the interface
  // would not be in German.
  MenuFixture f(Seed::running);
  f.alerts.autoAnswer = features::AlertAnswer::cancel;
  f.select(Section::lists, std::nullopt, f.list(domain::ReadyMadeListID::social).id);
  f.trigger(Case::delete_);
  ASSERT_EQ(f.alerts.requests().size(), 1u);
  // The Block names come from the model, so they may be translated too. Only the joining word is
  // written out here.
  const std::string joined = f.block(Copy::Blocks::deepWork()).name + " und " + f.block(Copy::Blocks::windDown()).name;
  EXPECT_EQ(f.alerts.alerts()[0].informativeText, Copy::Lists::deleteUsedBy(joined));
  EXPECT_NE(f.alerts.alerts()[0].informativeText.find(" und "), std::string::npos);
}

TEST(MainMenu, theListAlertJoinsTheNamesInTheInterfaceLanguage) {
  // The pattern selects the German suite by name, and the child's result becomes the result of
  // this case.
  EXPECT_TRUE(testsupport::passInLanguage("de", "MainMenuInGerman.*"));
}

// ---- The Breathe menu's hot keys and the ticks -------------------------------------------------

TEST(MainMenu, breatheNowAndFocusNowShowTheHotKeysAfterTheRefresh) {
  MenuFixture f(Seed::running);
  QAction& breatheNow = f.item(Case::breatheNow);
  QAction& focusNow = f.item(Case::focusNow);
  // The seed's default keys, before any setting is changed.
  EXPECT_EQ(breatheNow.shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_B));
  EXPECT_EQ(focusNow.shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_F));

  // Qt calls this modifier Meta, but the item's text says Super, so the text cannot be Qt's own
  // rendering of the shortcut. The part after the tab is what a menu shows in its key column.
  EXPECT_EQ(breatheNow.text().toStdString(), Copy::Menus::breatheNow() + "\tCtrl+Alt+Super+B");

  // The key and its text change in the same refresh.
  const blocking::HotKey controlShiftK(40, blocking::HotKey::commandKey | blocking::HotKey::shiftKey);
  f.model->update([&](appcore::MacSettings& s) { s.breatheShortcut = controlShiftK; });
  EXPECT_EQ(breatheNow.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
  EXPECT_EQ(breatheNow.text().toStdString(), Copy::Menus::breatheNow() + "\tCtrl+Shift+K");
  // With no key set, the shortcut must be empty and the tab must go from the text too, leaving the
  // bare title.
  f.model->update([](appcore::MacSettings& s) {
    s.breatheShortcut.reset();
    s.focusShortcut.reset();
  });
  EXPECT_TRUE(breatheNow.shortcut().isEmpty());
  EXPECT_TRUE(focusNow.shortcut().isEmpty());
  EXPECT_EQ(breatheNow.text().toStdString(), Copy::Menus::breatheNow());
  EXPECT_EQ(focusNow.text().toStdString(), Copy::Menus::focusNow());

  // A command without a hot key still works from the menu. Breathe Now asks for a breath with the
  // session chosen in the settings, not for the picker.
  f.trigger(Case::breatheNow);
  EXPECT_EQ(f.opened.back(), Window::breathe(f.model->settings->session()));
  f.trigger(Case::focusNow);
  EXPECT_EQ(*f.router.sheet, Sheet::focus());
}

TEST(MainMenu, theSectionAndTheKeyWindowAreTicked) {
  MenuFixture f(Seed::running, /*withWindows=*/true);
  // Goes through every section and compares every item each time, so a tick left behind on the
  // previous section would fail.
  for (Section shown : domain::allCases<Section>()) {
    f.trigger(MenuCommand::show(shown));
    EXPECT_EQ(*f.router.section, shown);
    for (Section s : domain::allCases<Section>())
      EXPECT_EQ(f.item(MenuCommand::show(s)).isChecked(), s == shown) << domain::rawValue(s);
  }

  f.trigger(Case::breatheWindow);
  // The ticks follow the key window, and a window becomes key only once its activation event has
  // been handled.
  turn();
  // Checks that the activation really happened before judging the ticks that depend on it.
  ASSERT_TRUE(f.windows->isKey(Window::breathe()));
  EXPECT_TRUE(f.item(Case::breatheWindow).isChecked());
  EXPECT_FALSE(f.item(Case::mainWindow).isChecked());
  f.trigger(Case::mainWindow);
  turn();
  ASSERT_TRUE(f.windows->isKey(Window::main()));
  EXPECT_FALSE(f.item(Case::breatheWindow).isChecked());
  EXPECT_TRUE(f.item(Case::mainWindow).isChecked());
}

// ---- Commands that open something ----------------------------------------------------------------

TEST(MainMenu, windowAndSheetCommandsGoThroughTheRouter) {
  MenuFixture f(Seed::running);
  // Stands in for the coordinator, which this fixture does not have: the orb command only has to
  // call the router's callback, once.
  int shrinks = 0;
  f.router.shrinkBreatheWindow = [&] { ++shrinks; };
  // An empty section means that none is checked, while an empty sheet means that the command must
  // leave no sheet open.
  struct Row {
    MenuCommand command;
    std::optional<Window> window;
    std::optional<Section> section;
    std::optional<Sheet> sheet;
  };
  const domain::SessionKey groundThree{domain::BreathStyle::ground, domain::BreathLength::three};
  const std::vector<Row> rows{
      {Case::about, Window::settings(Router::SettingsPane::about), {}, {}},
      {Case::settings, Window::settings(), {}, {}},
      {MenuCommand::breathe(groundThree), Window::breathe(groundThree), {}, {}},
      {Case::keyboardShortcuts, Window::keyboardShortcuts(), {}, {}},
      {Case::newBlock, Window::main(), Section::blocks, Sheet::newBlock()},
      {Case::newList, Window::main(), Section::lists, Sheet::newList()},
  };
  for (const Row& row : rows) {
    // What the previous row left is cleared, so each command has to produce its own window request
    // and sheet.
    f.opened.clear();
    f.router.sheet.set(std::nullopt);
    f.trigger(row.command);
    ASSERT_FALSE(f.opened.empty());
    EXPECT_EQ(f.opened.back(), *row.window);
    if (row.section) { EXPECT_EQ(*f.router.section, *row.section); }
    EXPECT_EQ(*f.router.sheet, row.sheet);
  }
  f.trigger(Case::find);
  EXPECT_EQ(*f.router.section, Section::lists);
  // Find does more than show the lists: it also raises the flag that asks for the search field to
  // take the focus.
  EXPECT_TRUE(*f.router.focusListSearch);
  f.trigger(Case::floatingOrb);
  EXPECT_EQ(shrinks, 1);
}

TEST(MainMenu, helpDifferencesAndFeedbackOpenTheirLinks) {
  MenuFixture f(Seed::running);
  using Call = appcore::FakeSystemSetup::Call;
  // The fake setup records each address instead of opening it, so no browser or mail program
  // starts. In the feedback link the spaces of the subject are percent-encoded.
  for (const auto& [command, url] : std::vector<std::pair<Case, std::string>>{
           {Case::help, Copy::website("faq")},
           {Case::differences, Copy::website("mac")},
           {Case::feedback, "mailto:support@vossa.example?subject=Vossa%20for%20Linux"}}) {
    f.trigger(command);
    ASSERT_FALSE(f.setup->calls.empty());
    EXPECT_EQ(f.setup->calls.back(), Call::openURL(url));
  }
  // The rows above build their expectation with the same Copy function the application uses. This
  // line pins the finished address.
  EXPECT_EQ(Copy::website("faq"), "https://vossa.example/faq");

  // Each of these must give no link: nothing at all, no at sign, nothing before it, nothing after
  // it, a space, a query already attached, an empty part between two dots, and two at signs.
  for (const char* address : {"", "support", "@vossa.example", "support@", "sup port@vossa.example",
                              "support@vossa.example?cc=x", "support@vossa..example", "a@b@c"})
    EXPECT_FALSE(MainMenuController::feedbackLink(address)) << address;
}

// ---- Standard actions ----------------------------------------------------------------------------

TEST(MainMenu, standardActionsGoToTheirReceivers) {
  MenuFixture f(Seed::running);
  // Check for Updates: only while updates are offered.
  EXPECT_FALSE(f.enabled(Case::checkForUpdates));
  // Changes only the fake. validateAll() then brings the items up to date before they are read.
  f.updates.setAvailable(true);
  f.menu->validateAll();
  ASSERT_TRUE(f.enabled(Case::checkForUpdates));
  f.trigger(Case::checkForUpdates);
  EXPECT_EQ(f.updates.checks(), 1);

  // Hide Others and Show All: the other applications, through the workspace.
  platform::RunningApp ours{::getpid(), "app.vossa.Vossa"}, editor{4001, "org.example.Editor"},
      hiddenPlayer{4002, "org.example.Player"};
  // The three applications cover the three cases: this process under its real process id, a
  // visible one and one already hidden.
  hiddenPlayer.isHidden = true;
  for (const auto& app : {ours, editor, hiddenPlayer}) f.workspace.addApp(app);
  // Emptied so that only what Show All does is compared below.
  f.workspace.activated.clear();
  f.trigger(Case::hideOthers);
  // Only 4001 is hidden: the application leaves itself out, and 4002 is hidden already.
  EXPECT_EQ(f.workspace.hidden, std::vector<std::int32_t>{4001});
  f.trigger(Case::showAll);
  // Show All reaches both of the others, the visible one included, and again leaves this process
  // out.
  EXPECT_EQ(f.workspace.activated, (std::vector<std::int32_t>{4001, 4002}));

  // Edit actions go to the focused text field and are disabled without one.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit("breathe", &window);
  auto* button = new QPushButton("OK", &window);
  layout->addWidget(field);
  layout->addWidget(button);
  window.show();
  window.activateWindow();
  // A button takes the focus first, so that a focus widget exists but is no text field. All the
  // edit commands must then be disabled.
  button->setFocus();
  turn();
  for (Case c : {Case::undo, Case::redo, Case::cut, Case::copy, Case::paste, Case::selectAll})
    EXPECT_FALSE(f.enabled(c));
  field->setFocus();
  turn();
  EXPECT_TRUE(f.enabled(Case::selectAll));
  // Cut removes only what is selected, so Select All has to come first. One Undo then brings the
  // whole word back, which shows that each command reached the field's own editing.
  f.trigger(Case::selectAll);
  f.trigger(Case::cut);
  EXPECT_EQ(field->text(), "");
  f.trigger(Case::undo);
  EXPECT_EQ(field->text(), "breathe");

  // The window actions act on the active window.
  ASSERT_TRUE(f.enabled(Case::minimize));
  // The small test window is the active one, not a window of the application, so the command must
  // act on whatever window is active.
  f.trigger(Case::minimize);
  EXPECT_TRUE(window.isMinimized());

  // Services: an empty submenu.
  ASSERT_NE(f.menu->servicesMenu(), nullptr);
  EXPECT_EQ(f.item(Case::services).menu(), f.menu->servicesMenu());
  EXPECT_TRUE(f.menu->servicesMenu()->actions().isEmpty());
}

// ---- The bar and the windows ---------------------------------------------------------------------

TEST(MainMenu, theMainWindowShowsTheBarAndEveryWindowTakesTheKeys) {
  MenuFixture f(Seed::running, /*withWindows=*/true);
  QMenuBar* bar = f.menu->menu();
  ASSERT_NE(bar, nullptr);
  // The order of the titles matters as well as their presence, so whole vectors are compared.
  std::vector<std::string> titles;
  for (QAction* top : bar->actions()) titles.push_back(top->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{Copy::Menus::vossa(), Copy::Menus::file(), Copy::Menus::edit(),
                                              Copy::Menus::view(), Copy::Menus::breathe(), Copy::Menus::window(),
                                              Copy::Menus::help()}));
  ASSERT_NE(f.menu->windowsMenu(), nullptr);
  EXPECT_EQ(f.menu->windowsMenu()->title().toStdString(), Copy::Menus::window());
  ASSERT_NE(f.menu->helpMenu(), nullptr);
  EXPECT_EQ(f.menu->helpMenu()->title().toStdString(), Copy::Menus::help());

  f.router.show(Window::breathe());
  // Main is asked for last, after the breathe window, so both are open while their actions are
  // compared.
  f.router.show(Window::main());
  turn();
  QWidget* main = f.windows->mainWindow();
  ASSERT_NE(main, nullptr);
  // The bar was built in the fixture's constructor, before any window was open. Opening the main
  // window must make it that window's child.
  EXPECT_EQ(bar->parentWidget(), main);
  // The breathe window shows no bar, so its shortcuts work only if the actions are added to the
  // window itself. The hidden item is checked as well, because it appears in no menu.
  for (QWidget* window : {main, static_cast<QWidget*>(f.windows->breatheWindow())}) {
    EXPECT_TRUE(window->actions().contains(f.menu->hiddenBiggerTextItem())) << window->objectName().toStdString();
    EXPECT_TRUE(window->actions().contains(&f.item(Case::newBlock))) << window->objectName().toStdString();
  }
  // Every item answers in every window.
  for (std::size_t i = 0; i < f.menu->commands().size(); ++i) {
    QAction* item = f.menu->item(f.menu->commands()[i]);
    ASSERT_NE(item, nullptr);
    // The application-wide context lets a key work whichever window is active. Bigger Text comes
    // up twice in this loop, but item() finds the visible entry both times; the hidden one's
    // context is checked in the text size case.
    EXPECT_EQ(item->shortcutContext(), Qt::ApplicationShortcut);
  }
  // Attaching again adds nothing twice.
  const auto before = main->actions().size();
  // The main window was already attached when it opened, so the number of its actions must not
  // grow.
  f.menu->attach(*main);
  EXPECT_EQ(main->actions().size(), before);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
