/*
 * Checks the layout, locking and accessibility of settings rows and sections by building real
 * widgets in a fixed-width window and reading back their geometry, palettes, accessible names and
 * one drawn pixel. Each test makes its rows first, puts them in a pane's column, then shows the
 * pane, which settles the layout before anything is measured. The lock is set as an environment
 * entry on the window, and the rows beneath it are expected to follow. Widgets placed in the
 * column belong to the window and go when the pane leaves scope.
 */
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// A pane at the base text size, 360 pt wide.
struct Pane {
  QWidget window;
  QVBoxLayout* column;

  Pane() {
    // Pins the text scale so that the point measurements in the tests don't vary with the
    // machine's own text size.
    setVossaSystemTextScale(&window, 1.0);
    column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    // With 20 pt margins on both sides, the column has 320 pt for its contents.
    window.setFixedWidth(360);
  }
  // Call this after the widgets are added: the stretch goes in last and takes up spare height, so
  // rows keep their own. Activating the layout at once lets a test read geometry without running
  // the event loop.
  void show() {
    column->addStretch();
    window.show();
    window.adjustSize();
    window.layout()->activate();
  }
};

// An accessory that is one solid square, to read its drawn opacity from a picture.
QWidget* solidSquare() {
  auto* square = new QWidget;
  square->setFixedSize(24, 24);
  // A plain child widget paints no background of its own unless this is set.
  square->setAutoFillBackground(true);
  QPalette p = square->palette();
  // Without a colour group, this sets the colour for the disabled state too, so the square stays
  // black when the lock disables its row's accessory.
  p.setColor(QPalette::Window, Qt::black);
  square->setPalette(p);
  return square;
}

// Reads the pixel at the middle of `part` as drawn in the window. The image has one pixel per
// point, so a widget position serves directly as a pixel index. Drawing only the children leaves
// out the window's own background.
QRgb centrePixel(QWidget& window, QWidget* part) {
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.pixel(part->mapTo(&window, part->rect().center()));
}

TEST(SettingsSection, ASeparatorFollowsEveryShownRowButTheLast) {
  struct Case {
    int rows;
    std::vector<int> hidden;
    int separators;
  };
  // Separators number one less than the shown rows, and never below zero. With four rows and 1 and
  // 2 hidden, rows 0 and 3 remain, so only row 0 has one.
  const Case cases[] = {{1, {}, 0}, {4, {}, 3}, {4, {3}, 2}, {4, {1, 2}, 1}, {4, {0, 1, 2, 3}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.hidden.size() << " hidden");
    std::vector<QWidget*> rows;
    for (int i = 0; i < c.rows; ++i) rows.push_back(new SettingsRow(QStringLiteral("Row %1").arg(i), std::nullopt));
    Pane pane;
    auto* section = new SettingsSection({std::nullopt}, rows);
    pane.column->addWidget(section);
    pane.show();
    for (int i : c.hidden) rows[static_cast<std::size_t>(i)]->hide();
    EXPECT_EQ(section->visibleSeparators(), c.separators);
    for (int i : c.hidden) rows[static_cast<std::size_t>(i)]->show();
    EXPECT_EQ(section->visibleSeparators(), c.rows - 1);
    // A row the caller deletes counts as absent.
    delete rows.back();
    // The row count drops by one: four rows leave three and so two separators, while a single row
    // leaves none, where the plain sum would give -1.
    EXPECT_EQ(section->visibleSeparators(), std::max(0, c.rows - 2));
    EXPECT_EQ(section->items().size(), std::size_t(c.rows - 1));
  }
}

TEST(SettingsSection, TheHeadingStands6PointsAboveTheCardInsetAndIsAnnouncedAsAHeading) {
  Pane pane;
  auto* untitled = new SettingsSection({std::nullopt}, {new SettingsRow(QStringLiteral("Sounds"), std::nullopt)});
  auto* titled = new SettingsSection({QStringLiteral("Focus")}, {new SettingsRow(QStringLiteral("Sounds"), std::nullopt)});
  pane.column->addWidget(untitled);
  pane.column->addWidget(titled);
  pane.show();
  EXPECT_EQ(untitled->cardView()->y(), 0);
  EXPECT_FALSE(untitled->titleLabel()->isVisible());
  QLabel* heading = titled->titleLabel();
  // QRect's bottom() is the last row inside the rectangle, so 1 is added to reach the edge before
  // the 6 pt gap.
  EXPECT_EQ(titled->cardView()->y(), heading->geometry().bottom() + 1 + 6);
  EXPECT_EQ(heading->contentsRect().left(), 12);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(heading)->role(), QAccessible::Heading);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(heading)->text(QAccessible::Name), QStringLiteral("Focus"));
  EXPECT_EQ(heading->font().weight(), QFont::DemiBold);
  // The rows sit 14 pt inside the card.
  EXPECT_EQ(titled->items()[0]->x(), 14);
  EXPECT_EQ(titled->items()[0]->width(), titled->cardView()->width() - 28);
}

TEST(SettingsRow, TheLockDisablesAndFadesAccessoriesAndGreysLabelsWhileSubtitlesKeepTheirColours) {
  bool on = true;
  // Both lambdas refer to `on`, which is declared before the pane and so outlives the switch
  // placed in it.
  const Binding<bool> binding([&on] { return on; }, [&on](const bool& v) { on = v; });
  auto* sw = new VossaSwitch({binding, QStringLiteral("Lock settings"), SwitchSize::small}, nullptr);
  auto* withSwitch = new SettingsRow(
      {QStringLiteral("Lock settings"), QStringLiteral("Needs the helper"), true}, sw);
  auto* square = solidSquare();
  auto* withSquare = new SettingsRow({QStringLiteral("Grace"), QStringLiteral("Before a Block starts"), false}, square);
  auto* callerDisabled = solidSquare();
  // Disabled by the caller before the row receives it, to show that unlocking doesn't enable it
  // again.
  callerDisabled->setEnabled(false);
  auto* withDisabled = new SettingsRow({QStringLiteral("Older"), std::nullopt, false}, callerDisabled);
  Pane pane;
  auto* section = new SettingsSection({QStringLiteral("Blocking")}, {withSwitch, withSquare, withDisabled});
  pane.column->addWidget(section);
  pane.show();

  struct Expected {
    bool locked;
    VossaColor label;
    double opacity;
  };
  // Unlocked comes round a second time to show that lifting the lock restores colours, opacity and
  // enabled state.
  for (const Expected& x : {Expected{false, Palette::textPrimary, 1.0}, Expected{true, Palette::textSecondary, 0.5},
                            Expected{false, Palette::textPrimary, 1.0}}) {
    SCOPED_TRACE(x.locked ? "locked" : "unlocked");
    setEnvironmentEntry(&pane.window, vossaSettingsLocked, x.locked);
    for (SettingsRow* row : {withSwitch, withSquare, withDisabled}) {
      EXPECT_EQ(row->isLocked(), x.locked);
      EXPECT_EQ(row->accessoryOpacity(), x.opacity);
      EXPECT_EQ(row->labelText()->palette().color(QPalette::WindowText), x.label.resolve(row));
    }
    EXPECT_EQ(sw->formWidget()->isEnabled(), !x.locked);
    EXPECT_EQ(square->isEnabled(), !x.locked);
    EXPECT_FALSE(callerDisabled->isEnabled());
    // The black square over the card's fill: the fill shows through by as much as the square fades.
    const QColor card = Palette::surface1.resolve(square);
    const QRgb drawn = centrePixel(pane.window, square);
    // Black adds nothing, so a card channel of 200 under a square at 0.5 should read about 100,
    // and 0 at full opacity. The 3 levels allow for rounding.
    EXPECT_NEAR(qRed(drawn), (1 - x.opacity) * card.red(), 3);
    EXPECT_NEAR(qGreen(drawn), (1 - x.opacity) * card.green(), 3);
    EXPECT_EQ(withSwitch->subtitleText()->palette().color(QPalette::WindowText), Palette::noticeText.resolve(withSwitch));
    EXPECT_EQ(withSquare->subtitleText()->palette().color(QPalette::WindowText),
              Palette::textSecondary.resolve(withSquare));
  }
  // A row placed under a locked pane reads the lock at once.
  setEnvironmentEntry(&pane.window, vossaSettingsLocked, true);
  auto* late = new SettingsRow({QStringLiteral("Late"), std::nullopt, false}, solidSquare());
  // The row gets its parent only here, and the lock isn't set again afterwards.
  pane.column->insertWidget(0, late);
  EXPECT_TRUE(late->isLocked());
  EXPECT_FALSE(late->accessory()->isEnabled());
}

TEST(SettingsRow, IsOneElementAtLeast40TallAValueNeverWrapsAndTheShortFormHasNothingTrailing) {
  auto* value = new SettingsValue({QStringLiteral("Every 15 minutes")});
  auto* withValue = new SettingsRow(
      {QStringLiteral("How often Vossa checks that it is still allowed to block your distracting apps"),
       QStringLiteral("A shorter wait uses a little more power"), false},
      value);
  auto* shortRow = new SettingsRow(QStringLiteral("Version"), std::nullopt);
  Pane pane;
  pane.column->addWidget(withValue);
  pane.column->addWidget(shortRow);
  pane.show();

  EXPECT_EQ(value->size(), value->sizeHint());
  EXPECT_EQ(value->textLabel()->width(), QFontMetrics(value->textLabel()->font()).horizontalAdvance(value->value().text));
  // The value at the trailing edge, 12 pt after the label, which wraps to make room.
  QLabel* label = withValue->labelText();
  EXPECT_EQ(value->mapTo(withValue, QPoint(value->width(), 0)).x(), withValue->width());
  EXPECT_EQ(label->mapTo(withValue, QPoint(label->width(), 0)).x() + 12, value->mapTo(withValue, QPoint()).x());
  EXPECT_GE(label->height(), 2 * QFontMetrics(label->font()).lineSpacing());

  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(withValue);
  EXPECT_EQ(element->text(QAccessible::Name),
            QStringLiteral("How often Vossa checks that it is still allowed to block your distracting apps, "
                           "A shorter wait uses a little more power, Every 15 minutes"));
  // The row's name already carries label, subtitle and value, so no child is exposed to be read a
  // second time.
  EXPECT_EQ(element->childCount(), 0);

  EXPECT_EQ(shortRow->accessory(), nullptr);
  EXPECT_EQ(shortRow->height(), 40);
  // With no accessory, neither its width nor the 12 pt gap is held back from the label.
  EXPECT_EQ(shortRow->labelText()->width(), shortRow->width());
  EXPECT_EQ(shortRow->labelText()->palette().color(QPalette::WindowText), Palette::textPrimary.resolve(shortRow));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(shortRow)->text(QAccessible::Name), QStringLiteral("Version"));
}

}  // namespace VOSSA_FILE
}  // namespace
