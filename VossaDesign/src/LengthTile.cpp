/*
 * Shows a choice of lengths as tiles, each with a length over a name, and lets one be picked by
 * click, arrow or typed number. A picker keeps one tile per option and a layout that sets them in
 * a row when their ideal widths fit and in a centred column otherwise. A click runs the action the
 * picker gave the tile, and a key goes through PickerKeys; both end in choose(), which only calls
 * onSelect, so the selection moves when the caller hands a new value to set(). Heights depend on
 * how the texts wrap, so the size hints and the painting measure with the same Stack.
 */
#include <VossaDesign/LengthTile.h>

#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// Rounds up to whole pixels and takes negatives as 0. The 1e-9 absorbs floating-point noise:
// 92.0000000001 gives 92 and not 93, while 92.1 still gives 93.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::max(0.0, v) - 1e-9)); }

MacTypeRole lengthRole(LengthTileSize size) {
  return size == LengthTileSize::room ? MacTypeRole::roomTile : MacTypeRole::title2;
}

// The two lines of a tile for an environment.
struct Stack {
  TypeMetrics length;
  TypeMetrics name;

  // Measuring and painting agree only while both build their Stack from the same size and
  // environment.
  Stack(LengthTileSize size, const EnvironmentValues& e)
      : length(metrics(lengthRole(size), e.vossaBiggerText, e.vossaSystemTextScale)),
        name(metrics(MacTypeRole::callout, e.vossaBiggerText, e.vossaSystemTextScale)) {}

  // The height of a text wrapped at words into `width`, at the metrics' line height; nothing for
  // an empty text.
  static double textHeight(const QString& text, const TypeMetrics& m, double width) {
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, m.font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before the next createLine(), which continues where this line
      // ends. The floor of 1 covers a tile narrower than its own margins, where the width comes
      // out zero or negative.
      line.setLineWidth(std::max(width, 1.0));
      ++lines;
    }
    layout.endLayout();
    // The role's leading counts here, not the font's own line height: 2 lines at a leading of 20
    // take 40. drawText() gets the same leading, so the painted lines fill the measured height.
    return lines * m.leading();
  }

  double height(const LengthOption& option, double width) const {
    // The gap is added even when one of the texts is empty. paintContent() does the same, so the
    // block it centres is the block measured here.
    return textHeight(option.length, length, width) + LengthTile::lineGap + textHeight(option.name, name, width);
  }
  // The width the two lines take unwrapped.
  double idealWidth(const LengthOption& option) const {
    return std::max(QFontMetricsF(length.font()).horizontalAdvance(option.length),
                    QFontMetricsF(name.font()).horizontalAdvance(option.name));
  }
};

// Takes the full tile width and removes the side margins before measuring. The minimum frame is a
// floor: short texts leave the tile at its nominal height, and it grows once the text block and
// its margins need more.
double tileHeight(const LengthOption& option, LengthTileSize size, const EnvironmentValues& e, double width) {
  const Stack stack(size, e);
  const double content = stack.height(option, width - 2 * LengthTile::horizontalMargin);
  return std::max(LengthTile::minimumFrame(size, e.vossaBiggerText).height(),
                  content + 2 * LengthTile::verticalMargin);
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Sizes

QSizeF LengthTileSizes::size(LengthTileSize size) {
  switch (size) {
    case LengthTileSize::veil: return {128, 92};
    case LengthTileSize::tab: return {124, 88};
    case LengthTileSize::room: return {150, 100};
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case LengthTileSize::breatheWindow: break;
  }
  return {132, 84};
}

// ---- Tile

LengthTile::Look LengthTile::look(bool isSelected, bool isPressed) {
  // Selection wins over pressing, so a selected tile looks the same while it is held down.
  if (isSelected) return Look{true, Palette::surface2};
  return Look{false, isPressed ? Palette::pressedFill : Palette::hoverFill};
}

// Each step of bigger text adds 6 to the width and 4 to the height: a veil tile of 128 x 92
// becomes 140 x 100 at 2 steps.
QSizeF LengthTile::minimumFrame(LengthTileSize size, BiggerText bigger) {
  const QSizeF base = LengthTileSizes::size(size);
  return QSizeF(base.width() + 6.0 * bigger.steps, base.height() + 4.0 * bigger.steps);
}

LengthTile::LengthTile(Value value, QWidget* parent)
    : PlainPressButton(
          QString(),
          [this](QPainter& p, const QRect& r, const QString&, bool pressed, bool) {
            const EnvironmentValues e = environment(this);
            // The card of a selected tile lies under it, where its shadows have room.
            if (!(value_.isSelected && card_)) paintGround(p, r, value_.isSelected, pressed, e);
            paintContent(p, r, value_.option, value_.size, layoutDirection(), e);
          },
          parent),
      value_(std::move(value)) {
  // Narrower than its ideal width (down to the minimum frame) a tile wraps its texts.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Layouts ask a widget for heightForWidth() only when its policy carries this flag.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(this, &QAbstractButton::clicked, this, [this] {
    const auto action = value_.action;  // a copy: the caller may redraw the tile from it
    if (action) action();
  });
  // Needed here too: a tile that starts out selected gets its card from this call.
  sync();
}

// The comparison has to come before value_ is overwritten. It covers just what the size hints
// read; a change of selection or key cap leaves the size alone and needs only the repaint in
// sync().
void LengthTile::set(Value value) {
  const bool resized = value.size != value_.size || value.option.length != value_.option.length ||
                       value.option.name != value_.option.name;
  value_ = std::move(value);
  if (resized) updateGeometry();
  sync();
}

// Carries value_ over to accessibility, the card and the painting, so it has to run after each
// replacement of value_.
void LengthTile::sync() {
  AccessibleElement element;
  element.label = value_.option.accessibilityLabel;
  element.traits.isSelected = value_.isSelected;
  setAccessibleElement(this, element);
  updateCard();
  update();
}

void LengthTile::updateCard() {
  // The card companion lives in the tile's parent; a tile without one draws its card itself.
  if (card_ && (!value_.isSelected || card_->parentWidget() != parentWidget())) {
    // deleteLater() leaves the old card alive until the event loop runs, so it is hidden now.
    // Clearing card_ lets the line below make a new one, or the paint callback draw the card
    // itself.
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  if (value_.isSelected && parentWidget()) card_ = vossaCard(this, Palette::surface2, radius, LitEdge::active);
}

QSize LengthTile::sizeHint() const {
  const EnvironmentValues e = environment(this);
  const QSizeF minimum = minimumFrame(value_.size, e.vossaBiggerText);
  const double width = std::max(minimum.width(), VOSSA_FILE::Stack(value_.size, e).idealWidth(value_.option) +
                                                      2 * horizontalMargin);
  // The height is measured at the width already rounded up, so that both parts of the hint
  // describe the same tile.
  const int w = VOSSA_FILE::ceilInt(width);
  return QSize(w, VOSSA_FILE::ceilInt(VOSSA_FILE::tileHeight(value_.option, value_.size, e, w)));
}

// The narrowest tile is the nominal frame and not the ideal width. Long texts wrap there, and the
// height is what they need once wrapped.
QSize LengthTile::minimumSizeHint() const {
  const EnvironmentValues e = environment(this);
  const int w = VOSSA_FILE::ceilInt(minimumFrame(value_.size, e.vossaBiggerText).width());
  return QSize(w, heightForWidth(w));
}

int LengthTile::heightForWidth(int width) const {
  return VOSSA_FILE::ceilInt(VOSSA_FILE::tileHeight(value_.option, value_.size, environment(this), width));
}

// Draws a whole tile on a given painter without a widget. With no companion to rely on, it draws
// the card of a selected tile itself.
void LengthTile::paint(QPainter& painter, const QRectF& rect, const LengthOption& option, bool isSelected,
                       LengthTileSize size, bool isPressed, Qt::LayoutDirection direction,
                       const EnvironmentValues& e) {
  paintGround(painter, rect, isSelected, isPressed, e);
  paintContent(painter, rect, option, size, direction, e);
}

void LengthTile::paintGround(QPainter& painter, const QRectF& rect, bool isSelected, bool isPressed,
                             const EnvironmentValues& e) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const Look l = look(isSelected, isPressed);
  if (l.card) {
    CardBackground::paint(painter, rect, QBrush(l.fill.resolve(e)), radius, LitEdge::active, e);
  } else {
    const CardShape shape(radius);
    painter.fillPath(shape.path(rect), l.fill.resolve(e));
    painter.fillPath(shape.strokeInside(rect, 1), Palette::line.resolve(e));
  }
  painter.restore();
}

void LengthTile::paintContent(QPainter& painter, const QRectF& rect, const LengthOption& option, LengthTileSize size,
                              Qt::LayoutDirection direction, const EnvironmentValues& e) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The two lines, centred inside the margins.
  const VOSSA_FILE::Stack stack(size, e);
  const double width = rect.width() - 2 * horizontalMargin;
  const double lengthHeight = VOSSA_FILE::Stack::textHeight(option.length, stack.length, width);
  const double nameHeight = VOSSA_FILE::Stack::textHeight(option.name, stack.name, width);
  const double inner = rect.height() - 2 * verticalMargin;
  // Centres the two texts vertically but never starts above the top margin. With 60 of inner
  // height a block of 40 moves down by 10; a block of 80 would give -10, which becomes 0, so the
  // excess runs out at the bottom.
  double y = rect.top() + verticalMargin + std::max(0.0, (inner - (lengthHeight + lineGap + nameHeight)) / 2);
  const double x = rect.left() + horizontalMargin;
  painter.setPen(Palette::textPrimary.resolve(e));
  drawText(painter, QRectF(x, y, width, lengthHeight), option.length, stack.length.font(), stack.length.leading(),
           Qt::AlignHCenter);
  // Steps by the wrapped height, so the gap to the name stays the same however many lines the
  // length takes.
  y += lengthHeight + lineGap;
  painter.setPen(Palette::textSecondary.resolve(e));
  drawText(painter, QRectF(x, y, width, nameHeight), option.name, stack.name.font(), stack.name.leading(),
           Qt::AlignHCenter);

  // The key cap lies over the corner and takes no room from the texts, which is why the height
  // measurement leaves it out.
  if (option.key) {
    const QSizeF cap = Keycap::size(*option.key, e.vossaBiggerText, e.vossaSystemTextScale);
    // In a right-to-left layout the trailing edge is the left one, so the same distance is counted
    // from there.
    const double capX = direction == Qt::RightToLeft ? rect.left() + keycapTrailing
                                                     : rect.right() - keycapTrailing - cap.width();
    Keycap::paint(painter, QRectF(QPointF(capX, rect.top() + keycapTop), cap), *option.key, Keycap::Tone::quiet, e);
  }
  painter.restore();
}

// Tests the card shape instead of the rectangle, so a click beyond a rounded corner misses. The
// half-pixel shift tests the pixel's centre and not its top left corner.
bool LengthTile::hitButton(const QPoint& pos) const {
  return CardShape(radius).path(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void LengthTile::keyPressEvent(QKeyEvent* event) {
  // Arrows and typed characters belong to the picker (or whatever holds the tile).
  if (passArrowToGroup(*event)) return;
  PlainPressButton::keyPressEvent(event);
}

// Works the ring out anew from visibility and focus, not from the event that led here, so the
// handlers in event() can all call it alike.
void LengthTile::updateFocusRing() { vossaFocusRing(this, CardShape(radius), isVisible() && focusAwareFocused(this)); }

bool LengthTile::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide: updateFocusRing(); break;
    case QEvent::ParentChange:
      // The old card stayed behind in the former parent; this drops it and makes one in the new
      // parent if the tile is selected.
      updateCard();
      updateFocusRing();
      break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        // Text size and bigger-text steps come from the environment, so the hints a layout already
        // holds may be out of date.
        updateGeometry();
        updateFocusRing();
      }
      break;
  }
  return PlainPressButton::event(e);
}

// ---- Keys

std::optional<int> PickerKeys::handle(std::span<const LengthOption> options, int selection, const Key& key) {
  // Returns the id to select, or nothing for a key that is not the picker's; the caller does the
  // selecting.
  if (options.empty()) return std::nullopt;
  if (const auto* arrow = std::get_if<Arrow>(&key)) {
    const auto it = std::find_if(options.begin(), options.end(), [selection](const auto& o) { return o.id == selection; });
    // Without a current option an arrow has no place to start from.
    if (it == options.end()) return std::nullopt;
    const auto position = static_cast<std::size_t>(it - options.begin());
    // Stops at the ends instead of wrapping round. With three options, right at position 2 gives
    // min(3, 2) = 2: the same id comes back, and the key still counts as handled. Position 0 is
    // tested first because subtracting from an unsigned 0 would wrap to a huge number.
    const std::size_t next = *arrow == Arrow::left ? (position == 0 ? 0 : position - 1)
                                                   : std::min(position + 1, options.size() - 1);
    return options[next].id;
  }
  const QString& text = std::get<QString>(key);
  if (text.isEmpty()) return std::nullopt;
  // Read as a whole number, stopping as soon as it passes the last option: no run of digits can
  // overflow.
  std::size_t n = 0;
  for (const QChar c : text) {
    const int digit = c.digitValue();
    // Decimal digits of whichever script are accepted; one other character rejects the whole text.
    if (c.category() != QChar::Number_DecimalDigit || digit < 0) return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(digit);
    // With four options "12" gets as far as 12 and is refused, while "03" reads as 3 and picks the
    // third.
    if (n > options.size()) return std::nullopt;
  }
  if (n == 0) return std::nullopt;
  const LengthOption& option = options[n - 1];
  // The number is a position, not the text of the key. An option without a key still takes up its
  // number but cannot be picked by it.
  if (!option.key) return std::nullopt;
  return option.id;
}

PickerKeys::Key PickerKeys::keyOf(const QKeyEvent& event) {
  // A shortcut becomes an empty text, which handle() turns down. Shift is not in the mask, so
  // shifted arrows still move the selection.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return Key(QString());
  if (event.key() == Qt::Key_Left) return Key(Arrow::left);
  if (event.key() == Qt::Key_Right) return Key(Arrow::right);
  return Key(event.text());
}

// ---- Layout

LengthTileLayout::Arrangement LengthTileLayout::arrangement(std::span<const int> widths, int offered) {
  if (widths.empty()) return Arrangement::row;
  // Summed in 64 bits, so wide entries cannot overflow an int. For a spacing of 8, three widths of
  // 132 need 396 + 16 = 412, and an offer of 411 already gives a column. The empty case has
  // returned above, as size() - 1 would wrap.
  long long needed = static_cast<long long>(spacing) * static_cast<long long>(widths.size() - 1);
  for (const int w : widths) needed += std::max(0, w);
  return needed <= offered ? Arrangement::row : Arrangement::column;
}

LengthTileLayout::LengthTileLayout(QWidget* parent) : ItemListLayout(parent) { setContentsMargins(0, 0, 0, 0); }

void LengthTileLayout::setWidgets(const std::vector<QWidget*>& widgets) {
  // Deletes the items but not the widgets, so the picker can pass the same tiles again. This comes
  // before the adding, because addChildWidget() takes a widget out of a layout that still holds
  // it.
  for (QLayoutItem* item : items_) delete item;
  items_.clear();
  for (QWidget* w : widgets) {
    addChildWidget(w);
    items_.push_back(new QWidgetItem(w));
  }
  invalidate();
}

std::vector<int> LengthTileLayout::idealWidths() const {
  std::vector<int> widths;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) widths.push_back(item->sizeHint().width());
  return widths;
}

std::vector<QSize> LengthTileLayout::columnSizes(int width) const {
  std::vector<QSize> sizes;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // A tile takes its ideal width if there is room and shrinks no further than its minimum. For
    // an ideal of 200 and a minimum of 132, an offer of 160 gives 160 and an offer of 100 gives
    // 132.
    const int w = std::max(item->minimumSize().width(), std::min(item->sizeHint().width(), width));
    sizes.emplace_back(w, heightAtWidth(*item, w));
  }
  return sizes;
}

// The ideal is the row: widths are added up and the tallest tile sets the height. Nothing shown
// gives 0 x 0.
QSize LengthTileLayout::sizeHint() const {
  int width = 0, height = 0, shown = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    width += s.width();
    height = std::max(height, s.height());
    ++shown;
  }
  return QSize(width + spacing * std::max(0, shown - 1), height);
}

QSize LengthTileLayout::minimumSize() const {
  int width = 0;
  // Widths are not added up here, since the tiles can stack; the widest minimum is enough.
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) width = std::max(width, item->minimumSize().width());
  return QSize(width, heightForWidth(width));
}

int LengthTileLayout::heightForWidth(int width) const {
  const std::vector<int> widths = idealWidths();
  // Uses the same rule as setGeometry(), so the height promised for a width is the height of the
  // arrangement then chosen.
  if (arrangement(widths, width) == Arrangement::row) return sizeHint().height();
  const std::vector<QSize> sizes = columnSizes(width);
  int height = spacing * std::max(0, static_cast<int>(sizes.size()) - 1);
  for (const QSize& s : sizes) height += s.height();
  return height;
}

void LengthTileLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  std::vector<QLayoutItem*> shown = shownItems();
  const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  current_ = arrangement(idealWidths(), rect.width());
  if (current_ == Arrangement::row) {
    const QSize row = sizeHint();
    int x = rect.left() + (rect.width() - row.width()) / 2;
    const int top = rect.top() + std::max(0, (rect.height() - row.height()) / 2);
    // Positions still run from left to right, so reversing the order puts the first option at the
    // right end.
    if (mirrored) std::reverse(shown.begin(), shown.end());
    for (QLayoutItem* item : shown) {
      const QSize s = item->sizeHint();
      item->setGeometry(QRect(x, top + (row.height() - s.height()) / 2, s.width(), s.height()));
      x += s.width() + spacing;
    }
    return;
  }
  const std::vector<QSize> sizes = columnSizes(rect.width());
  int height = spacing * std::max(0, static_cast<int>(sizes.size()) - 1);
  for (const QSize& s : sizes) height += s.height();
  // A column taller than the rectangle starts at its top and runs over at the bottom.
  int y = rect.top() + std::max(0, (rect.height() - height) / 2);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Matching by index needs shownItems() to skip the same items as columnSizes(), in the same
    // order.
    const QSize s = sizes[i];
    shown[i]->setGeometry(QRect(rect.left() + (rect.width() - s.width()) / 2, y, s.width(), s.height()));
    y += s.height() + spacing;
  }
}

// ---- Picker

LengthTilePicker::LengthTilePicker(Value value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), layout_(new LengthTileLayout(this)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  sync();
}

void LengthTilePicker::set(Value value) {
  value_ = std::move(value);
  sync();
}

void LengthTilePicker::sync() {
  setAccessibleElement(this, AccessibleElement::container(value_.groupLabel));
  // Keep each tile whose option is still offered (by id), make tiles for new options.
  std::vector<LengthTile*> old = tiles_;
  std::vector<LengthTile*> next;
  for (const LengthOption& option : value_.options) {
    // The action captures the id and not a position, so it stays right when the options are
    // reordered.
    LengthTile::Value tile{option, option.id == value_.selection, value_.size, [this, id = option.id] { choose(id); }};
    const auto kept = std::find_if(old.begin(), old.end(),
                                   [&](LengthTile* t) { return t && t->value().option.id == option.id; });
    if (kept != old.end()) {
      (*kept)->set(std::move(tile));
      // A reused tile keeps its focus, and the one whose click led here stays alive. Clearing its
      // slot below marks it as taken: a second option with the same id gets a tile of its own, and
      // whatever is left in old has lost its option.
      next.push_back(*kept);
      *kept = nullptr;
    } else {
      next.push_back(new LengthTile(std::move(tile), this));
    }
  }
  tiles_ = next;
  // The layout lets go of the leftover tiles before they are dropped.
  layout_->setWidgets(std::vector<QWidget*>(tiles_.begin(), tiles_.end()));
  // Not deleted at once, because a leftover tile may still be inside the click that led here.
  for (LengthTile* gone : old)
    if (gone) gone->deleteLater(), gone->hide();
  // Reused tiles may have changed places and new ones join at the end, so the tab order is chained
  // again in option order.
  for (std::size_t i = 1; i < tiles_.size(); ++i) setTabOrder(tiles_[i - 1], tiles_[i]);
  // A child added to a parent that is already visible stays hidden until it is shown.
  for (LengthTile* tile : tiles_)
    if (isVisible() && !tile->isVisible()) tile->show();
  updateGeometry();
}

void LengthTilePicker::choose(int id) {
  const auto onSelect = value_.onSelect;  // a copy: the caller redraws the picker from it
  if (onSelect) onSelect(id);
}

void LengthTilePicker::keyPressEvent(QKeyEvent* event) {
  const auto id = PickerKeys::handle(value_.options, value_.selection, PickerKeys::keyOf(*event));
  if (!id) {
    // An ignored key travels on to the parent widget.
    event->ignore();
    return;
  }
  event->accept();
  choose(*id);
}

}  // namespace vossa::design
