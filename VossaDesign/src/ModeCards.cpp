/*
 * Shows two modes as cards to choose from, side by side or stacked, with an optional reason above
 * them and a switch row in the firm card while it is picked. SideBySide does the arithmetic of the
 * arrangement, and SideBySideLayout feeds it with measured items. A card paints its own plain
 * ground, but its selected surface and focus ring reach past its edges, so they are CardHalo
 * widgets that live outside it and follow it. Clicks and plain arrows both end in
 * ModeCards::choose(), which only calls onSelect; the picture changes when the caller hands a new
 * value to set().
 */
#include <VossaDesign/ModeCards.h>

#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/Typography.h>

#include <VossaDesign/RoleText.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// An arrow the cards act on, pressed without a modifier that makes it a shortcut.
bool isPlainArrow(const QKeyEvent& event, Qt::Key key) {
  return event.key() == key && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier |
                                                      Qt::ShiftModifier));
}

// A rectangle in points on the pixel grid: its edges rounded, so neighbours share an edge.
QRect snapped(const QRectF& r) {
  // With two columns of 100.5 and no gap, the first covers 0 to 101 and the second 101 to 201.
  // Rounding the widths themselves could open a gap or an overlap.
  const QPoint topLeft(qRound(r.left()), qRound(r.top()));
  const QPoint bottomRight(qRound(r.right()), qRound(r.bottom()));
  return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

// What an item wants at an offered width (or its ideal size at none).
mode_cards_detail::SideBySide::Measure measureOf(QLayoutItem* item) {
  // The function holds the bare item pointer, so it must not be used after the layout has dropped
  // the item.
  return [item](std::optional<double> width) -> QSizeF {
    if (!width) return QSizeF(item->sizeHint());
    // Rounded down because snapping can make the card the narrower of two whole widths: a column
    // of 150.6 may end up 150 wide, and text measured at 151 could then need one more line than
    // was reserved.
    const int w = static_cast<int>(std::floor(std::max(0.0, *width)));
    return QSizeF(*width, heightAtWidth(*item, w));
  };
}

}  // namespace VOSSA_FILE
}  // namespace

namespace mode_cards_detail {

// ---- SideBySide

std::optional<double> SideBySide::columnWidth(std::optional<double> width, std::size_t cards) const {
  // Having no result means the cards are stacked. Columns need permission, a known width and at
  // least two cards.
  if (!allowsColumns || !width || cards <= 1) return std::nullopt;
  const double n = static_cast<double>(cards);
  // The gaps come off first: for a spacing of 12, two cards in 412 get (412 - 12) / 2 = 200 each.
  // One column below minColumn would mean all are, since they are equal.
  const double column = (*width - spacing * (n - 1)) / n;
  if (column < minColumn) return std::nullopt;
  return column;
}

QSizeF SideBySide::measure(std::optional<double> width, std::span<const Measure> cards) const {
  // measure() and place() both ask columnWidth(), so the height reported for a width belongs to
  // the arrangement that is then placed.
  if (const auto column = columnWidth(width, cards.size())) {
    double tallest = 0;
    for (const Measure& card : cards) tallest = std::max(tallest, card(*column).height());
    return QSizeF(*width, tallest);
  }
  double height = 0;
  double widest = 0;
  for (const Measure& card : cards) {
    const QSizeF size = card(width);
    height += size.height();
    widest = std::max(widest, size.width());
  }
  // The test for empty is needed because size() is unsigned and size() - 1 would wrap.
  if (!cards.empty()) height += spacing * static_cast<double>(cards.size() - 1);
  // Without an offered width the stack is as wide as its widest card wants to be.
  return QSizeF(width.value_or(widest), height);
}

std::vector<QRectF> SideBySide::place(const QRectF& frame, std::span<const Measure> cards) const {
  std::vector<QRectF> places;
  places.reserve(cards.size());
  if (const auto column = columnWidth(frame.width(), cards.size())) {
    // The tops line up, but each card keeps its own height and is not stretched to the tallest.
    for (std::size_t i = 0; i < cards.size(); ++i)
      places.emplace_back(frame.left() + static_cast<double>(i) * (*column + spacing), frame.top(), *column,
                          cards[i](*column).height());
    return places;
  }
  double y = frame.top();
  for (const Measure& card : cards) {
    const double height = card(frame.width()).height();
    places.emplace_back(frame.left(), y, frame.width(), height);
    y += height + spacing;
  }
  return places;
}

// ---- SideBySideLayout

SideBySideLayout::SideBySideLayout(SideBySide rule, QWidget* parent)
    : ItemListLayout(parent), rule_(std::move(rule)) {
  setContentsMargins(0, 0, 0, 0);
}

void SideBySideLayout::setRule(SideBySide rule) {
  // Compared before rule_ is replaced. The cards call this on each sync, and an unchanged rule
  // should not set off a new layout pass.
  const bool same = rule.minColumn == rule_.minColumn && rule.spacing == rule_.spacing &&
                    rule.allowsColumns == rule_.allowsColumns;
  rule_ = std::move(rule);
  if (!same) invalidate();
}

// One measure per shown item, in the order of shownItems(); setGeometry() relies on that to match
// the two by index.
std::vector<SideBySide::Measure> SideBySideLayout::measures() const {
  std::vector<SideBySide::Measure> cards;
  for (QLayoutItem* item : shownItems()) cards.push_back(VOSSA_FILE::measureOf(item));
  return cards;
}

QSize SideBySideLayout::sizeHint() const {
  // With no width offered the rule always stacks, so the ideal size is that of the stack, even
  // where columns would be allowed.
  const QSizeF size = rule_.measure(std::nullopt, measures());
  return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSize SideBySideLayout::minimumSize() const {
  int width = 0;
  // The cards can stack, so the widest minimum is enough and the widths are not added up.
  for (QLayoutItem* item : shownItems()) width = std::max(width, item->minimumSize().width());
  return QSize(width, heightForWidth(width));
}

int SideBySideLayout::heightForWidth(int width) const {
  // Rounded up, so that a fraction of a pixel does not cut off the last line.
  return static_cast<int>(std::ceil(rule_.measure(static_cast<double>(width), measures()).height()));
}

void SideBySideLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const std::vector<QLayoutItem*> shown = shownItems();
  const std::vector<SideBySide::Measure> cards = measures();
  inColumns_ = rule_.columnWidth(static_cast<double>(rect.width()), cards.size()).has_value();
  const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  const std::vector<QRectF> places = rule_.place(QRectF(rect), cards);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QRectF place = places[i];
    // Reflects the place within the rectangle. QRect::right() is left + width - 1, hence the + 1:
    // in a rectangle from 0 with a width of 100, a place from 0 to 40 moves to 99 + 1 - 40 = 60.
    if (mirrored) place.moveLeft(rect.left() + rect.right() + 1 - place.right());
    shown[i]->setGeometry(VOSSA_FILE::snapped(place));
  }
}

// ---- RadioDot

RadioDot::RadioDot(Value value, QWidget* parent) : QWidget(parent), value_(value) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The dot adds nothing for assistive tools, as the card's button carries the selected state.
  setAccessibilityHidden(this);
}

void RadioDot::set(Value value) {
  if (value.isSelected == value_.isSelected) return;
  value_ = value;
  update();
}

QSize RadioDot::sizeHint() const {
  const int side = static_cast<int>(diameter);
  return QSize(side, side);
}

void RadioDot::paint(QPainter& painter, const QRectF& rect, bool isSelected, const EnvironmentValues& e) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Centred in the rectangle at a fixed diameter, so a larger rectangle does not enlarge the dot.
  const QRectF circle(rect.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
  if (isSelected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accentText.resolve(e));
    painter.drawEllipse(circle);
  } else {
    painter.setPen(QPen(Palette::textSecondary.resolve(e), ringWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the circle shrinks by half the ring's width on each side. The
    // ring's outer edge then matches the filled dot, and selecting does not change the size.
    painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
  }
  painter.restore();
}

void RadioDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), value_.isSelected, environment(this));
}

// ---- UltraHardRow

UltraHardRow::UltraHardRow(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, topMargin, 0, 0);
  column->setSpacing(lineSpacing);
  auto* line = new QHBoxLayout;
  line->setSpacing(itemSpacing);
  title_ = new RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this);
  switch_ = new VossaSwitch({value_.option.isOn, value_.option.title, SwitchSize::small}, this);
  line->addWidget(title_, 1, Qt::AlignVCenter);
  line->addWidget(switch_, 0, Qt::AlignVCenter);
  column->addLayout(line);
  detail_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, this);
  column->addWidget(detail_);
  setAccessibleElement(this, AccessibleElement::container(QString()));
  set(value_);
  // Has to come after the switch is made, since it hooks into the widget inside it.
  watchSwitchKeys();
}

void UltraHardRow::set(Value value) {
  value_ = std::move(value);
  title_->setText(value_.option.title);
  // A hidden label takes no place in the layout, so an empty text leaves no blank line or spacing.
  title_->setVisible(!value_.option.title.isEmpty());
  detail_->setText(value_.option.detail);
  detail_->setVisible(!value_.option.detail.isEmpty());
  switch_->set({value_.option.isOn, value_.option.title, SwitchSize::small});
}

void UltraHardRow::watchSwitchKeys() {
  // The native switch is a button, which would move focus on the arrows; the cards take them.
  if (QWidget* form = switch_->formWidget()) form->installEventFilter(this);
}

bool UltraHardRow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && switch_ && watched == switch_->formWidget()) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (VOSSA_FILE::isPlainArrow(*key, Qt::Key_Left) || VOSSA_FILE::isPlainArrow(*key, Qt::Key_Right)) {
      // Handed to the row, from where it travels up through the cards as any unhandled key does.
      QApplication::sendEvent(this, key);
      // Accepted whatever the cards made of it. Returning true ends the handling here, so the
      // switch does not see a plain arrow.
      key->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void UltraHardRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Runs along the top edge, over the room that topMargin keeps free of widgets, and parts the row
  // from the label above.
  p.fillRect(QRectF(0, 0, width(), 1), Palette::line.resolve(environment(this)));
}

// ---- CardHalo

namespace {
namespace VOSSA_FILE {

// The widget a card's halo stands beside: the mode cards holding the card, else the card itself.
QWidget* anchorOf(QWidget* card) {
  // The search ends at the first window, so a card in a dialog is not tied to mode cards in the
  // window that owns the dialog.
  for (QWidget* w = card; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (dynamic_cast<ModeCards*>(w)) return w;
  return card;
}

}  // namespace VOSSA_FILE
}  // namespace

CardHalo::CardHalo(ModeCard* card, Stacking stacking, int reach, Painter painter)
    : QWidget(card), card_(card), stacking_(stacking), reach_(reach), painter_(std::move(painter)) {
  // The halo covers the card or surrounds it, so it must let clicks through to what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setAccessibilityHidden(this);
  // The halo ends up outside the card, so the card's destruction would not take it along through
  // parentage.
  connect(card, &QObject::destroyed, this, &QObject::deleteLater);
  follow();
}

void CardHalo::follow() {
  if (!card_) return;
  QWidget* anchor = VOSSA_FILE::anchorOf(card_);
  // The host is the anchor's parent, which leaves room around the card. An anchor without one, or
  // one that is a window, has to be the host itself, and the halo is then clipped at its edges,
  // since a child cannot paint outside its parent.
  QWidget* host = anchor->parentWidget() && !anchor->isWindow() ? anchor->parentWidget() : anchor;
  if (parentWidget() != host) {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    // Changing the parent hides a widget; setVisible() further down brings it back.
    setParent(host);
  }
  // Every widget from the card up to the host may move it.
  for (QWidget* w = card_; w && w != host; w = w->parentWidget()) w->installEventFilter(this);
  // Installing a filter that is already there does not double it, so follow() can run again on
  // each event.
  host->installEventFilter(this);
  const QPoint at = card_ == host ? QPoint(0, 0) : card_->mapTo(host, QPoint(0, 0));
  // With a reach of 4, a card of 200 x 100 at (10, 10) gets a halo of 208 x 108 at (6, 6).
  // paintEvent() takes the same margin off again to find the card.
  setGeometry(QRect(at, card_->size()).marginsAdded(QMargins(reach_, reach_, reach_, reach_)));
  // Asks whether the card would show once the host does, so a halo set up before the window opens
  // appears together with it.
  setVisible(card_ == host || card_->isVisibleTo(host));
  if (stacking_ == Stacking::above)
    raise();
  else if (anchor == host)
    lower();
  else
    stackUnder(anchor);
  update();
}

bool CardHalo::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
      // The host's own moves leave the halo's place inside it as it was.
      if (watched != parentWidget()) follow();
      break;
    case QEvent::ChildAdded:
      // Widgets added to the host later stack over the halo; the ring stays on top.
      if (watched == parentWidget() && stacking_ == Stacking::above) raise();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, e);
}

void CardHalo::paintEvent(QPaintEvent*) {
  if (!card_ || !painter_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Hands over the card's rectangle in the halo's coordinates. The environment is the card's,
  // because the halo sits elsewhere in the widget tree.
  painter_(p, QRectF(rect()).marginsRemoved(QMarginsF(reach_, reach_, reach_, reach_)), environment(card_));
}

// ---- ModeCardButton

ModeCardButton::ModeCardButton(QWidget* parent)
    : PlainPressButton(QString(), [](QPainter&, const QRect&, const QString&, bool, bool) {}, parent) {}

void ModeCardButton::keyPressEvent(QKeyEvent* event) {
  // Arrows belong to the cards.
  if (passArrowToGroup(*event)) return;
  PlainPressButton::keyPressEvent(event);
}

// ---- ModeCard

ModeCard::Look ModeCard::look(bool isSelected, bool isEnabled, bool isHovered) {
  // Selection wins over hovering, and a disabled card does not react to the pointer. A look
  // without a fill leaves only the border.
  if (isSelected) return Look{true, Palette::surface2};
  if (isHovered && isEnabled) return Look{false, Palette::hoverFill};
  return Look{false, std::nullopt};
}

ModeCard::ModeCard(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  button_ = new ModeCardButton(this);
  // A button is fixed to its one-line height by default: the label's lines wrap and grow it.
  QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
  grows.setHeightForWidth(true);
  button_->setSizePolicy(grows);
  auto* label = new QVBoxLayout(button_);
  label->setContentsMargins(0, 0, 0, 0);
  label->setSpacing(lineSpacing);
  auto* top = new QHBoxLayout;
  top->setSpacing(dotSpacing);
  dot_ = new RadioDot({value_.isSelected}, button_);
  name_ = new RoleText(MacTypeRole::title3, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, button_);
  top->addWidget(dot_, 0, Qt::AlignVCenter);
  top->addWidget(name_, 1, Qt::AlignVCenter);
  label->addLayout(top);
  detail_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, button_);
  label->addWidget(detail_);
  // The label's whole rectangle takes clicks: its parts let the pointer through to the button.
  for (QWidget* part : std::initializer_list<QWidget*>{dot_, name_, detail_})
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
  button_->installEventFilter(this);
  // The action is looked up at click time, so set() can replace it without a new connection.
  connect(button_, &QAbstractButton::clicked, this, [this] {
    const auto action = value_.action;  // a copy: the caller may redraw the card from it
    if (action) action();
  });

  // The row is made even without an option, bound to a constant, and sync() merely hides it.
  // event() takes row_ as the sign that the card's widgets exist. The halos are still to come at
  // this point, which is why their uses are guarded by null checks.
  row_ = new UltraHardRow({value_.ultraHard.value_or(UltraHardOption{{}, {}, Binding<bool>::constant(false)})}, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
  column->setSpacing(ultraHardGap);
  column->addWidget(button_);
  column->addWidget(row_);

  // The surface and the ring reach past the card: the shadows of an active edge and the ring's band.
  QMarginsF shadows;
  // The reach is fixed when the halo is made, so it covers the shadows of both the light and the
  // dark appearance. Joining margins keeps the larger value on each side.
  for (const bool dark : {false, true})
    shadows = shadows | DropShadows::reach(CardLayers::forEdge(LitEdge::active, dark, false).dropShadows);
  // The halo has one reach for all four sides, so the largest one counts, rounded up.
  const int shadowReach = static_cast<int>(std::ceil(std::max({shadows.left(), shadows.top(), shadows.right(),
                                                               shadows.bottom()})));
  // The painter reads value_ on each repaint and draws nothing for an unselected card, so
  // selecting needs an update() and no new halo.
  surface_ = new CardHalo(this, CardHalo::Stacking::below, shadowReach,
                          [this](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
                            if (value_.isSelected)
                              CardBackground::paint(p, r, QBrush(Palette::surface2.resolve(e)), radius,
                                                    LitEdge::active, e);
                          });
  // Stacked above the card so that its widgets and its ground do not cover the ring.
  ring_ = new CardHalo(this, CardHalo::Stacking::above, static_cast<int>(FocusRing::width + FocusRing::outset),
                       [this](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
                         if (ringShown_) paintFocusRing(p, r, CardShape(radius), FocusRingStyle::resolve(e));
                       });

  sync();
}

ModeCard::~ModeCard() {
  // The halos live outside the card: they go first, before the card's widgets are torn down.
  delete surface_;
  delete ring_;
}

void ModeCard::set(Value value) {
  value_ = std::move(value);
  sync();
}

// Also runs at the end of the constructor, so the parts made there need not start out with the
// right texts.
void ModeCard::sync() {
  dot_->set({value_.isSelected});
  name_->setText(value_.copy.name);
  name_->setVisible(!value_.copy.name.isEmpty());
  detail_->setText(value_.copy.detail);
  detail_->setVisible(!value_.copy.detail.isEmpty());
  // Without an option the row keeps its last content and is only hidden.
  if (value_.ultraHard) row_->set({*value_.ultraHard});
  row_->setVisible(value_.ultraHard.has_value());

  AccessibleElement element = AccessibleElement::combining();
  element.traits.isSelected = value_.isSelected;
  setAccessibleElement(button_, element);
  updateColors();
  if (surface_) surface_->update();
  updateFocusRing();
  update();
}

void ModeCard::updateColors() { name_->setColor(isEnabled() ? Palette::textPrimary : Palette::textSecondary); }

ModeCard::Look ModeCard::currentLook() const {
  // A preview set in the environment counts as hovering, so that look can be shown without a
  // pointer.
  const bool hovered = hovering_ || environment(this).vossaInteractionPreview == InteractionPreview::hover;
  return look(value_.isSelected, isEnabled(), hovered);
}

void ModeCard::paintEvent(QPaintEvent*) {
  const Look l = currentLook();
  if (l.surface) return;  // drawn by the surface under the card
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const EnvironmentValues e = environment(this);
  const CardShape shape(radius);
  const QRectF bounds(rect());
  if (l.fill) p.fillPath(shape.path(bounds), l.fill->resolve(e));
  // The border lies inside the card's bounds, because a widget cannot paint beyond them.
  p.fillPath(shape.strokeInside(bounds, 1), Palette::line.resolve(e));
}

void ModeCard::updateFocusRing() {
  // The ring's painter reads this flag, so it has to be set before the repaint is asked for. The
  // button takes the focus, not the card.
  ringShown_ = isVisible() && focusAwareFocused(button_);
  if (ring_) ring_->update();
}

bool ModeCard::eventFilter(QObject* watched, QEvent* e) {
  // Focus events go to the button, so the card has to listen in on them. The event still reaches
  // the button.
  if (watched == button_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) updateFocusRing();
  return QWidget::eventFilter(watched, e);
}

bool ModeCard::event(QEvent* e) {
  if (!row_) return QWidget::event(e);  // still being made
  switch (e->type()) {
    case QEvent::Enter:
      hovering_ = true;
      update();
      break;
    case QEvent::Leave:
      hovering_ = false;
      update();
      break;
    case QEvent::EnabledChange:
      // The name's colour is stored in its label and does not follow the enabled state by itself.
      updateColors();
      update();
      break;
    case QEvent::Show:
    case QEvent::Hide: updateFocusRing(); break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        // The surface and the ring are separate widgets, so repainting the card alone would leave
        // them in the old colours.
        updateFocusRing();
        if (surface_) surface_->update();
        update();
      }
      break;
  }
  return QWidget::event(e);
}

}  // namespace mode_cards_detail

// ---- ModeCards

using mode_cards_detail::ModeCard;
using mode_cards_detail::SideBySide;
using mode_cards_detail::SideBySideLayout;

ModeCards::ModeCards(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  reason_ = new DisabledReason(QString(), this);
  column->addWidget(reason_);
  group_ = new QWidget(this);
  QSizePolicy groupPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  groupPolicy.setHeightForWidth(true);
  group_->setSizePolicy(groupPolicy);
  layout_ = new SideBySideLayout(rule(), group_);
  // The cards start without selection or action; sync() at the end of the constructor supplies
  // both.
  gentle_ = new ModeCard({value_.gentle, false, std::nullopt, nullptr}, group_);
  firm_ = new ModeCard({value_.firm, false, std::nullopt, nullptr}, group_);
  layout_->addWidget(gentle_);
  layout_->addWidget(firm_);
  column->addWidget(group_);
  sync();
}

ModeCards::~ModeCards() {
  // The cards take their halos (beside this widget) with them while this widget is still whole.
  delete gentle_;
  delete firm_;
  gentle_ = firm_ = nullptr;
}

void ModeCards::set(Value value) {
  value_ = std::move(value);
  sync();
}

SideBySide ModeCards::rule() const {
  // One step of bigger text is enough to stack the cards, however wide the window is.
  return SideBySide{minColumn, cardSpacing, environment(this).vossaBiggerText.steps == 0};
}

void ModeCards::sync() {
  PlainText::setLabel(reason_, value_.gentleUnavailable.value_or(QString()));
  reason_->setVisible(value_.gentleUnavailable.has_value());
  setAccessibleElement(group_, AccessibleElement::container(value_.groupLabel));
  // Whatever is not gentle counts as firm, so exactly one card is selected. Availability plays no
  // part: an unavailable gentle mode that is the current selection is still shown as selected.
  const bool gentlePicked = value_.selection == BlockModeChoice::gentle;
  gentle_->set({value_.gentle, gentlePicked, std::nullopt, [this] { choose(BlockModeChoice::gentle); }});
  gentle_->setEnabled(!value_.gentleUnavailable.has_value());
  // Only the picked firm card gets the switch option, so its row appears and disappears with the
  // selection.
  firm_->set({value_.firm, !gentlePicked, gentlePicked ? std::nullopt : std::optional(value_.ultraHard),
              [this] { choose(BlockModeChoice::firm); }});
  layout_->setRule(rule());
  // The reason line or the switch row may have come or gone, which changes the height needed.
  updateGeometry();
}

void ModeCards::choose(BlockModeChoice choice) {
  // The choice is checked here as well as on the keys, so no path can report a mode that is
  // unavailable.
  if (choice == BlockModeChoice::gentle && value_.gentleUnavailable) return;
  const auto onSelect = value_.onSelect;  // a copy: the caller redraws the cards from it
  if (onSelect) onSelect(choice);
}

void ModeCards::keyPressEvent(QKeyEvent* event) {
  // While gentle is unavailable the left arrow is not consumed; it falls through to ignore() and
  // goes on to the parent.
  if (VOSSA_FILE::isPlainArrow(*event, Qt::Key_Left) && !value_.gentleUnavailable) {
    event->accept();
    choose(BlockModeChoice::gentle);
    return;
  }
  if (VOSSA_FILE::isPlainArrow(*event, Qt::Key_Right)) {
    event->accept();
    // Also reports when firm is already picked, so onSelect may be called with the current choice.
    choose(BlockModeChoice::firm);
    return;
  }
  event->ignore();
}

bool ModeCards::event(QEvent* e) {
  // Events can arrive while the constructor is still running, hence the tests. Whether columns are
  // allowed depends on the environment, which a new parent may change.
  if (layout_ && gentle_ && (e->type() == EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange)) {
    layout_->setRule(rule());
    updateGeometry();
  }
  return QWidget::event(e);
}

}  // namespace vossa::design
