// The mode cards' picture for vossa-design-sheet (<output>-modes.png): both selections, Gentle
// unavailable, the hover and focus previews, side by side at 600 pt and stacked at 420 pt and
// with bigger text, in the light appearance over the dark one.

#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <optional>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// Gives the cards their data; only the selection and the reason differ between examples. A reason
// makes Gentle unavailable, and std::nullopt leaves it open to pick. The Ultra Hard binding is a
// constant true and the callback is empty, so the examples hold no state of their own.
ModeCards::Value sample(BlockModeChoice selection, std::optional<QString> reason) {
  return {selection,
          {QStringLiteral("Gentle"), QStringLiteral("A breath first, then you may go on to the app.")},
          {QStringLiteral("Firm"), QStringLiteral("Blocked apps and sites stay closed until the Block ends.")},
          {QStringLiteral("Ultra Hard"),
           QStringLiteral("No unlocks, no editing and no quitting Vossa until the Block ends."),
           Binding<bool>::constant(true)},
          std::move(reason),
          QStringLiteral("Mode"),
          [](BlockModeChoice) {}};
}

// Returns a label without a parent. It gets one when its layout belongs to a widget, which for the
// two example columns is not until panel() adds them to the grid. The colour is therefore worked
// out from the dark flag here, not read from the widget tree.
QLabel* caption(const QString& words, bool dark, bool bold = false) {
  auto* label = new QLabel(words);
  label->setTextFormat(Qt::PlainText);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   (bold ? Palette::textPrimary : Palette::textSecondary).color(dark, false, false));
  label->setPalette(palette);
  return label;
}

// One example: a caption over the cards at a width, in a holder that leaves their shadows and
// focus ring room and carries a preview or a text size. The holder is fixed to the cards' size at
// that width (a layout would ask the cards for their height at its own, wider width).
void addExample(QWidget& root, QVBoxLayout& column, const QString& name, bool dark, int width,
                ModeCards::Value value, InteractionPreview preview = InteractionPreview::none,
                BiggerText bigger = {}) {
  column.addWidget(caption(name, dark));
  // The preview and text size go on the holder before the cards are made, so the height asked for
  // below already counts the bigger text.
  auto* holder = new QWidget(&root);
  setVossaInteractionPreview(holder, preview);
  setVossaBiggerText(holder, bigger);
  constexpr int margin = 8;
  auto* cards = new ModeCards(std::move(value), holder);
  // At width 600 the holder is 616 wide and the cards start at (8, 8), which leaves 8 pt free on
  // each side.
  holder->setFixedSize(width + 2 * margin, cards->heightForWidth(width) + 2 * margin);
  cards->setGeometry(margin, margin, width, cards->heightForWidth(width));
  column.addWidget(holder, 0, Qt::AlignLeft);
}

// Builds one appearance as a widget tree that never reaches the screen, then paints it to an
// image. The root lives on the stack and deletes its children on return.
QImage panel(bool dark) {
  QWidget root;
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&root, 1.0);
  auto* grid = new QGridLayout(&root);
  grid->setContentsMargins(16, 12, 16, 16);
  grid->setHorizontalSpacing(28);
  grid->setVerticalSpacing(6);
  grid->addWidget(caption(dark ? QStringLiteral("dusk (dark)") : QStringLiteral("dawn (light)"), dark, true), 0, 0);

  auto* wide = new QVBoxLayout;
  wide->setSpacing(4);
  addExample(root, *wide, QStringLiteral("side by side, 600 pt: Gentle picked"), dark, 600,
             sample(BlockModeChoice::gentle, std::nullopt));
  addExample(root, *wide, QStringLiteral("Firm picked, with its Ultra Hard row"), dark, 600,
             sample(BlockModeChoice::firm, std::nullopt));
  addExample(root, *wide, QStringLiteral("Gentle unavailable, reason above"), dark, 600,
             sample(BlockModeChoice::firm, QStringLiteral("Gentle isn't available while the Block is in Ultra Hard.")));
  addExample(root, *wide, QStringLiteral("hover preview (Gentle picked)"), dark, 600,
             sample(BlockModeChoice::gentle, std::nullopt), InteractionPreview::hover);
  addExample(root, *wide, QStringLiteral("focus preview"), dark, 600, sample(BlockModeChoice::gentle, std::nullopt),
             InteractionPreview::focused);
  // The stretch takes the spare height when the other column is taller, so the examples stay
  // packed at the top.
  wide->addStretch();
  grid->addLayout(wide, 1, 0);

  auto* narrow = new QVBoxLayout;
  narrow->setSpacing(4);
  addExample(root, *narrow, QStringLiteral("stacked, 420 pt: Firm picked"), dark, 420,
             sample(BlockModeChoice::firm, std::nullopt));
  // Here the text size causes the stacking, not the width: the cards get the same 600 pt as the
  // side by side examples.
  addExample(root, *narrow, QStringLiteral("stacked: bigger text (2 steps) at 600 pt, Gentle unavailable"), dark, 600,
             sample(BlockModeChoice::firm, QStringLiteral("Gentle isn't available while the Block is in Ultra Hard.")),
             InteractionPreview::none, BiggerText(2));
  narrow->addStretch();
  grid->addLayout(narrow, 1, 1);

  // Layout needs a shown widget and delivered events. The first pass settles the children,
  // adjustSize then fits the root to them, and the second pass delivers what that resize caused.
  root.show();
  QApplication::processEvents();
  root.adjustSize();
  QApplication::processEvents();
  // Two pixels per point: a root of 1300 x 900 gives an image of 2600 x 1800, while painting still
  // counts in points.
  QImage image(root.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  // DrawChildren leaves out the root's own background, so the image is filled with it first.
  image.fill(Palette::bg.color(dark, false, false));
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace VOSSA_FILE
}  // namespace

// Needs a running QApplication, since both panels are built from widgets.
QImage modeCardsSheet() {
  const QImage light = VOSSA_FILE::panel(false);
  const QImage dark = VOSSA_FILE::panel(true);
  // QImage sizes are in pixels, so the two panels' sizes add up here without scaling.
  QImage image(std::max(light.width(), dark.width()), light.height() + dark.height(),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(QPointF(0, 0), light);
  // The painter counts in points at ratio 2: a light panel 1800 pixels high puts the dark one at y
  // = 900.
  p.drawImage(QPointF(0, light.height() / 2.0), dark);
  return image;
}
