// The sheet host: the size rule, which sheet each value makes with which inputs, the one close
// action and the focus safety check's confirm, the presets acting only on their own sheets, values
// naming what is gone, and a shown sheet kept across later changes of the window state.

#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/FocusSheet.h>
#include <VossaFeatures/Lists/ListEditorSheet.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetHost.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <support/EndingKit.h>

#include <ComponentTesting.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::Router;
using Sheet = appcore::Router::Sheet;
using domain::FocusSession;
using domain::FocusSetup;
using domain::Mode;
namespace testing_support = design::testing_support;

// ---- Size

TEST(SheetHostSize, EditorsFollowTheWindowsHeightWithinTheirBoundsAndTheOthersAre520Wide) {
  const UUID id;
  // An editor is 50 points shorter than the window, held between 320 and an upper bound. At 300
  // the 250 left over is raised to 320, at 600 both editors get 550, and at 900 the 850 left over
  // is cut to 820 for a block and 720 for a list.
  const struct {
    double height;
    SheetHost::Size block;
    SheetHost::Size list;
  } rows[] = {
      {300, {560, 320}, {560, 320}},
      {600, {560, 550}, {560, 550}},
      {900, {560, 820}, {560, 720}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.height);
    const MainWindowMetrics metrics{{1100, row.height}};
    EXPECT_EQ(SheetHost::size(Sheet::newBlock(), metrics), row.block);
    EXPECT_EQ(SheetHost::size(Sheet::editBlock(id), metrics), row.block);
    EXPECT_EQ(SheetHost::size(Sheet::newList(), metrics), row.list);
    EXPECT_EQ(SheetHost::size(Sheet::editList(id), metrics), row.list);
    // No height of their own: std::nullopt leaves it to the content, so the window's height must
    // make no difference in any row.
    for (const Sheet& other : {Sheet::focus(), Sheet::safetyCheck(id), Sheet::safetyCheck(std::nullopt),
                               Sheet::endEarly(id, std::nullopt), Sheet::emergencyExit(std::nullopt, id)})
      EXPECT_EQ(SheetHost::size(other, metrics), (SheetHost::Size{520, std::nullopt})) << other.id();
  }
}

// ---- The host over the firm seed (Deep Work runs, firm, at 10:48)

struct Kit : endingtest::EndingKit {
  Kit() : EndingKit(appcore::Seed::firm) {}

  UUID list() const { return seeded->model->lists->front().id; }
  // One value of every case, naming things that exist.
  std::vector<Sheet> everySheet() const {
    // The order is a contract with EachPresetActsOnlyOnItsOwnSheet, which names sheets by index: 0
    // is newBlock, 2 editList, 3 newList, 4 the block's safety check, 6 endEarly and 7
    // emergencyExit. Add new values at the end, or move those numbers along.
    return {Sheet::newBlock(),          Sheet::editBlock(deepWork()),
            Sheet::editList(list()),    Sheet::newList(),
            Sheet::safetyCheck(deepWork()), Sheet::safetyCheck(std::nullopt),
            Sheet::endEarly(deepWork(), std::nullopt), Sheet::emergencyExit(deepWork(), std::nullopt),
            Sheet::focus()};
  }
  // Puts the value in the router first, as for a shown sheet, so that closing has something to
  // clear. The host works on this kit's router and state, so it must go before the kit does.
  std::unique_ptr<SheetHost> host(const Sheet& sheet, MainWindowMetrics metrics = {{1100, 740}}) {
    router.sheet.set(sheet);
    return std::make_unique<SheetHost>(sheet, model(), router, state, metrics);
  }

  Router router;
  MainWindowState state;
};

// Gives nullptr when the sheet is of another type or there is no content, so callers assert on it
// first.
template <class T>
T* as(const std::unique_ptr<SheetHost>& host) {
  return dynamic_cast<T*>(host->content());
}

// What a sheet was made with, as far as the presets and the inputs reach it.
std::string inputs(SheetHost& host) {
  std::ostringstream out;
  QWidget* content = host.content();
  if (auto* list = dynamic_cast<ListEditorSheet*>(content)) {
    out << "list focusesWebsites=" << list->focusesWebsites() << " text=" << *list->draft().websiteText
        << " websites=" << list->draft().list->websites.size();
  } else if (auto* check = dynamic_cast<SafetyCheckSheet*>(content)) {
    out << "check " << (check->subject().asBlock() ? "block" : "focus") << " ticked=" << check->checked();
  } else if (auto* ending = dynamic_cast<EndingSheet*>(content)) {
    out << "ending kind=" << int(ending->kind()) << " step=" << int(ending->step())
        << " at=" << ending->previewElapsed().value_or(-1) << " source=" << ending->source().has_value();
  } else if (auto* focus = dynamic_cast<FocusSheet*>(content)) {
    out << "focus duration=" << int(focus->setup().duration) << " ultraHard=" << focus->setup().ultraHard;
  } else if (auto* block = dynamic_cast<BlockEditorSheet*>(content)) {
    out << "block focusesName=" << block->focusesName() << " new=" << block->conditions().isNew;
  } else {
    out << "none";
  }
  return out.str();
}

TEST(SheetHost, EachPresetActsOnlyOnItsOwnSheet) {
  Kit k;
  // Set before the plain looks are taken, so that the baseline already shows which sheet picks the
  // website up.
  k.state.pendingWebsite.set("news.example");
  const std::vector<Sheet> sheets = k.everySheet();
  std::vector<std::string> plain;
  for (const Sheet& sheet : sheets) plain.push_back(inputs(*k.host(sheet)));
  // The pending website is put in the text field but not yet added: the draft has as many websites
  // as the stored list.
  EXPECT_EQ(plain[2], "list focusesWebsites=0 text=news.example websites=" +
                          std::to_string(k.model().list(k.list())->websites.size()))
      << "editList takes the pending website";
  EXPECT_EQ(plain[3], "list focusesWebsites=0 text= websites=0") << "newList ignores it";

  const std::size_t stored = k.model().list(k.list())->websites.size();
  // What a preset changes, by sheet. breathAt(30) freezes the breath at 30 s in both ending sheets
  // and leaves the step at 0, while confirm() moves the step to 1 with no frozen time, printed as
  // -1. websiteTyped() adds its website to the draft, so a list storing 3 would show 4, and the
  // field is empty in place of the pending website.
  const struct {
    SheetPreview preview;
    std::size_t changed;  // index in everySheet()
    std::string look;
  } presets[] = {
      {SheetPreview::breathAt(30), 6, "ending kind=0 step=0 at=30 source=1"},
      {SheetPreview::breathAt(30), 7, "ending kind=1 step=0 at=30 source=1"},
      {SheetPreview::confirm(), 6, "ending kind=0 step=1 at=-1 source=1"},
      {SheetPreview::confirm(), 7, "ending kind=1 step=1 at=-1 source=1"},
      {SheetPreview::checked(), 4, "check block ticked=1"},
      {SheetPreview::nameFocused(), 0, "block focusesName=1 new=1"},
      {SheetPreview::websiteTyped("typed.example"), 2,
       "list focusesWebsites=1 text= websites=" + std::to_string(stored + 1)},
  };
  for (const SheetPreview& preview : {SheetPreview::breathAt(30), SheetPreview::confirm(), SheetPreview::checked(),
                                     SheetPreview::nameFocused(), SheetPreview::websiteTyped("typed.example")}) {
    k.state.sheetPreview.set(preview);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      SCOPED_TRACE(sheets[i].id());
      // Starts from the look without a preset and is replaced just where the table has this preset
      // with this sheet. Under checked(), index 4 becomes ticked=1, while index 5, the focus
      // safety check, must stay as it was.
      std::string expected = plain[i];
      for (const auto& p : presets)
        if (p.preview == preview && p.changed == i) expected = p.look;
      EXPECT_EQ(inputs(*k.host(sheets[i])), expected);
    }
  }
  // Nothing was stored on the way: a preset only prepares a sheet.
  EXPECT_EQ(k.model().list(k.list())->websites.size(), stored);
}

TEST(SheetHost, EveryCloseClearsTheRouterThenThePendingWebsite) {
  Kit k;
  // Finds the way to cancel the sheet the host made. The closures hold raw pointers into the
  // host's content, so they must run while the host is alive.
  const auto cancelOf = [](SheetHost& host) -> std::function<void()> {
    QWidget* content = host.content();
    if (auto* list = dynamic_cast<ListEditorSheet*>(content)) return [list] { list->scaffold()->cancelButton()->click(); };
    if (auto* check = dynamic_cast<SafetyCheckSheet*>(content))
      return [check] { check->scaffold()->cancelButton()->click(); };
    if (auto* ending = dynamic_cast<EndingSheet*>(content)) return [ending] { ending->keep(); };
    if (auto* focus = dynamic_cast<FocusSheet*>(content)) return [focus] { focus->scaffold()->cancelButton()->click(); };
    auto* block = dynamic_cast<BlockEditorSheet*>(content);
    return [block] { block->cancelButton()->click(); };
  };
  for (const Sheet& sheet : k.everySheet()) {
    SCOPED_TRACE(sheet.id());
    // Set again in each round, because the close of the round before cleared it, and before
    // listening starts, so that this change is not heard.
    k.state.pendingWebsite.set("news.example");
    const std::unique_ptr<SheetHost> host = k.host(sheet);
    std::vector<std::string> heard;
    // Notes whether the website is still there at the moment the router changes, which is what
    // proves the order: clearing the website first would give a bare "sheet" entry. Listening
    // starts after host(), which sets the router itself.
    Connection routerHeard = k.router.sheet.changed.connect([&](const auto&) {
      heard.push_back(std::string("sheet") + (k.state.pendingWebsite.get() ? " (website)" : ""));
    });
    Connection websiteHeard = k.state.pendingWebsite.changed.connect([&](const auto&) { heard.push_back("website"); });
    cancelOf(*host)();
    EXPECT_EQ(heard, (std::vector<std::string>{"sheet (website)", "website"}));
    // Both listeners write to heard, which ends with this round, and the next round sets both
    // values again.
    routerHeard.disconnect();
    websiteHeard.disconnect();
  }
}

TEST(SheetHost, TheFocusSafetyChecksConfirmReturnsToTheFocusSheetInUltraHardMode) {
  Kit k;
  // Differs from the expected setup in the mode and the flag after it, which separates what
  // confirming changes from what it carries over: the long duration, the list and the last flag.
  const FocusSetup prefill(FocusSession::Duration::long_, {k.list()}, Mode::gentle, false, true);
  k.state.focusPrefill.set(prefill);
  k.state.pendingWebsite.set("news.example");
  const std::unique_ptr<SheetHost> host = k.host(Sheet::safetyCheck(std::nullopt));
  auto* check = as<SafetyCheckSheet>(host);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(check->subject().asBlock(), nullptr);
  dynamic_cast<QCheckBox*>(check->checkbox()->formWidget())->click();
  check->scaffold()->defaultButton()->click();

  // Confirming swaps one sheet for another, so this does not count as a close and the pending
  // website stays.
  EXPECT_EQ(k.router.sheet.get(), std::optional<Sheet>(Sheet::focus()));
  EXPECT_EQ(k.state.pendingWebsite.get(), std::optional<std::string>("news.example"));
  const FocusSetup expected(FocusSession::Duration::long_, {k.list()}, Mode::firm, true, true);
  EXPECT_EQ(k.state.focusPrefill.get(), std::optional<FocusSetup>(expected));
  // The focus sheet that follows starts from it, not from the model's own setup.
  const std::unique_ptr<SheetHost> focus = k.host(Sheet::focus());
  ASSERT_NE(as<FocusSheet>(focus), nullptr);
  EXPECT_EQ(as<FocusSheet>(focus)->setup(), expected);
  EXPECT_FALSE(k.model().focus->has_value()) << "nothing started yet";
}

TEST(SheetHost, TheBlockSafetyChecksConfirmTurnsUltraHardModeOnAndCloses) {
  Kit k;
  ASSERT_FALSE(k.model().block(k.deepWork())->ultraHard);
  k.state.sheetPreview.set(SheetPreview::checked());
  const std::unique_ptr<SheetHost> host = k.host(Sheet::safetyCheck(k.deepWork()));
  auto* check = as<SafetyCheckSheet>(host);
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(check->checked());
  check->scaffold()->defaultButton()->click();
  // For a block the change goes straight into the model and the router is emptied; the focus check
  // writes a prefill and opens another sheet.
  EXPECT_TRUE(k.model().block(k.deepWork())->ultraHard);
  EXPECT_EQ(k.router.sheet.get(), std::nullopt);
}

TEST(SheetHost, ASafetyCheckForADeletedBlockChecksTheFocusUnticked) {
  Kit k;
  // The preset asks for a ticked box, and the last check shows that it is not obeyed: with the
  // block gone, the tick must not carry over to the focus setup that takes its place.
  k.state.sheetPreview.set(SheetPreview::checked());
  const std::unique_ptr<SheetHost> host = k.host(Sheet::safetyCheck(UUID()));
  auto* check = as<SafetyCheckSheet>(host);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->subject().asBlock(), nullptr);
  EXPECT_EQ(std::get<FocusSetup>(check->subject().value), k.model().focusSetup());
  EXPECT_FALSE(check->checked());
}

TEST(SheetHost, AnEndingSheetWhoseSourceStoppedShowsItEndedAndCallsNothing) {
  Kit k;
  const std::size_t events = k.model().events->size();
  const std::unique_ptr<SheetHost> host = k.host(Sheet::endEarly(UUID(), std::nullopt));
  auto* ending = as<EndingSheet>(host);
  ASSERT_NE(ending, nullptr);
  EXPECT_EQ(ending->shownVariant(), EndingSheet::Variant::ended);
  // Moving time on must not drive the player or write an event, and the seed's running block must
  // go on as before.
  k.advance(endingtest::EndingKit::breathDone);
  EXPECT_FALSE(ending->player()->isDriven());
  EXPECT_EQ(k.model().events->size(), events);
  EXPECT_TRUE(k.running());
}

TEST(SheetHost, AValueNamingABlockOrListThatIsGoneClosesAtOnceAndSavesNothing) {
  Kit k;
  const auto blocks = *k.model().blocks;
  const auto lists = *k.model().lists;
  for (const Sheet& gone : {Sheet::editBlock(UUID()), Sheet::editList(UUID())}) {
    SCOPED_TRACE(gone.id());
    k.state.pendingWebsite.set("news.example");
    const std::unique_ptr<SheetHost> host = k.host(gone);
    EXPECT_EQ(host->content(), nullptr);
    k.advance(0);
    EXPECT_EQ(k.router.sheet.get(), std::nullopt);
  }
  // A closing already overtaken by another sheet leaves that one alone.
  const std::unique_ptr<SheetHost> stale = k.host(Sheet::editList(UUID()));
  // The router moves on before the stale host's closing gets its turn. Clearing without comparing
  // values would take the new list sheet away here.
  k.router.sheet.set(Sheet::newList());
  k.advance(0);
  EXPECT_EQ(k.router.sheet.get(), std::optional<Sheet>(Sheet::newList()));
  EXPECT_EQ(*k.model().blocks, blocks);
  EXPECT_EQ(*k.model().lists, lists);
}

TEST(SheetHost, TheWindowsMetricsReachTheSheetAndTheEditorsFollowThem) {
  Kit k;
  const std::unique_ptr<SheetHost> host = k.host(Sheet::editList(k.list()), {{1000, 600}});
  // The metrics are placed in the content widget's environment, where the sheet can read them, and
  // not just kept by the host.
  EXPECT_EQ(design::environmentEntry(host->content(), mainWindowMetrics), (MainWindowMetrics{{1000, 600}}));
  EXPECT_EQ(host->sizeHint(), QSize(560, 550));
  // 900 less 50 is 850, cut to the list editor's 720; the width stays 560.
  host->setMetrics({{1000, 900}});
  EXPECT_EQ(design::environmentEntry(host->content(), mainWindowMetrics), (MainWindowMetrics{{1000, 900}}));
  EXPECT_EQ(host->sizeHint(), QSize(560, 720));
  // Content-tall sheets: 520 wide, as tall as the sheet asks.
  const std::unique_ptr<SheetHost> focus = k.host(Sheet::focus());
  EXPECT_EQ(focus->sizeHint().width(), 520);
  EXPECT_EQ(focus->sizeHint().height(), focus->content()->heightForWidth(520));
}

// ---- In the main window

TEST(SheetHost, AShownEditorKeepsItsDraftWhenTheWindowStateChanges) {
  Kit k;
  auto window = testing_support::host();
  // The view has its own window state, so the test uses view->state() from here on and not the
  // kit's.
  auto* view = new MainWindowView(k.model(), k.router, SectionViews::standard(), sheetHost());
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view);
  window->resize(1100, 740);
  window->show();
  QApplication::processEvents();

  // Must come before the sheet is set: the editor takes the pending website when it is made.
  view->state().pendingWebsite.set("news.example");
  k.router.sheet.set(Sheet::editList(k.list()));
  ASSERT_NE(view->sheet(), nullptr);
  auto* host = dynamic_cast<SheetHost*>(view->sheet()->content());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(view->sheet()->size(), QSize(560, 690));
  auto* editor = dynamic_cast<ListEditorSheet*>(host->content());
  ASSERT_NE(editor, nullptr);
  // The address is kept to show later that the draft is the same object, not an equal copy.
  ListEditorDraft* draft = &editor->draft();
  domain::AppList renamed = *draft->list;
  renamed.name = "Renamed";
  draft->list.set(renamed);

  // A newly made editor would pick these changes up: the other website in its field, or the
  // preset's website in its list.
  view->state().pendingWebsite.set("other.example");
  view->state().sheetPreview.set(SheetPreview::websiteTyped("typed.example"));
  QApplication::processEvents();
  ASSERT_NE(view->sheet(), nullptr);
  EXPECT_EQ(view->sheet()->content(), host);
  EXPECT_EQ(host->content(), editor);
  EXPECT_EQ(&editor->draft(), draft);
  EXPECT_EQ(draft->list->name, "Renamed");
  // Still the website the editor opened with: neither the later value nor the emptied field that
  // the preset gives a new editor.
  EXPECT_EQ(*draft->websiteText, "news.example");

  // A taller window: the editor grows with it, the draft stays.
  window->resize(1100, 900);
  QApplication::processEvents();
  EXPECT_EQ(view->sheet()->size(), QSize(560, 720));
  EXPECT_EQ(&editor->draft(), draft);
  window.reset();
  QApplication::processEvents();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
