/*
 * Lays out a row of equally wide tiles, each with a number above its label, in one of two styles.
 * The row's set() drives everything: it matches incoming numbers to existing tiles by id, reuses
 * or builds tiles, drops the rest and then positions them by hand, because the row has no layout
 * object. Each tile stacks its two texts in a QVBoxLayout and, in the window style, keeps a card
 * widget that lives in the tile's parent. Height follows from width throughout, so the tile list
 * must be current before the row is measured.
 */
#include <VossaDesign/Numbers.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include "RoleLabel.h"

#include <QVBoxLayout>

#include <algorithm>

namespace vossa::design {

using role_label_detail::RoleLabel;

namespace {
namespace VOSSA_FILE {

MacTypeRole valueRole(NumbersStyle style) {
  return style == NumbersStyle::popover ? MacTypeRole::popoverNumeral : MacTypeRole::numeral;
}

MacTypeRole labelRole(NumbersStyle style) {
  return style == NumbersStyle::popover ? MacTypeRole::subheadline : MacTypeRole::callout;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Tile

const QString StatTile::dash = QString(QChar(0x2014));

// The layout and both labels must exist before set() runs, because it writes margins, roles and
// texts through them without checking.
StatTile::StatTile(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The label wraps, so a narrower tile can be taller; a parent layout takes that into account
  // only with this flag set.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  valueText_ = new RoleLabel(MacTypeRole::numeral, std::nullopt, Palette::textPrimary, this);
  labelText_ = new RoleLabel(MacTypeRole::subheadline, std::nullopt, Palette::textSecondary, this);
  labelText_->setWordWrap(true);
  labelText_->setWordsFit(true);
  column->addWidget(valueText_);
  column->addWidget(labelText_);
  set(value_);
}

void StatTile::set(Value value) {
  using namespace VOSSA_FILE;
  // The steps below read the member, since the parameter is moved from here. The constructor
  // passes a copy of value_, so this is not a self-move there.
  value_ = std::move(value);
  const bool window = value_.style == NumbersStyle::window;
  layout()->setContentsMargins(window ? sideInset : 0, window ? verticalInset : 0, window ? sideInset : 0,
                               window ? verticalInset : 0);
  valueText_->setRole(valueRole(value_.style));
  // A missing number shows the dash, in the secondary colour so that it reads as absent.
  valueText_->setColor(value_.number.value ? Palette::textPrimary : Palette::textSecondary);
  valueText_->setPlainText(value_.number.value.value_or(dash));
  labelText_->setRole(labelRole(value_.style));
  labelText_->setPlainText(value_.number.label);
  updateCard();
}

QLabel* StatTile::valueLabel() const { return valueText_; }
QLabel* StatTile::textLabel() const { return labelText_; }

void StatTile::updateCard() {
  // The card is drawn by a companion in the tile's parent, so its shadow may reach beyond the
  // tile; a tile without a parent gets it once it is placed.
  const bool wanted = value_.style == NumbersStyle::window && parentWidget();
  // A card is dropped when the style no longer wants one or when it sits in a former parent. The
  // next line relies on the deletion having cleared card_.
  if (card_ && (!wanted || card_->parentWidget() != parentWidget())) delete card_.data();
  if (wanted && !card_) card_ = vossaCard(this, Palette::surface1, cardRadius, LitEdge::resting);
}

bool StatTile::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) {
    updateCard();
    role_label_detail::refreshAfterParentChange(this);
  }
  return QWidget::event(e);
}

// ---- Row

int TodayNumbers::spacing(NumbersStyle style) { return style == NumbersStyle::popover ? 8 : 12; }

TodayNumbers::TodayNumbers(Value value, QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  set(std::move(value));
}

void TodayNumbers::set(Value value) {
  value_ = std::move(value);
  // The previous tiles become a pool to draw from; what is still in it after the loop has no
  // number any more.
  std::vector<StatTile*> old = tiles_;
  tiles_.clear();
  for (const TodayNumber& number : value_.numbers) {
    // A claimed slot is set to null, so two numbers with the same id never share a tile: with one
    // old tile, the first takes it and the second gets a new one.
    const auto same = std::find_if(old.begin(), old.end(), [&](StatTile* t) { return t && t->value().number.id == number.id; });
    StatTile* tile = nullptr;
    if (same != old.end()) {
      tile = *same;
      *same = nullptr;
      tile->set({number, value_.style});
    } else {
      tile = new StatTile({number, value_.style}, this);
      // Qt leaves a child hidden when it is created after its parent was shown.
      if (isVisible()) tile->show();
    }
    tiles_.push_back(tile);
  }
  for (StatTile* gone : old) {
    if (!gone) continue;
    // Deletion waits for the event loop, so the tile is hidden now to keep it from showing over
    // the new row.
    gone->hide();
    gone->deleteLater();
  }
  AccessibleElement element = AccessibleElement::ignoringChildren(value_.accessibilityText);
  element.traits.isStaticText = true;
  setAccessibleElement(this, element);
  updateGeometry();
  // The row may keep its size, in which case no resize event would come to place the new tiles.
  placeTiles();
}

int TodayNumbers::tileWidth(int width) const {
  const int count = static_cast<int>(tiles_.size());
  if (count == 0) return 0;
  // For a width of 300 with three window tiles, (300 - 12 * 2) / 3 gives 92. Division rounds down,
  // so a few pixels can stay free at the end of the row.
  return std::max(0, (width - spacing(value_.style) * (count - 1)) / count);
}

int TodayNumbers::heightForWidth(int width) const {
  const int each = tileWidth(width);
  int height = 0;
  for (const StatTile* tile : tiles_) height = std::max(height, tile->heightForWidth(each));
  return height;
}

QSize TodayNumbers::sizeFor(QSize (QWidget::*tileSize)() const) const {
  int widest = 0;
  for (const StatTile* tile : tiles_) widest = std::max(widest, (tile->*tileSize)().width());
  const int count = static_cast<int>(tiles_.size());
  // Tiles share one width, so the widest sets it for them all: three popover tiles of 60 need 3 *
  // 60 + 8 * 2 = 196, which tileWidth() turns back into 60.
  const int width = count == 0 ? 0 : count * widest + spacing(value_.style) * (count - 1);
  return QSize(width, heightForWidth(width));
}

QSize TodayNumbers::sizeHint() const { return sizeFor(&QWidget::sizeHint); }
QSize TodayNumbers::minimumSizeHint() const { return sizeFor(&QWidget::minimumSizeHint); }

void TodayNumbers::placeTiles() {
  const int each = tileWidth(width());
  const int gap = spacing(value_.style);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int x = static_cast<int>(i) * (each + gap);
    // Right to left mirrors the position: in a row 300 wide with tiles of 92, the first tile
    // starts at 208 instead of 0.
    const int left = layoutDirection() == Qt::RightToLeft ? width() - x - each : x;
    tiles_[i]->setGeometry(left, 0, each, tiles_[i]->heightForWidth(each));
  }
}

void TodayNumbers::resizeEvent(QResizeEvent* e) {
  placeTiles();
  QWidget::resizeEvent(e);
}

bool TodayNumbers::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ParentChange: role_label_detail::refreshAfterParentChange(this); break;
    case QEvent::LayoutDirectionChange: placeTiles(); break;
    case QEvent::LayoutRequest:
      // A tile's texts changed size (a new value, the environment's text size).
      updateGeometry();
      placeTiles();
      break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) updateGeometry();
      break;
  }
  return QWidget::event(e);
}

}  // namespace vossa::design
