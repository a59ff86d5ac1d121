/*
 * Checks the drawn substitutes for window parts: the toolbar looks and search field alone, then
 * the whole drawn window. The first tests place buttons in a small host window and compare sizes,
 * pixels and clicks with native controls on and off. The later ones share a fixture that puts a
 * WindowStandIn over a model, a router and a window state; they change one of those and read the
 * view back. Control runs mainly from that shared state to the view, so clicks on the pictures
 * must leave it unchanged, while a sheet's Cancel and the footer's Fix do act.
 */
#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/PhonePromo.h>
#include <VossaFeatures/SidebarView.h>
#include <VossaFeatures/WindowStandIn.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vossa;
using namespace vossa::features;
using appcore::Router;
using Section = appcore::Router::Section;
using Sheet = appcore::Router::Sheet;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

class WindowStandIns : public ts::DesignTest {};

// A toolbar's button: an icon-only "plus" or a text beside an icon, with its tool tip, name and
// action.
QToolButton* toolbarButton(bool withText, int& clicks) {
  // The button starts without a parent and is owned by the window once rowOf() adds it to the
  // layout. `clicks` is held by reference, so the counter has to outlive the button.
  auto* button = new QToolButton;
  QPixmap plus(13, 13);
  plus.fill(Qt::transparent);
  {
    QPainter painter(&plus);
    // Two bars 3 wide cover pixels 5 to 7 of 13 and cross at the icon's middle. Red makes tinting
    // visible: the test of the drawn circle expects the text colour at that spot.
    painter.fillRect(5, 0, 3, 13, Qt::red);
    painter.fillRect(0, 5, 13, 3, Qt::red);
  }
  button->setIcon(QIcon(plus));
  button->setIconSize(QSize(13, 13));
  button->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  button->setText(withText ? QStringLiteral("Focus now…") : QStringLiteral("New Block"));
  button->setToolTip(QStringLiteral("New Block"));
  button->setAccessibleName(QStringLiteral("New Block"));
  QObject::connect(button, &QToolButton::clicked, [&clicks] { ++clicks; });
  return button;
}

// A window in native or drawn controls with the buttons in a row.
std::unique_ptr<QWidget> rowOf(const std::vector<QWidget*>& buttons, bool native) {
  auto window = ts::host();
  // The choice of controls is set on the window before the buttons join it, so they take it from
  // their new parent.
  design::setVossaRendersNativeControls(window.get(), native);
  auto* row = new QHBoxLayout(window.get());
  // The alignment keeps the layout from stretching a button over its cell, so the sizes the tests
  // read are the ones the button asks for.
  for (QWidget* button : buttons) row->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
  row->addStretch();
  window->resize(400, 80);
  QApplication::processEvents();
  return window;
}

TEST_F(WindowStandIns, WithNativeControlsTheToolbarLooksLeaveTheButtonAsItIs) {
  for (const bool withText : {false, true}) {
    SCOPED_TRACE(withText ? "capsule" : "circle");
    // Declared before `window`, so it is still there when the window destroys the buttons that
    // refer to it.
    int clicks = 0;
    QToolButton* plain = toolbarButton(withText, clicks);
    QToolButton* decorated = toolbarButton(withText, clicks);
    // The cast gives both branches of the conditional one common pointer type.
    ToolbarStandIn* look = withText ? static_cast<ToolbarStandIn*>(new ToolbarCapsuleStandIn(decorated))
                                    : new ToolbarCircleStandIn(decorated);
    auto window = rowOf({plain, decorated}, true);
    EXPECT_TRUE(look->native());
    // The sizes are asserted first, since comparing pictures of different sizes would only hide
    // the real cause.
    ASSERT_EQ(decorated->size(), plain->size());
    EXPECT_EQ(ts::picture(*decorated), ts::picture(*plain));
  }
}

TEST_F(WindowStandIns, WithoutNativeControlsTheButtonsAreDrawnAndStillWork) {
  int clicks = 0;
  QToolButton* circleButton = toolbarButton(false, clicks);
  QToolButton* capsuleButton = toolbarButton(true, clicks);
  // Taken before a look is attached, as the reference for the return to native controls at the end
  // of the test.
  const QSize ownSize = circleButton->sizeHint();
  auto* circle = new ToolbarCircleStandIn(circleButton);
  auto* capsule = new ToolbarCapsuleStandIn(capsuleButton);
  auto window = rowOf({circleButton, capsuleButton}, false);
  ASSERT_FALSE(circle->native());
  ASSERT_FALSE(capsule->native());

  EXPECT_EQ(circleButton->size(), QSize(32, 32));
  EXPECT_EQ(capsuleButton->height(), 32);
  EXPECT_EQ(capsuleButton->width(), capsule->drawnSize().width());
  EXPECT_GT(capsuleButton->width(), 24 + 13 + 6);  // 12 pt each side, the icon, the text
  // Both buttons raise the same counter, so one click on each must give exactly 2.
  circleButton->click();
  capsuleButton->click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(circleButton->toolTip(), QStringLiteral("New Block"));
  EXPECT_EQ(circleButton->accessibleName(), QStringLiteral("New Block"));

  // Drawn: the circle's surface in its middle's corner-free band, its icon tinted, the outside clear.
  const design::EnvironmentValues e = design::environment(circleButton);
  const QImage image = ts::picture(*circleButton);
  // The circle is 32 across with its centre at 16, 16. The point 6, 16 is 10 from the centre, so
  // inside the radius of 16, and it is left of the 13-wide icon, which starts near 9.5. It
  // therefore shows the bare surface.
  EXPECT_TRUE(ts::near(image.pixel(6 * ts::scale, 16 * ts::scale), ts::premultiplied(design::Palette::surface2.resolve(e)), 3));
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);  // outside the circle
  const QRgb mark = image.pixel(16 * ts::scale, 16 * ts::scale);
  EXPECT_TRUE(ts::near(mark, ts::premultiplied(design::Palette::textPrimary.resolve(e)), 6)) << QColor(mark).name().toStdString();

  // Back in native controls: the button's own sizes again.
  design::setVossaRendersNativeControls(window.get(), true);
  QApplication::processEvents();
  EXPECT_TRUE(circle->native());
  // Zero is a widget's default minimum size, so this shows that the drawn look's 32-point
  // constraint has been lifted. Only then can the layout give the button its old size.
  EXPECT_EQ(circleButton->minimumSize(), QSize(0, 0));
  EXPECT_EQ(circleButton->size(), ownSize);
}

TEST_F(WindowStandIns, SearchShowsThePlaceholderWhileEmptyElseTheTextAsItStands) {
  // Default values are enough here, because the look is computed from a text and an environment
  // without any widget.
  const design::EnvironmentValues e;
  struct Case {
    QString text;
    QString shown;
    bool placeholder;
  };
  // The second text holds a tag and an ampersand, which must come through unchanged and not be
  // read as markup or a shortcut.
  for (const Case& c : {Case{QString(), QStringLiteral("Search"), true},
                        Case{QStringLiteral("<i>read</i> & play"), QStringLiteral("<i>read</i> & play"), false}}) {
    SCOPED_TRACE(c.shown.toStdString());
    const SearchStandIn::Look look = SearchStandIn::Look::make(c.text, e);
    EXPECT_EQ(look.text, c.shown);
    EXPECT_EQ(look.textColor(e), (c.placeholder ? design::Palette::textSecondary : design::Palette::textPrimary).resolve(e));
    EXPECT_DOUBLE_EQ(look.textRect.left(), look.symbolRect.right() + SearchStandIn::spacing);
  }

  auto window = ts::host();
  auto* search = new SearchStandIn({QStringLiteral("news")}, window.get());
  search->adjustSize();
  EXPECT_EQ(search->size(), QSize(220, 32));
  EXPECT_EQ(search->focusPolicy(), Qt::NoFocus);
  // The label names the field and stays "Search", while the text in it is reported as the value.
  const std::optional<design::AccessibleElement> element = design::accessibleElement(search);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->label, QStringLiteral("Search"));
  EXPECT_EQ(element->value, std::optional<QString>(QStringLiteral("news")));
}


// ---- The drawn window

class DrawnWindowTest : public ts::DesignTest {
 protected:
  // The drawn window over `model`, filling a top-level window of w x h without native controls.
  WindowStandIn* show(appcore::AppModel& model, int w, int h) {
    // Replacing `window` destroys an earlier host and the view inside it, so a pointer from a
    // previous show() is no longer valid after this line.
    window = ts::host();
    design::setVossaRendersNativeControls(window.get(), false);
    window->resize(w, h);
    auto* view = new WindowStandIn(model, router, state, MainWindowMetrics{{double(w), double(h)}},
                                   SectionViews::standard(), sheetHost(), window.get());
    view->setGeometry(0, 0, w, h);
    view->show();
    QApplication::processEvents();
    return view;
  }

  // A widget's rectangle in the drawn window's coordinates.
  static QRect in(const WindowStandIn& view, const QWidget& widget) {
    // mapTo() requires `view` to be an ancestor of `widget`.
    return QRect(widget.mapTo(&view, QPoint(0, 0)), widget.size());
  }

  // Members are destroyed in reverse order, so the window and its view go before the state, the
  // router and the models they work on. `kit` also has to precede `kitModel`, whose initializer
  // calls it.
  featuretest::SeededModel seeded{appcore::Seed::firm, "UTC", 10, 0};
  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> kitModel = kit.makeModel();
  Router router;
  MainWindowState state;
  std::unique_ptr<QWidget> window;
};

TEST_F(DrawnWindowTest, TheLayersTakeTheirPlacesAtEveryWindowSize) {
  struct Case {
    int w, h;
  };
  for (const Case& c : {Case{820, 560}, Case{1100, 740}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    WindowStandIn* view = show(*seeded.model, c.w, c.h);
    // The content is what remains beside a 220-wide sidebar and below a 52-high title bar. A
    // window of 820 x 560 leaves 600 x 508.
    EXPECT_EQ(in(*view, *view->content()), QRect(220, 52, c.w - 220, c.h - 52));
    EXPECT_EQ(in(*view, *view->toasts()), in(*view, *view->content()));
    EXPECT_EQ(in(*view, *view->titleBar()), QRect(220, 0, c.w - 220, 52));
    EXPECT_EQ(in(*view, *view->sidebar()), QRect(0, 0, 220, c.h));
    // The sidebar's card 8 pt in, its column 10 pt further: the window buttons' row, then the rows.
    EXPECT_EQ(in(*view, *view->windowButtons()), QRect(18, 18, 184, 38));
    for (std::size_t i = 0; i < view->sectionRows().size(); ++i) {
      const QRect row = in(*view, *view->sectionRows()[i]);
      // A row is 28 high and the step is 29, which leaves 1 point between rows. The third row,
      // with i = 2, starts at 18 + 38 + 1 + 58 = 115.
      EXPECT_EQ(row, QRect(18, 18 + 38 + 1 + static_cast<int>(i) * 29, 184, 28)) << i;
    }
    // The phone card at the card's foot; no setup problem in this seed, so no footer.
    EXPECT_FALSE(view->problem()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the 1
    // added here and in the checks of right().
    EXPECT_EQ(in(*view, *view->phone()).bottom() + 1, c.h - 18);
    // The title bar's row: the sidebar button 12 pt in, the title 12 pt after it, the toolbar
    // 16 pt from the trailing edge, all centred on the bar.
    EXPECT_EQ(in(*view, *view->sidebarButton()), QRect(232, 10, 32, 32));
    EXPECT_EQ(in(*view, *view->title()).left(), 232 + 32 + 12);
    EXPECT_EQ(in(*view, *view->toolbar()).right() + 1, c.w - 16);
    const QRect toolbar = in(*view, *view->toolbar());
    // Centring is checked without a division, so an odd remainder cannot be rounded away. A
    // toolbar 32 high must start at 10, as 2 * 10 + 32 = 52.
    EXPECT_EQ(2 * toolbar.top() + toolbar.height(), 52);

    // Only the metrics change here, not the widget's geometry, and the layers must follow at once.
    // From 820 x 560 they become 920 x 620, so the content is 920 - 220 = 700 wide and 620 - 52 =
    // 568 high.
    view->setMetrics(MainWindowMetrics{{double(c.w + 100), double(c.h + 60)}});
    EXPECT_EQ(in(*view, *view->content()), QRect(220, 52, c.w - 120, c.h + 8));
    // The views inside read the drawn window's size and state.
    EXPECT_EQ(design::environmentEntry(view->content(), mainWindowMetrics), view->metrics());
    // The entry must point at the very state object given to the window, so the views inside and
    // the window share one state.
    EXPECT_EQ(design::environmentEntry(view->content(), mainWindowState), &state);
    window.reset();
  }
}

TEST_F(DrawnWindowTest, TheTitleAndTheSelectedRowFollowTheRoutersSection) {
  WindowStandIn* view = show(*seeded.model, 820, 560);
  for (const Section section : {Section::today, Section::blocks, Section::lists, Section::breathe, Section::insights}) {
    // The row and the title are read straight after the change, with no event pass between, so the
    // view has to update within set().
    router.section.set(section);
    EXPECT_EQ(view->selectedRow(), section);
    EXPECT_EQ(view->title()->text(), QString::fromStdString(sectionTitle(section)));
    const std::optional<design::AccessibleElement> element = design::accessibleElement(view->title());
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->traits.isHeader);
    EXPECT_EQ(element->label, view->title()->text());
  }
  // The pictures carry no identifier and are no elements.
  for (QWidget* picture : {view->windowButtons(), view->sidebarButton(), view->sectionRows()[0]}) {
    EXPECT_TRUE(picture->objectName().isEmpty());
    EXPECT_TRUE(design::isAccessibilityHidden(picture));
    EXPECT_EQ(picture->focusPolicy(), Qt::NoFocus);
  }
}

TEST_F(DrawnWindowTest, TheSheetCardIsPlacedByTheSheetsPlannedHeight) {
  const UUID id = UUID();
  struct Case {
    double h;
    Sheet sheet;
    double planned;
    double top;
  };
  // A card starts 58 down while at least 22 stay free below it; otherwise it is centred. In 740, a
  // card of 360 leaves 322 below and keeps 58, but one of 690 would overrun by 8, so it gets (740
  // - 690) / 2 = 25. In 340 the card is 320 high and the remaining 20 are split into 10 and 10.
  const Case cases[] = {
      {740, Sheet::newBlock(), 690, 25},      {740, Sheet::focus(), 360, 58},
      {1000, Sheet::editBlock(id), 820, 58},  {1000, Sheet::newList(), 720, 58},
      {560, Sheet::safetyCheck(), 360, 58},   {560, Sheet::editList(id), 510, 25},
      {800, Sheet::newList(), 720, 58},  // 800 - 58 - 720 is exactly 22
      {340, Sheet::newBlock(), 320, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.id() + " at " + std::to_string(c.h));
    EXPECT_EQ(SheetCardPlacement::plan(c.h, c.sheet), (SheetCardPlacement::Plan{c.planned, c.top}));
  }
  // A card taller than the window would get a negative offset from centring, so the offset stops
  // at 0.
  EXPECT_EQ(SheetCardPlacement::plan(200, Sheet::newBlock()).topInset, 0) << "never above the window's top";
}

TEST_F(DrawnWindowTest, TheRoutersSheetShowsInACentredCardThatFollowsTheRouter) {
  WindowStandIn* view = show(*seeded.model, 1100, 740);
  EXPECT_EQ(view->sheetCard(), nullptr);
  router.sheet.set(Sheet::focus());
  // Events are processed between setting the sheet and reading the card's geometry, so pending
  // layout work is done.
  QApplication::processEvents();
  QWidget* card = view->sheetCard();
  ASSERT_NE(card, nullptr);
  QWidget* content = view->sheetContent();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->objectName(), QStringLiteral("sheet.host"));
  EXPECT_EQ(content->parentWidget(), card);
  EXPECT_EQ(content->size(), card->size());
  EXPECT_EQ(card->width(), 520);  // the focus sheet's width
  EXPECT_EQ(card->y(), 58);
  // The card runs from 290 to 810 in a window of 1100. QRect::center() works on whole pixels and
  // gives 549, so half a point is added and a difference of up to 1 allowed.
  EXPECT_NEAR(card->geometry().center().x() + 0.5, 550, 1);

  // Another sheet replaces the card's content; the sheet's own Cancel clears the router.
  router.sheet.set(Sheet::newBlock());
  QApplication::processEvents();
  ASSERT_NE(view->sheetContent(), nullptr);
  // A new sheet brings a new card, so `card` belongs to the earlier one; from here the card is
  // asked for afresh through the view.
  EXPECT_NE(view->sheetCard(), card);
  EXPECT_EQ(view->sheetCard()->y(), 25);
  auto* editor = view->sheetContent()->findChild<BlockEditorSheet*>();
  ASSERT_NE(editor, nullptr);
  editor->cancelButton()->click();
  // The click has to clear the router and remove the card directly, as no events are processed
  // before these checks.
  EXPECT_FALSE(router.sheet.get());
  EXPECT_EQ(view->sheetCard(), nullptr);
  EXPECT_TRUE(window->isVisible()) << "the sheet's Cancel closed the window";
}

TEST_F(DrawnWindowTest, TheAlertShowsWhileDeletingBlockNamesABlockOfTheModel) {
  WindowStandIn* view = show(*seeded.model, 1100, 740);
  const domain::Block deepWork = seeded.block("Deep Work");
  state.deletingBlock.set(deepWork.id);
  AlertStandIn* alert = view->alert();
  ASSERT_NE(alert, nullptr);
  // panel() is in the alert's own coordinates, so it is moved by the alert's position to compare
  // it with the window's centre.
  const QRectF panel = alert->panel().translated(QPointF(in(*view, *alert).topLeft()));
  EXPECT_DOUBLE_EQ(panel.width(), 260);
  EXPECT_NEAR(panel.center().x(), 550, 0.5);
  // The panel sits 60 above the middle: 370 - 60 = 310 in a window 740 high.
  EXPECT_NEAR(panel.center().y(), 740 / 2.0 - 60, 0.5);
  EXPECT_EQ(alert->look().title, QStringLiteral("Delete Deep Work?"));
  EXPECT_EQ(design::accessibleElement(alert)->label, QStringLiteral("Delete Deep Work?"));
  // Its parts stack inside the panel: the icon, the title, the detail, then the two buttons.
  const AlertStandIn::Look look = alert->look();
  EXPECT_EQ(look.icon.size(), QSizeF(56, 56));
  EXPECT_LT(look.titleRect.bottom(), look.detailRect.top());
  EXPECT_LT(look.detailRect.bottom(), look.cancelRect.top());
  EXPECT_DOUBLE_EQ(look.cancelRect.width(), look.confirmRect.width());
  EXPECT_DOUBLE_EQ(look.confirmRect.right(), 260 - 16);
  EXPECT_DOUBLE_EQ(look.size.height(), look.cancelRect.bottom() + 16);

  // A user's name is shown as it stands.
  std::vector<domain::Block> blocks = *seeded.model->blocks;
  // The list is edited as a copy and then assigned as a whole, which is the change the view reacts
  // to. The alert is fetched again afterwards instead of using the older pointer.
  for (domain::Block& b : blocks)
    if (b.id == deepWork.id) b.name = "<b>x</b>";
  appcore::AppModelTestAccess::assign(seeded.model->blocks, blocks);
  ASSERT_NE(view->alert(), nullptr);
  EXPECT_EQ(view->alert()->look().title, QStringLiteral("Delete <b>x</b>?"));

  // No alert for an identifier that names no Block, once the Block is gone, or once cleared.
  state.deletingBlock.set(UUID());
  EXPECT_EQ(view->alert(), nullptr);
  state.deletingBlock.set(deepWork.id);
  ASSERT_NE(view->alert(), nullptr);
  // This removes the Block from the local copy only; the alert goes when the shortened list is
  // assigned to the model.
  std::erase_if(blocks, [&](const domain::Block& b) { return b.id == deepWork.id; });
  appcore::AppModelTestAccess::assign(seeded.model->blocks, blocks);
  EXPECT_EQ(view->alert(), nullptr);
  EXPECT_EQ(state.deletingBlock.get(), std::optional<UUID>(deepWork.id)) << "the window writes no state";
}

TEST_F(DrawnWindowTest, ClicksOnThePicturesChangeNothingAndTheFootersFixRunsOnce) {
  // Accessibility is the one permission switched off, so it is the problem the footer has to name
  // further down.
  blocking::BlockingHealth health{.accessibility = false, .loginItem = blocking::LoginItemState::enabled};
  appcore::AppModelTestAccess::assign(kitModel->health, health);
  // A Block of the kit's model, waiting for its delete confirmation.
  domain::Block block = seeded.block("Deep Work");
  // This test runs on the kit's model because kit.setup records the system calls made through it.
  // The Block is borrowed from the seeded model so that an alert can show.
  appcore::AppModelTestAccess::assign(kitModel->blocks, std::vector<domain::Block>{block});
  WindowStandIn* view = show(*kitModel, 1100, 740);
  // The section and the pending deletion form the baseline that the clicks below must not move.
  // The test also needs this section's toolbar to show its search field.
  router.section.set(Section::lists);
  state.deletingBlock.set(block.id);
  QApplication::processEvents();
  ASSERT_NE(view->alert(), nullptr);
  ASSERT_NE(view->toolbar()->search(), nullptr);
  ASSERT_TRUE(view->toolbar()->search()->isVisible());

  // Targets are kept as points in the window's coordinates, so a click is aimed at a place and not
  // sent to a chosen widget.
  const auto centreOf = [&](const QWidget& widget) { return widget.mapTo(window.get(), widget.rect().center()); };
  // The look's button rectangles count from the panel's corner, so that corner is found in window
  // coordinates first and the button centres are added to it.
  const QPoint alertAt = view->alert()->mapTo(window.get(), view->alert()->panel().topLeft().toPoint());
  std::vector<std::pair<std::string, QPoint>> pictures = {
      {"window buttons", view->windowButtons()->mapTo(window.get(), QPoint(14, 19))},
      {"sidebar button", centreOf(*view->sidebarButton())},
      {"search field", centreOf(*view->toolbar()->search())},
      {"alert's Cancel", alertAt + view->alert()->look().cancelRect.center().toPoint()},
      {"alert's Delete", alertAt + view->alert()->look().confirmRect.center().toPoint()},
  };
  for (QWidget* row : view->sectionRows()) pictures.emplace_back("a section row", centreOf(*row));
  // Remembered as a position in the call log: first to show that the pictures made no call, later
  // to cut out just the calls made by Fix.
  const std::size_t callsBefore = kit.setup->calls.size();
  for (const auto& [name, at] : pictures) {
    SCOPED_TRACE(name);
    ts::clickInWindow(*window, at);
    // Checked after every single click, so the trace names the picture that caused a change.
    EXPECT_EQ(router.section.get(), Section::lists);
    EXPECT_EQ(state.deletingBlock.get(), std::optional<UUID>(block.id));
    EXPECT_FALSE(router.sheet.get());
  }
  EXPECT_EQ(kit.setup->calls.size(), callsBefore);

  // The footer names the first problem, and its Fix runs that problem's fix once.
  ASSERT_TRUE(view->problem()->isVisible());
  EXPECT_EQ(view->problem()->value().text, QString::fromStdString(copy::Copy::Window::fixAccessibility()));
  EXPECT_LE(in(*view, *view->problem()).bottom() + 1 + WindowStandIn::footerGap, in(*view, *view->phone()).top());
  auto* fix = ts::descendant<QPushButton>(*view->problem());
  ASSERT_NE(fix, nullptr);
  // The pending deletion is still set here, so Fix has to work while the alert is showing.
  ts::clickInWindow(*window, centreOf(*fix));
  // Comparing everything logged since `callsBefore` with a list of one call fails if Fix does
  // nothing, runs twice or opens another pane.
  EXPECT_EQ(std::vector<appcore::FakeSystemSetup::Call>(kit.setup->calls.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                                         kit.setup->calls.end()),
            std::vector<appcore::FakeSystemSetup::Call>{
                appcore::FakeSystemSetup::Call::open(appcore::SystemSettingsPane::accessibility)});

  // The problem gone, the footer goes.
  health.accessibility = true;
  appcore::AppModelTestAccess::assign(kitModel->health, health);
  // No events are processed after the assignment, so the footer must hide as soon as the model's
  // health changes.
  EXPECT_FALSE(view->problem()->isVisible());
}

}  // namespace VOSSA_FILE
}  // namespace
