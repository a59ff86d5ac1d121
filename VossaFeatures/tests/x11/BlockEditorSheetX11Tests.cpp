// The Block sheet on the private X server, presented over a plain window as every sheet is (its
// picture kept in review/): a new Block given a name typed with the keyboard, two days ticked and
// a list chosen from the add menu with the pointer, then Return, is stored and closes the sheet
// once; Escape in a second sheet stores nothing.

#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetPresentation.h>

#include <x11/X11Testing.h>

#include <support/BlockKit.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/Weekday.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
using featuretest::BlockKit;

bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}
bool clickOn(QWidget* widget) { return clickAt(widget->mapToGlobal(widget->rect().center())); }

// A sheet for a new Block over the window, presented as the main window's sheets are; `close`
// counts and dismisses.
struct Shown {
  int closes = 0;
  QPointer<SheetPresentation> presentation;
  BlockEditorSheet* sheet = nullptr;

  Shown(appcore::AppModel& model, QWidget& window) {
    sheet = new BlockEditorSheet(
        model,
        [this] {
          ++closes;
          if (presentation) presentation->dismiss();
        },
        std::make_unique<BlockEditorDraft>(model, std::nullopt, std::nullopt), true);
    presentation = new SheetPresentation(sheet, &window, 560, 640, [] {});
    presentation->present();
  }
  ~Shown() { delete presentation.data(); }
  bool ready() {
    return eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }) &&
           eventually([&] { return presentation->isActiveWindow(); });
  }
};

TEST(BlockEditorSheetX11, ANewBlockTypedTickedAndSavedWithReturnIsStoredOnce) {
  BlockKit kit;
  const domain::AppList reading = appcore::modeltest::siteList("Reading", {"news.example"});
  kit.use({}, {reading});

  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  design::setVossaRendersNativeControls(window.get(), true);
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 40, 900, 860);
  window->show();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  {
    Shown shown(kit.model, *window);
    ASSERT_TRUE(shown.ready());
    EXPECT_EQ(shown.presentation->width(), 560);
    BlockEditorSheet& sheet = *shown.sheet;
    BlockEditorDraft& draft = sheet.draft();

    // The name, typed into its field.
    ASSERT_TRUE(clickOn(sheet.form()->nameField()->formWidget()));
    ASSERT_TRUE(eventually([&] { return sheet.form()->nameField()->formWidget()->hasFocus(); }));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "Evenings"}));
    ASSERT_TRUE(eventually([&] { return draft.name() == "Evenings"; })) << "typed: " << draft.name();

    // Two days, ticked with the pointer; the days it had are unticked first.
    const domain::WeekdaySet before = draft.block->schedule.days;
    DayToggles& days = *sheet.form()->dayToggles();
    for (int i = 0; i < 7; ++i) {
      if (!before.contains(days.day(i))) continue;
      ASSERT_TRUE(clickOn(days.toggles()[static_cast<std::size_t>(i)]));
      ASSERT_TRUE(eventually([&] { return !draft.block->schedule.days.contains(days.day(i)); }));
    }
    const domain::WeekdaySet two{days.day(1), days.day(3)};
    for (const int i : {1, 3}) ASSERT_TRUE(clickOn(days.toggles()[static_cast<std::size_t>(i)]));
    ASSERT_TRUE(eventually([&] { return draft.block->schedule.days == two; }));

    // The list, from the add menu.
    auto* tool = dynamic_cast<QToolButton*>(sheet.listChips()->addMenu()->formWidget());
    ASSERT_NE(tool, nullptr);
    bool clickedItem = false;
    WhenShown choose(tool->menu(), [&] {
      QAccessibleInterface* item = findByName(QAccessible::queryAccessibleInterface(tool->menu()), "Reading");
      clickedItem = item && clickAt(item->rect().center());
    });
    ASSERT_TRUE(clickOn(tool));
    ASSERT_TRUE(eventually([&] { return draft.block->listIDs == std::vector<UUID>{reading.id}; }));
    EXPECT_TRUE(clickedItem);
    eventually([] { return false; }, std::chrono::milliseconds(300));

    QDir().mkpath(QStringLiteral("review"));
    EXPECT_TRUE(QApplication::primaryScreen()
                    ->grabWindow(shown.presentation->winId())
                    .save(QStringLiteral("review/block-editor-x11.png")));

    // Return, with the keyboard back in the name field.
    ASSERT_TRUE(clickOn(sheet.form()->nameField()->formWidget()));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(eventually([&] { return shown.closes == 1; }));
    eventually([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(shown.closes, 1);
    EXPECT_FALSE(shown.presentation->isVisible());
    ASSERT_EQ(kit.model.blocks->size(), 1u);
    const domain::Block stored = kit.model.blocks->front();
    EXPECT_EQ(stored.name, "Evenings");
    EXPECT_EQ(stored.schedule.days, two);
    EXPECT_EQ(stored.listIDs, std::vector<UUID>{reading.id});
  }

  // A second sheet: typed into, then Escape stores nothing.
  ASSERT_TRUE(activate(*window));
  Shown second(kit.model, *window);
  ASSERT_TRUE(second.ready());
  ASSERT_TRUE(clickOn(second.sheet->form()->nameField()->formWidget()));
  ASSERT_TRUE(xdotool({"type", "--delay", "20", "Mornings"}));
  ASSERT_TRUE(eventually([&] { return second.sheet->draft().name() == "Mornings"; }));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(eventually([&] { return second.closes == 1; }));
  EXPECT_TRUE(eventually([&] { return !second.presentation->isVisible(); }));
  ASSERT_EQ(kit.model.blocks->size(), 1u) << "nothing more stored";
  EXPECT_EQ(kit.model.blocks->front().name, "Evenings");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
