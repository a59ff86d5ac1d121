/*
 * Builds list rows from icons, texts and buttons, and the card that stacks them. A component keeps
 * the value last handed to set() and pushes it into child widgets made once in its constructor.
 * Rows with hover controls or a drop look do this in apply(), which combines the value with the
 * pointer state and the environment and is run again when one of these changes. SelectableRow owns
 * the highlight, the item layout and the drop outline; a subclass adds its items, calls
 * finishItems(), then apply(). Row heights come from the layout's height for a width, with a fixed
 * minimum, so wrapped text makes a row taller.
 */
#include <VossaDesign/Rows.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <VossaDesign/RoleText.h>

#include <QAccessible>
#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// Rounds up so that a fractional size is not cut off: 28.2 gives 29. The finite test comes before
// the cast, because converting NaN or infinity to int is undefined; both give 0. Negative values
// give 0 too, and larger ones stop at 4096.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::isfinite(v) ? std::clamp(v, 0.0, 4096.0) : 0.0)); }

// Runs an action's closure; a copy, since the closure may hand the row a new value.
void run(const std::optional<NowAction>& action) {
  if (!action) return;
  const std::function<void()> closure = action->action;
  // Calling an empty std::function throws, so an action without a closure is passed over.
  if (closure) closure();
}

// Lets a forced preview look reveal the hover controls without a pointer; the apply() methods
// combine it with their own hovering_ flag.
bool previewsHover(const QWidget* widget) {
  return environment(widget).vossaInteractionPreview == InteractionPreview::hover;
}

// Parts that only show something let the pointer and clicks through to the row beneath them.
template <class W>
W* passive(W* widget) {
  // The attribute covers the widget's children as well, so marking a container is enough for
  // everything inside it.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  return widget;
}

// A row's height for a width: what its layout needs, at least its minimum.
int rowHeight(const QWidget* row, int width, double minimum) {
  // With a minimum of 44, a layout that needs 61 at this width gives 61, and one that needs 30
  // gives 44. A row without a layout gets the minimum.
  const int needed = row->layout() ? row->layout()->totalHeightForWidth(width) : 0;
  return std::max(ceilInt(minimum), needed);
}

// The height is worked out for the very width that is hinted, so both halves of the size belong
// together.
QSize rowSize(const QWidget* row, double minimum) {
  const int width = row->layout() ? row->layout()->totalSizeHint().width() : 0;
  return QSize(width, rowHeight(row, width, minimum));
}

// A component moved under another parent reads another environment: its parts follow it (the
// text sizes and colours a caller's window sets), as they do when the environment changes.
void followParent(QWidget* widget, const QEvent* event) {
  if (event->type() == QEvent::ParentChange) notifyEnvironmentChanged(widget);
}

// Tells a listening assistive technology that a combining element's name may have changed.
void nameChanged(QWidget* widget) {
  // Without an active assistive technology nobody receives the event, so none is built.
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

// The pixmap at exactly `pixels`, scaled once with smooth filtering and kept in the pixmap cache.
QPixmap scaledTo(const QPixmap& pixmap, const QSize& pixels) {
  // A pixmap that already fits needs no copy, and an empty target size cannot be scaled to, so
  // both return the source as it is.
  if (pixmap.size() == pixels || pixels.isEmpty()) return pixmap;
  // The source's cacheKey changes with its contents, so a new image does not find the old one's
  // entry. The size in the key separates the same icon on screens of different scale.
  const QString key = QStringLiteral("vossa.appIcon.%1.%2x%3").arg(pixmap.cacheKey()).arg(pixels.width()).arg(pixels.height());
  QPixmap scaled;
  // The cache may drop entries at any time, so a miss is normal and leads to scaling again.
  if (QPixmapCache::find(key, &scaled)) return scaled;
  // The aspect ratio is not kept: a source that is not square is stretched to fill a square frame.
  scaled = QPixmap::fromImage(pixmap.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  QPixmapCache::insert(key, scaled);
  return scaled;
}

// The drop target's outline: the card's active lit edge with a clear fill, over the row and its
// items, taking no pointer input.
class DropOutline final : public QWidget {
 public:
  // A child of the row but not part of its layout: SelectableRow sets its geometry, its place in
  // the stacking order and its visibility. It starts hidden because a new row is no drop target
  // until its state says so.
  explicit DropOutline(QWidget* row) : QWidget(row) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibilityHidden(this);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    CardBackground::paint(p, QRectF(rect()), QBrush(Qt::transparent), SelectableRow::radius, LitEdge::active,
                          environment(this));
  }
};

// The kept icons of a stack on their plates, drawn in one widget.
class IconStrip final : public QWidget {
 public:
  // Keeps a pointer to the stack instead of a copy of the icons, so size and painting follow the
  // stack's current value. The stack must outlive the strip, which holds when it is also the
  // parent.
  explicit IconStrip(const AppIconStack* stack, QWidget* parent) : QWidget(parent), stack_(stack) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  static double plate() { return AppIconStack::iconSide + 2 * AppIconStack::plateOutset; }

  QSize sizeHint() const override {
    // No icons must be handled apart: the formula below would still give a width of one overlap.
    const auto count = static_cast<double>(stack_->value().icons.size());
    if (count == 0) return QSize(0, 0);
    // The first plate counts in full, each further one adds its side less the overlap. With a
    // plate of 24 and an overlap of 6, three icons take 24 + 2 * 18 = 60.
    const double width = plate() + (count - 1) * (plate() - AppIconStack::overlap);
    return QSize(ceilInt(width), ceilInt(plate()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const EnvironmentValues e = environment(this);
    const QColor card = Palette::surface1.resolve(e);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double side = plate();
    const double top = (height() - side) / 2;
    double x = 0;
    // Each later icon is drawn over the one before it.
    for (const AppIcon& icon : stack_->value().icons) {
      // Right to left, x is measured from the right edge. In a strip 60 wide with plates of 24,
      // the icon at x = 18 starts at 60 - 18 - 24 = 18.
      const QRectF plateRect(rtl ? width() - x - side : x, top, side, side);
      // The plate has the colour RowsCard uses for its surface, so it reads as a gap between an
      // icon and the one it overlaps.
      p.fillPath(continuousRoundedRect(plateRect, AppIconStack::plateRadius), card);
      const double o = AppIconStack::plateOutset;
      AppIconView::paint(p, plateRect.adjusted(o, o, -o, -o), icon, e);
      // The same step as in sizeHint(); if the two differed, the last icon would be cut off or
      // leave empty space.
      x += side - AppIconStack::overlap;
    }
  }

 private:
  const AppIconStack* stack_;
};

// The globe of a website row: the symbol at the size `body` text sets, centred in its column.
class GlobeMark final : public QWidget {
 public:
  explicit GlobeMark(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibilityHidden(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // Worked out at each call from the font the environment gives, so the globe grows with the text
  // beside it.
  double side() const { return Symbols::side(metrics(MacTypeRole::body, this).font()); }

  // The width is the fixed column, not the symbol's side, so the domains of several rows start at
  // the same place whatever the text size.
  QSize sizeHint() const override { return QSize(ceilInt(WebsiteRow::globeColumn), ceilInt(side())); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const double s = side();
    const QRectF square(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
    Symbols::paint(p, square, "globe", Palette::textSecondary.resolve(environment(this)));
  }

  bool event(QEvent* e) override {
    // The height hint depends on the text size, and layouts cache hints, so the change must be
    // reported.
    if (e->type() == EnvironmentChangeEvent::eventType()) updateGeometry();
    return QWidget::event(e);
  }
};

// Giving the owner to the layout's constructor installs it there, and a widget takes one layout,
// so this is called once per owner.
QHBoxLayout* row(QWidget* owner, double horizontal, double vertical, double spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(ceilInt(horizontal), ceilInt(vertical), ceilInt(horizontal), ceilInt(vertical));
  layout->setSpacing(ceilInt(spacing));
  return layout;
}

// The height-for-width flag makes an enclosing layout ask for the height at the actual width.
// Without it, wrapped text would be given the height of its unwrapped hint.
QSizePolicy wideWithHeightForWidth() {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  return policy;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- App icon view

void AppIconView::paint(QPainter& painter, const QRectF& frame, const AppIcon& icon, const EnvironmentValues& e) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
  if (!(frame.width() > 0) || !(frame.height() > 0)) return;
  painter.save();
  if (const auto* image = icon.as<AppIcon::Image>()) {
    // An icon that holds a null image draws nothing; the dashed placeholder is for icons that hold
    // no image at all.
    if (!image->image.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      const double scale = deviceScale(painter);
      // The size is counted in device pixels, so the scaled pixmap can be drawn without a second
      // resampling: a 28 point frame at scale 2 asks for 56 x 56.
      const QSize pixels(static_cast<int>(std::lround(frame.width() * scale)),
                         static_cast<int>(std::lround(frame.height() * scale)));
      const QPixmap shown = VOSSA_FILE::scaledTo(image->image, pixels);
      // The target is in logical units and the source in the pixmap's own pixels, which is why the
      // two rectangles differ on a scaled screen.
      painter.drawPixmap(frame, shown, QRectF(QPointF(0, 0), QSizeF(shown.size())));
    }
  } else {
    const Placeholder look = placeholder(frame, e);
    QPainterPathStroker stroker(look.pen);
    const double width = look.pen.widthF();
    // A stroke lies half on each side of its path. Insetting the path by half the pen width puts
    // the outer edge on the frame: a pen of 1.5 is inset by 0.75.
    const QPainterPath outline = stroker.createStroke(CardShape(look.radius).inset(width / 2).path(look.rect));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outline, look.pen.brush());
  }
  painter.restore();
}

AppIconView::Placeholder AppIconView::placeholder(const QRectF& frame, const EnvironmentValues& e) {
  // The corner radius follows the shorter side; the floor of 0 keeps a negative frame from giving
  // a negative radius.
  const double side = std::max(0.0, std::min(frame.width(), frame.height()));
  QPen pen(QBrush(Palette::textSecondary.resolve(e)), lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  // Qt reads a dash pattern in units of the pen width, so the lengths are divided by it: a dash of
  // 3 with a line of 1.5 is entered as 2.
  pen.setDashPattern(QList<qreal>{dash / lineWidth, gap / lineWidth});
  pen.setMiterLimit(miterLimit);
  return Placeholder{frame, side * cornerRatio, pen};
}

AppIconView::AppIconView(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

void AppIconView::set(Value value) {
  // Compared before the move below overwrites the old side.
  const bool resized = value.side != value_.side;
  value_ = std::move(value);
  if (resized) setFixedSize(sizeHint());
  // A new icon at the same side causes no resize and so no repaint of its own, hence the explicit
  // one.
  update();
}

QSize AppIconView::sizeHint() const {
  const int side = VOSSA_FILE::ceilInt(value_.side);
  return QSize(side, side);
}

void AppIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Limited as in ceilInt() but not rounded: a side of 27.5 gives a widget of 28 and is painted
  // 27.5 wide from the top left corner.
  const double side = std::isfinite(value_.side) ? std::clamp(value_.side, 0.0, 4096.0) : 0.0;
  paint(p, QRectF(0, 0, side, side), value_.icon, environment(this));
}

// ---- App icon stack

AppIconStack::AppIconStack(Value value, QWidget* parent) : QWidget(parent) {
  // The stack is passed twice, as the source of the icons and as the parent that owns the strip.
  icons_ = new VOSSA_FILE::IconStrip(this, this);
  more_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::single, this);
  auto* layout = VOSSA_FILE::row(this, 0, 0, spacing);
  layout->addWidget(icons_, 0, Qt::AlignVCenter);
  layout->addWidget(more_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibilityHidden(this);
  set(std::move(value));
}

AppIconStack::~AppIconStack() = default;

void AppIconStack::set(Value value) {
  // Icons past the maximum are dropped from the end. They are not counted into `more`, which is
  // shown as the caller wrote it.
  if (value.icons.size() > maximumIcons) value.icons.erase(value.icons.begin() + maximumIcons, value.icons.end());
  value_ = std::move(value);
  icons_->setVisible(!value_.icons.empty());
  // Must come after value_ is replaced, since the strip's size hint reads the icons from there.
  icons_->updateGeometry();
  icons_->update();
  // Without a value the label keeps its old text, which does no harm because the next line hides
  // it.
  if (value_.more) more_->setText(*value_.more);
  more_->setVisible(value_.more.has_value());
  updateGeometry();
}

bool AppIconStack::event(QEvent* event) {
  VOSSA_FILE::followParent(this, event);
  return QWidget::event(event);
}

// ---- Titles and the drop line

RowTitles::RowTitles(Value value, QWidget* parent)
    : QWidget(parent),
      title_(new RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this)),
      detail_(new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(title_);
  column->addWidget(detail_);
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  setAccessibleElement(this, AccessibleElement::combining());
  // Makes the texts transparent to the mouse too, so a press on them reaches the widget below.
  VOSSA_FILE::passive(this);
  set(std::move(value));
}

void RowTitles::set(Value value) {
  value_ = std::move(value);
  title_->setText(value_.title);
  detail_->setText(value_.detail);
  updateGeometry();
}

DropLine::DropLine(Value value, QWidget* parent)
    : QWidget(parent),
      text_(new RoleText(MacTypeRole::callout, FontWeight::semibold, Palette::accentText, RoleText::Wrap::single,
                         this)) {
  VOSSA_FILE::row(this, 0, 0, 0)->addWidget(text_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleElement(this, AccessibleElement::combining());
  VOSSA_FILE::passive(this);
  set(std::move(value));
}

void DropLine::set(Value value) {
  value_ = std::move(value);
  text_->setText(value_.text);
  updateGeometry();
}

// ---- The selectable row frame

SelectableRow::SelectableRow(double minimumHeight, QWidget* parent)
    : QWidget(parent), minimumHeight_(minimumHeight) {
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  setMinimumHeight(VOSSA_FILE::ceilInt(minimumHeight));
  highlight_ = vossaRowHighlight(this, radius, false, false, false);
  items_ = VOSSA_FILE::row(this, horizontalMargin, verticalMargin, itemSpacing);
  // Made before the subclass adds its items, so at this point it would lie beneath them;
  // finishItems() puts that right.
  outline_ = new VOSSA_FILE::DropOutline(this);
}

// For the subclass's constructor, after its last item: siblings stack in the order they were
// created, and the outline came before the items.
void SelectableRow::finishItems() { outline_->raise(); }

void SelectableRow::setRowState(RowState state) {
  state_ = state;
  // A drop target shows the selection fill too; the highlight follows the pointer itself.
  highlight_->setSelected(state.isSelected || state.isDropTarget);
  outline_->setVisible(state.isDropTarget);
  // Raised at each such call as well, so that an item added or raised since then does not cover
  // the edge.
  if (state.isDropTarget) outline_->raise();
}

void SelectableRow::resizeEvent(QResizeEvent* event) {
  // The outline is outside the layout, so nothing else keeps it at the row's size.
  outline_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

bool SelectableRow::event(QEvent* event) {
  VOSSA_FILE::followParent(this, event);
  return QWidget::event(event);
}

QSize SelectableRow::sizeHint() const { return VOSSA_FILE::rowSize(this, minimumHeight_); }

QSize SelectableRow::minimumSizeHint() const {
  // The layout's least size may be lower than the row's minimum height, so the height is lifted to
  // it and the width is left alone.
  const QSize least = layout()->totalMinimumSize();
  return QSize(least.width(), std::max(least.height(), VOSSA_FILE::ceilInt(minimumHeight_)));
}

int SelectableRow::heightForWidth(int width) const { return VOSSA_FILE::rowHeight(this, width, minimumHeight_); }

// ---- Block row

BlockRow::BlockRow(Value value, QWidget* parent) : SelectableRow(minimumHeight, parent), value_(std::move(value)) {
  using VOSSA_FILE::passive;
  // Chip and titles share one container, so clicks on either reach the row and a single
  // accessibility text can stand for both.
  identity_ = passive(new QWidget(this));
  chip_ = new BlockSymbolChip(value_.symbol, value_.tone, chipSize, identity_);
  titles_ = new RowTitles({value_.name, value_.schedule}, identity_);
  auto* identityRow = VOSSA_FILE::row(identity_, 0, 0, itemSpacing);
  identityRow->addWidget(chip_, 0, Qt::AlignVCenter);
  identityRow->addWidget(titles_, 1, Qt::AlignVCenter);
  identity_->setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());

  status_ = passive(
      new RoleText(MacTypeRole::callout, std::nullopt, Palette::accentText, RoleText::Wrap::single, this));
  dropLine_ = new DropLine({QString()}, this);
  edit_ = new BorderedButton(BorderedButton::ControlSize::small, MacTypeRole::subheadline, FontWeight::regular, this);
  // Reads value_ at the time of the click, so an action handed over by a later set() is used
  // without connecting again.
  connect(edit_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.edit); });
  mode_ = passive(new VossaChip(value_.mode, VossaChip::Style::mode, std::nullopt, this));
  switch_ = new VossaSwitch({value_.isOn, value_.name, SwitchSize::regular}, this);

  // In reading order: identity, trailing note, edit button, mode, switch.
  items()->addWidget(identity_, 1, Qt::AlignVCenter);
  for (QWidget* item : {static_cast<QWidget*>(status_), static_cast<QWidget*>(dropLine_),
                        static_cast<QWidget*>(edit_), static_cast<QWidget*>(mode_), static_cast<QWidget*>(switch_)})
    items()->addWidget(item, 0, Qt::AlignVCenter);
  finishItems();
  // Last, because apply() touches each of the parts created above.
  apply();
}

void BlockRow::set(Value value) {
  value_ = std::move(value);
  apply();
}

void BlockRow::apply() {
  const Value& v = value_;
  setRowState(v.state);
  chip_->set(v.symbol, v.tone, chipSize);
  titles_->set({v.name, v.schedule});
  // Set again with each value, because the spoken text is part of it.
  setAccessibleElement(identity_, AccessibleElement::ignoringChildren(v.accessibilityText));

  // The drop line takes the status note's place. A drop target without a drop line keeps its
  // status, but its edit button is hidden all the same.
  const bool showsDropLine = v.state.isDropTarget && v.dropLine.has_value();
  if (showsDropLine) dropLine_->set({*v.dropLine});
  dropLine_->setVisible(showsDropLine);
  if (v.status) status_->setText(*v.status);
  status_->setColor(v.switchUnavailable ? Palette::textSecondary : Palette::accentText);
  status_->setVisible(!showsDropLine && v.status.has_value());

  if (v.edit) edit_->setLabel(v.edit->label);
  const bool hovered = hovering_ || VOSSA_FILE::previewsHover(this);
  // Needs the pointer or a hover preview, an edit action, and no drop in progress.
  edit_->setVisible(hovered && v.edit.has_value() && !v.state.isDropTarget);

  mode_->setText(v.mode);
  switch_->set({v.isOn, v.name, SwitchSize::regular});
  // Unavailable: disabled whatever the surroundings say; else as enabled as they are.
  switch_->setEnabled(!v.switchUnavailable);
  // New texts may wrap to another number of lines. The nested container and the row each have a
  // height cached by the layout above them, so both report the change.
  identity_->updateGeometry();
  updateGeometry();
}

void BlockRow::enterEvent(QEnterEvent* event) {
  // Set before apply(), which reads it to decide on the edit button.
  hovering_ = true;
  apply();
  SelectableRow::enterEvent(event);
}

void BlockRow::leaveEvent(QEvent* event) {
  hovering_ = false;
  apply();
  SelectableRow::leaveEvent(event);
}

bool BlockRow::event(QEvent* event) {
  // A changed environment can switch the hover preview on or off, and that is read only in
  // apply().
  if (event->type() == EnvironmentChangeEvent::eventType()) apply();
  return SelectableRow::event(event);
}

// ---- List row

ListRow::ListRow(Value value, QWidget* parent) : SelectableRow(minimumHeight, parent), value_(std::move(value)) {
  using VOSSA_FILE::passive;
  // Starts empty; apply() at the end of the constructor fills in the icons.
  stack_ = passive(new AppIconStack({{}, std::nullopt}, this));
  titles_ = new RowTitles({value_.name, value_.meta}, this);
  dropLine_ = new DropLine({QString()}, this);
  items()->addWidget(stack_, 0, Qt::AlignVCenter);
  items()->addWidget(titles_, 1, Qt::AlignVCenter);
  items()->addWidget(dropLine_, 0, Qt::AlignVCenter);
  finishItems();
  apply();
}

void ListRow::set(Value value) {
  value_ = std::move(value);
  apply();
}

void ListRow::apply() {
  const Value& v = value_;
  setRowState(v.state);
  // Without icons there is no stack, and `more` goes with it.
  stack_->set({v.icons, v.more});
  stack_->setVisible(!v.icons.empty());
  titles_->set({v.name, v.meta});
  // Both are needed: a drop line in the value stays hidden until the row is a drop target.
  const bool showsDropLine = v.state.isDropTarget && v.dropLine.has_value();
  if (showsDropLine) dropLine_->set({*v.dropLine});
  dropLine_->setVisible(showsDropLine);
  updateGeometry();
}

// ---- App row

AppRow::AppRow(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using VOSSA_FILE::passive;
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  setMinimumHeight(VOSSA_FILE::ceilInt(minimumHeight));
  icon_ = passive(new AppIconView({value_.icon, iconSide}, this));
  auto* text = passive(new QWidget(this));
  name_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, text);
  note_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, text);
  auto* column = new QVBoxLayout(text);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(name_);
  column->addWidget(note_);
  text->setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  remove_ = new LinkButton(QString(), ButtonStyle::vossaLink(MacTypeRole::callout), this);
  // The action may replace this row's value while it runs, which run() allows for by working on a
  // copy of the closure.
  connect(remove_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.remove); });

  auto* layout = VOSSA_FILE::row(this, sideMargin, 0, spacing);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  layout->addWidget(remove_, 0, Qt::AlignVCenter);
  setAccessibleElement(this, AccessibleElement::combining());
  apply();
}

void AppRow::set(Value value) {
  value_ = std::move(value);
  apply();
}

void AppRow::apply() {
  const Value& v = value_;
  icon_->set({v.icon, iconSide});
  name_->setText(v.name);
  // The name of an app that is not installed is dimmed to the secondary colour.
  name_->setColor(v.icon.isNotInstalled() ? Palette::textSecondary : Palette::textPrimary);
  if (v.note) note_->setText(*v.note);
  note_->setVisible(v.note.has_value());
  // The parent is the unnamed container holding name and note; its height changes when the note
  // comes or goes, so it reports before the row does.
  name_->parentWidget()->updateGeometry();
  updateGeometry();
  if (v.remove) remove_->setLabel(v.remove->label);
  const bool hovered = hovering_ || VOSSA_FILE::previewsHover(this);
  const bool shows = hovered && v.remove.has_value();
  // isVisibleTo() answers for the button within the row even while the row itself is off screen.
  // isVisible() would be false then, and a button meant to show would count as a change at every
  // call.
  if (shows != remove_->isVisibleTo(this)) {
    remove_->setVisible(shows);
    // Sent only when the button comes or goes, so repeated calls with the same outcome announce
    // nothing.
    VOSSA_FILE::nameChanged(this);
  }
}

QSize AppRow::sizeHint() const { return VOSSA_FILE::rowSize(this, minimumHeight); }
int AppRow::heightForWidth(int width) const { return VOSSA_FILE::rowHeight(this, width, minimumHeight); }

void AppRow::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  apply();
  QWidget::enterEvent(event);
}

void AppRow::leaveEvent(QEvent* event) {
  hovering_ = false;
  apply();
  QWidget::leaveEvent(event);
}

bool AppRow::event(QEvent* event) {
  VOSSA_FILE::followParent(this, event);
  // Runs apply() for a hover preview that the new environment may have switched on or off.
  if (event->type() == EnvironmentChangeEvent::eventType()) apply();
  return QWidget::event(event);
}

// ---- Website row

WebsiteRow::WebsiteRow(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using VOSSA_FILE::passive;
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  setMinimumHeight(VOSSA_FILE::ceilInt(minimumHeight));
  auto* globe = new VOSSA_FILE::GlobeMark(this);
  domain_ = passive(new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this));
  detail_ =
      passive(new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, this));
  // Lets the domain, which takes the spare width, pass its wrapped height on to the row.
  domain_->setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  auto* layout = VOSSA_FILE::row(this, sideMargin, 0, spacing);
  layout->addWidget(globe, 0, Qt::AlignVCenter);
  layout->addWidget(domain_, 1, Qt::AlignVCenter);
  layout->addWidget(detail_, 0, Qt::AlignVCenter);
  setAccessibleElement(this, AccessibleElement::combining());
  set(value_);
}

// Takes its value by copy, so the constructor can pass value_ itself without the move below
// reading from its own target.
void WebsiteRow::set(Value value) {
  value_ = std::move(value);
  domain_->setText(value_.domain);
  detail_->setText(value_.detail);
  updateGeometry();
}

QSize WebsiteRow::sizeHint() const { return VOSSA_FILE::rowSize(this, minimumHeight); }
int WebsiteRow::heightForWidth(int width) const { return VOSSA_FILE::rowHeight(this, width, minimumHeight); }

bool WebsiteRow::event(QEvent* event) {
  VOSSA_FILE::followParent(this, event);
  return QWidget::event(event);
}

// ---- Rows card

RowsCard::RowsCard(const Content& content, QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  const int m = VOSSA_FILE::ceilInt(margin);
  column_->setContentsMargins(m, m, m, m);
  column_->setSpacing(VOSSA_FILE::ceilInt(spacing));
  // An empty Content gives an empty card that setRows() can fill later. Null rows are skipped, and
  // addWidget() makes the card the parent of the others.
  if (content)
    for (QWidget* row : content())
      if (row) column_->addWidget(row);
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  vossaCard(this, Palette::surface1, radius, LitEdge::resting);
}

bool RowsCard::event(QEvent* event) {
  VOSSA_FILE::followParent(this, event);
  return QWidget::event(event);
}

// Taking an item from the layout deletes the item, not its widget. A row missing from the new list
// remains a child of the card, and hiding or deleting it is up to the caller.
void RowsCard::setRows(const std::vector<QWidget*>& rows) {
  // The same rows in the same order leave the layout untouched. rows() holds no nulls, so a list
  // with a null entry does not compare equal and is laid out again.
  if (rows == this->rows()) return;
  while (QLayoutItem* item = column_->takeAt(0)) delete item;
  for (QWidget* row : rows)
    if (row) column_->addWidget(row);
}

std::vector<QWidget*> RowsCard::rows() const {
  std::vector<QWidget*> found;
  for (int i = 0; i < column_->count(); ++i)
    if (QWidget* w = column_->itemAt(i)->widget()) found.push_back(w);
  return found;
}

}  // namespace vossa::design
