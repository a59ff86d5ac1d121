/*
 * Paints a main window and some of its controls with plain widgets and painters. Look structs
 * first turn text and fonts into rectangles and then paint those rectangles, so measuring and
 * drawing share the same numbers. The window builds its layers once, then listens to the router,
 * the window state and the model; their signals lead to methods that retitle it, move the
 * selection, or create and drop the sheet card and the alert. Geometry comes from the stored
 * metrics, not from the widget's own size, and is set by place() and placeCard(). The toolbar look
 * works differently: it filters the events of an existing button and paints over it.
 */
#include <VossaFeatures/WindowStandIn.h>

#include "ControlPicture.h"

#include <VossaFeatures/PhonePromo.h>
#include <VossaFeatures/SheetHost.h>
#include <VossaFeatures/SidebarView.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace vossa::features {

using design::EnvironmentValues;
using design::FontWeight;
using design::MacTypeRole;
namespace Palette = design::Palette;

namespace {
namespace VOSSA_FILE {

// What a button shows: its icon, its text, or both, as its own style would.
struct ButtonContent {
  bool showsIcon = false;
  bool showsText = false;
};

// A tool button is judged by its style, other buttons show whatever they have. A tool button that
// is icon-only or follows the style shows its text only when it has no icon: with an icon and the
// text "Add" the result is {true, false}, without the icon it is {false, true}.
ButtonContent contentOf(const QAbstractButton& button) {
  const bool hasIcon = !button.icon().isNull();
  const bool hasText = !button.text().isEmpty();
  if (const auto* tool = dynamic_cast<const QToolButton*>(&button)) {
    switch (tool->toolButtonStyle()) {
      // The icon is left out here even when the text is empty, so such a button shows nothing.
      case Qt::ToolButtonTextOnly: return {false, hasText};
      case Qt::ToolButtonTextBesideIcon:
      case Qt::ToolButtonTextUnderIcon: return {hasIcon, hasText};
      case Qt::ToolButtonIconOnly:
      case Qt::ToolButtonFollowStyle: break;
    }
    return {hasIcon, !hasIcon && hasText};
  }
  return {hasIcon, hasText};
}

// The icon drawn in one colour: its pixels' coverage kept, their colour replaced, as a symbol
// takes the foreground colour.
QPixmap tinted(const QIcon& icon, QSize size, double devicePixelRatio, const QColor& color) {
  // The icon may hand back a pixmap smaller than asked for, or a null one when it has nothing to
  // draw; a null pixmap cannot be painted on, hence the early return.
  QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
  if (pixmap.isNull()) return pixmap;
  QPainter painter(&pixmap);
  // SourceIn keeps the new colour only where the pixmap already has alpha, so transparent pixels
  // stay transparent and soft edges stay soft.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  // The painter works in logical units while pixmap.size() counts device pixels, so the size is
  // divided by the ratio: 32 pixels at a ratio of 2 are filled as 16 units.
  painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size()) / pixmap.devicePixelRatio()), color);
  return pixmap;
}

// A button's text holds its mnemonic marks ("&&" for a shown "&"): drawn as the button draws it,
// with the marks read and no underline.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;

// Measures with the flags that paint() draws with, so "Save && Close" is as wide as "Save & Close"
// and the extra mark adds nothing.
double textWidth(const QFontMetricsF& metrics, const QString& text) { return metrics.size(textFlags, text).width(); }

// drawnSize() measures with this font and paint() draws with it; the two must agree or the text
// would not fit its capsule.
QFont capsuleFont(const EnvironmentValues& e) { return controlFont(MacTypeRole::body, e, FontWeight::medium); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- Search field

SearchStandIn::Look SearchStandIn::Look::make(const QString& text, const EnvironmentValues& e) {
  Look look;
  // Empty text means the prompt is shown instead, and textColor() later picks the secondary colour
  // from this flag.
  look.isPlaceholder = text.isEmpty();
  const QFont font = controlFont(MacTypeRole::body, e);
  const QFontMetricsF metrics(font);
  // The symbol's side is derived from the font, so it grows and shrinks with the text beside it.
  const double side = design::Symbols::side(font, design::Symbols::ImageScale::small);
  look.symbolRect = QRectF(padding, (height - side) / 2, side, side);
  const double left = look.symbolRect.right() + spacing;
  // What is left after the symbol, its spacing and the right padding. The clamp keeps a large
  // symbol from producing a negative width for the elision and the text rectangle.
  const double room = std::max(0.0, width - padding - left);
  look.text = metrics.elidedText(
      look.isPlaceholder ? QString::fromStdString(copy::Copy::Window::search()) : text, Qt::ElideRight, room);
  look.textRect = QRectF(left, (height - metrics.height()) / 2, room, metrics.height());
  return look;
}

QColor SearchStandIn::Look::textColor(const EnvironmentValues& e) const {
  return (isPlaceholder ? Palette::textSecondary : Palette::textPrimary).resolve(e);
}

// Paints from the origin at the fixed width and height, so the caller moves the painter if the
// capsule belongs elsewhere. The painter's own state is restored at the end.
void SearchStandIn::Look::paint(QPainter& painter, const EnvironmentValues& e) const {
  const design::CardShape capsule = design::CardShape::capsule();
  const QRectF whole(0, 0, width, height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(capsule.path(whole), Palette::surface2.resolve(e));
  // The hairline is a filled ring that lies inside the outline, so no half of it falls outside the
  // widget and gets cut off.
  painter.fillPath(capsule.strokeInside(whole, 1), Palette::line.resolve(e));
  design::Symbols::paint(painter, symbolRect, symbol, Palette::textSecondary.resolve(e));
  // Must be the font that make() used: the text was already shortened to fit the rectangle in that
  // font.
  painter.setFont(controlFont(MacTypeRole::body, e));
  painter.setPen(textColor(e));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

SearchStandIn::SearchStandIn(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  describe();
}

void SearchStandIn::set(Value value) {
  value_ = std::move(value);
  // The accessible value is stored apart from the painted text, so it has to be renewed with each
  // new value; update() alone would refresh only the picture.
  describe();
  update();
}

// Built afresh on every call from the current environment. Nothing is cached, so a change of text
// size or colours needs only a repaint.
SearchStandIn::Look SearchStandIn::look() const { return Look::make(value_.text, design::environment(this)); }

QSize SearchStandIn::sizeHint() const { return ceilSize(QSizeF(width, height)); }

void SearchStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  look().paint(painter, design::environment(this));
}

void SearchStandIn::describe() {
  // With no text the value is left out rather than given as an empty string, and the prompt serves
  // as the label in both cases.
  describePicture(this, QString::fromStdString(copy::Copy::Window::search()),
                  value_.text.isEmpty() ? std::nullopt : std::optional<QString>(value_.text));
}

// ---- Toolbar button looks

ToolbarStandIn::ToolbarStandIn(QAbstractButton* button, Shape shape) : QObject(button), button_(button), shape_(shape) {
  button->installEventFilter(this);
  apply();
}

// The size the button takes while drawn. A circle ignores its content; a capsule adds icon, gap
// and text, with the gap counted only when both are shown. An icon of 16 and a text of 40 give 16
// + iconSpacing + 40 + 2 * capsulePadding, rounded up.
QSize ToolbarStandIn::drawnSize() const {
  using namespace VOSSA_FILE;
  if (!button_) return QSize();
  if (shape_ == Shape::circle) return ceilSize(QSizeF(side, side));
  const ButtonContent content = contentOf(*button_);
  double width = 0;
  if (content.showsIcon) width += button_->iconSize().width();
  if (content.showsText) {
    if (content.showsIcon) width += iconSpacing;
    width += textWidth(QFontMetricsF(capsuleFont(design::environment(button_))), button_->text());
  }
  return ceilSize(QSizeF(width + 2 * capsulePadding, side));
}

// Brings the button in line with the environment and may be called any number of times. Entering
// the drawn state saves the button's size limits and fixes its size, staying in it only refreshes
// the size, and leaving it puts the limits back. A button that was never drawn keeps its limits
// untouched.
void ToolbarStandIn::apply() {
  if (!button_) return;
  const bool drawn = !design::environment(button_).vossaRendersNativeControls;
  // Saved only on the way in. On a second call the limits are already the fixed size set below,
  // and saving those would lose the button's own.
  if (drawn && !drawn_) {
    ownMinimum_ = button_->minimumSize();
    ownMaximum_ = button_->maximumSize();
  }
  if (drawn) {
    button_->setFixedSize(drawnSize());
  } else if (drawn_) {
    button_->setMinimumSize(ownMinimum_);
    button_->setMaximumSize(ownMaximum_);
  }
  const bool changed = drawn != drawn_;
  // Must be set before showFocusRing(), which reads it to decide whether a ring is shown.
  drawn_ = drawn;
  showFocusRing();
  if (changed) button_->update();
}

void ToolbarStandIn::showFocusRing() {
  if (!button_) return;
  const design::CardShape shape = design::CardShape::capsule();  // a capsule in a square is the circle
  // Called with false as well, which is how the ring is taken away when focus leaves or the button
  // goes back to its native look.
  design::vossaFocusRing(button_, shape, drawn_ && button_->hasFocus());
}

// Watches the button without consuming its events, except for Paint in the drawn state. Show, a
// new parent and an environment change can all alter which look applies, so they go through
// apply(); focus changes touch only the ring.
bool ToolbarStandIn::eventFilter(QObject* watched, QEvent* event) {
  if (watched != button_) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::ParentChange || type == design::EnvironmentChangeEvent::eventType()) {
    apply();
  } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
    showFocusRing();
  } else if (type == QEvent::Paint && drawn_) {
    paint();
    // Returning true keeps the button's own paintEvent from running, which would otherwise draw
    // the native look over this one.
    return true;
  }
  return false;
}

void ToolbarStandIn::paint() {
  using namespace VOSSA_FILE;
  QAbstractButton& button = *button_;
  // A new text or icon since the last paint takes a new width.
  if (button.size() != drawnSize()) button.setFixedSize(drawnSize());
  const EnvironmentValues e = design::environment(&button);
  const design::CardShape shape = design::CardShape::capsule();
  // Read after the size check above, so the shape fills the new size and not the old one.
  const QRectF whole(QPointF(0, 0), QSizeF(button.size()));
  const QColor foreground = (button.isEnabled() ? Palette::textPrimary : Palette::textSecondary).resolve(e);
  const ButtonContent content = contentOf(button);

  QPainter painter(&button);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(shape.path(whole), Palette::surface2.resolve(e));
  painter.fillPath(shape.strokeInside(whole, 1), Palette::line.resolve(e));

  // A circle's size does not depend on its text, so it keeps the button's own font; a capsule
  // needs the font it was measured with.
  const QFont font = shape_ == Shape::capsule ? capsuleFont(e) : button.font();
  const QFontMetricsF metrics(font);
  const QSizeF icon = content.showsIcon ? QSizeF(button.iconSize()) : QSizeF(0, 0);
  const double textSpan = content.showsText ? textWidth(metrics, button.text()) : 0;
  const double gap = content.showsIcon && content.showsText ? iconSpacing : 0;
  // Centres icon, gap and text as one group. In a width of 100 with an icon of 16, a gap of 4 and
  // a text of 40, the icon starts at 50 - 60 / 2 = 20 and the text at 20 + 16 + 4 = 40.
  double x = whole.center().x() - (icon.width() + gap + textSpan) / 2;
  if (content.showsIcon) {
    // The pixmap is asked for at the painter's device scale, so the icon stays sharp on
    // high-density screens.
    const QPixmap pixmap = tinted(button.icon(), button.iconSize(), design::deviceScale(painter), foreground);
    painter.drawPixmap(QPointF(x, whole.center().y() - icon.height() / 2), pixmap);
    x += icon.width() + gap;
  }
  if (content.showsText) {
    painter.setFont(font);
    painter.setPen(foreground);
    // The extra unit is slack for fractional widths, so rounding does not cost the last letter its
    // edge.
    painter.drawText(QRectF(x, 0, textSpan + 1, whole.height()), textFlags, button.text());
  }
}

}  // namespace vossa::features

// ---- The drawn window

namespace vossa::features {

using appcore::Router;

namespace {
namespace VOSSA_FILE {

QString qt(const std::string& s) { return QString::fromStdString(s); }

QFont plainFont(double size, FontWeight weight) { return design::defaultDesignFont(size, weight); }

// Shared by wrappedHeight() and the alert's drawing; different flags would break lines differently
// and the measured heights would no longer fit.
constexpr int wrappedCentred = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// The rectangle is tall enough to act as unbounded, so only the width limits the text and the
// result is the height of all its wrapped lines.
double wrappedHeight(const QFont& font, const QString& text, double width) {
  return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), wrappedCentred, text).height();
}

// A picture of the drawn window: painted by a function over its whole rectangle, in its design
// environment. It takes no focus and no input (a click goes on to its parent, which does nothing
// with it) and is hidden from assistive technologies.
class Picture final : public QWidget {
 public:
  using Paint = std::function<void(QPainter&, const QRectF&, const EnvironmentValues&)>;

  Picture(Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    design::setAccessibilityHidden(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The function runs on each repaint and gets the environment of that moment, so it should not
    // keep colours from an earlier call. It may leave the painter in any state, since the painter
    // ends here.
    paint_(painter, QRectF(rect()), design::environment(this));
  }

 private:
  Paint paint_;
};

// One section's row of the drawn sidebar.
class SectionRow final : public QWidget {
 public:
  SectionRow(Router::Section section, QWidget* parent) : QWidget(parent), section_(section) {
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(static_cast<int>(WindowStandIn::rowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    design::setAccessibilityHidden(this);
  }

  Router::Section section() const { return section_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) {
    // showSelection() calls this on every row at each change of section; the check limits
    // repainting to the rows whose state really changes.
    if (selected == selected_) return;
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    constexpr double padding = 8;
    const EnvironmentValues e = design::environment(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF area(rect());
    if (selected_)
      painter.fillPath(design::continuousRoundedRect(area, WindowStandIn::rowRadius),
                       Palette::selectionFill.resolve(e));
    const QFont font = controlFont(MacTypeRole::body, e);
    // Large text sizes would make the symbol outgrow its column, so it is capped: a side of 30 in
    // a frame of 24 is drawn at 24.
    const double side = std::min(design::Symbols::side(font), WindowStandIn::symbolFrame);
    const QRectF frame(padding, 0, WindowStandIn::symbolFrame, area.height());
    design::Symbols::paint(painter, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side),
                           sectionSymbol(section_), Palette::accentText.resolve(e));
    // Starts from the frame's edge and not from the symbol's, so the titles line up whatever the
    // size of their symbols.
    const double textX = frame.right() + padding;
    // For a row 200 wide and a frame of 20 the text starts at 8 + 20 + 8 = 36, which leaves 200 -
    // 36 - 8 = 156 before the title is elided.
    const double room = std::max(0.0, area.width() - textX - padding);
    painter.setFont(font);
    painter.setPen(Palette::textPrimary.resolve(e));
    painter.drawText(QRectF(textX, 0, room, area.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(qt(sectionTitle(section_)), Qt::ElideRight, room));
  }

 private:
  Router::Section section_;
  bool selected_ = false;
};

// The sidebar's card: `Palette.surface1`, radius 18, no lit edge, under a `Palette.line` hairline.
class SidebarCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const EnvironmentValues e = design::environment(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(rect());
    design::CardBackground::paint(painter, area, Palette::surface1.resolve(e), WindowStandIn::sidebarRadius,
                                  design::LitEdge::none, e);
    design::paintHairline(painter, area, WindowStandIn::sidebarRadius, Palette::line.resolve(e));
  }
};

// The alert panel's shadow: black at 30 %, blurred 24 pt, 12 pt down.
const design::ShadowLayer alertShadow{false, 0, 12, 48, 0, RGBA{0, 0, 0, 0.3}};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Sheet card placement

double SheetCardPlacement::maximumHeight(double windowHeight) { return std::max(windowHeight - 50, 320.0); }

// Plans a height and a top edge from the window's height and the kind of sheet alone, without
// looking at the content.
SheetCardPlacement::Plan SheetCardPlacement::plan(double windowHeight, const Router::Sheet& sheet) {
  const double H = windowHeight;
  // The editors' height is the sheet host's; the other sheets are planned at 360.
  double planned = SheetHost::size(sheet, MainWindowMetrics{{0, H}}).height.value_or(360);
  // The cap has a floor of 320, so in a window 300 high a planned 360 becomes 320, taller than the
  // window itself.
  planned = std::min(planned, maximumHeight(H));
  // The top is 58 when at least 22 remain below, otherwise the sheet is centred. At a height of
  // 800 a planned 360 leaves 382, so the top is 58; a planned 750 would leave -8, so it is (800 -
  // 750) / 2 = 25. A sheet taller than the window starts at 0.
  const double top = H - 58 - planned >= 22 ? 58 : std::max(0.0, (H - planned) / 2);
  return Plan{planned, top};
}

// ---- Alert

QColor AlertStandIn::deleteRed() { return QColor::fromRgbF(1.0f, 0.231f, 0.188f); }

// Rounded up on each side so whole-pixel margins still hold the full shadow. panel() and
// sizeHint() both use it, which keeps the panel's offset and the widget's size in step.
QMargins AlertStandIn::shadowReach() {
  const design::ShadowLayer layers[] = {VOSSA_FILE::alertShadow};
  const QMarginsF reach = design::DropShadows::reach(layers);
  return QMargins(static_cast<int>(std::ceil(reach.left())), static_cast<int>(std::ceil(reach.top())),
                  static_cast<int>(std::ceil(reach.right())), static_cast<int>(std::ceil(reach.bottom())));
}

// Lays the parts out from top to bottom, y being the top of the next one. Both texts wrap, so a
// long name pushes down everything below it and makes the panel taller, while its width stays
// fixed.
AlertStandIn::Look AlertStandIn::Look::make(const QString& name) {
  using namespace VOSSA_FILE;
  namespace Blocks = copy::Copy::Blocks;
  Look look;
  look.title = qt(Blocks::deleteTitle(name.toStdString()));
  look.detail = qt(Blocks::deleteDetail());
  look.cancel = qt(Blocks::cancel());
  look.confirm = qt(Blocks::delete_());
  const double inner = width - 2 * padding;
  double y = padding;
  look.icon = QRectF((width - iconFrame) / 2, y, iconFrame, iconFrame);
  y = look.icon.bottom() + spacing;
  // The fonts and sizes measured here are repeated in paint() and must be changed in both places
  // together.
  const double titleHeight = wrappedHeight(plainFont(13, FontWeight::bold), look.title, inner);
  look.titleRect = QRectF(padding, y, inner, titleHeight);
  y = look.titleRect.bottom() + spacing;
  const double detailHeight = wrappedHeight(plainFont(11, FontWeight::regular), look.detail, inner);
  look.detailRect = QRectF(padding, y, inner, detailHeight);
  y = look.detailRect.bottom() + spacing + buttonsTop;
  // The two buttons share the inner width less one gap: an inner width of 228 with a spacing of 8
  // gives 110 each, and the second one ends exactly at the right padding.
  const double buttonWidth = (inner - spacing) / 2;
  // The button grows with its label's font but never drops below buttonHeight.
  const double buttonTall = std::max(buttonHeight, QFontMetricsF(plainFont(13, FontWeight::semibold)).height());
  look.cancelRect = QRectF(padding, y, buttonWidth, buttonTall);
  look.confirmRect = QRectF(padding + buttonWidth + spacing, y, buttonWidth, buttonTall);
  look.size = QSizeF(width, look.cancelRect.bottom() + padding);
  return look;
}

// The panel's corner is at the origin and its shadow reaches into negative coordinates, so the
// caller must move the painter by shadowReach() first or the shadow is cut off at the top and
// left.
void AlertStandIn::Look::paint(QPainter& painter, const EnvironmentValues& e) const {
  using namespace VOSSA_FILE;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QRectF whole(QPointF(0, 0), size);
  const design::ShadowLayer layers[] = {alertShadow};
  design::DropShadows::paint(painter, whole, layers, [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(design::continuousRoundedRect(whole, radius), Palette::surface1.resolve(e));
  });
  painter.fillPath(design::continuousRoundedRect(icon, iconRadius), Palette::surface2.resolve(e));
  design::Orb::paint(painter, icon.center(), orbSize, design::OrbPose::rest, false, design::OrbLook::from(e));

  painter.setFont(plainFont(13, FontWeight::bold));
  painter.setPen(Palette::textPrimary.resolve(e));
  painter.drawText(titleRect, wrappedCentred, title);
  painter.setFont(plainFont(11, FontWeight::regular));
  painter.setPen(Palette::textSecondary.resolve(e));
  painter.drawText(detailRect, wrappedCentred, detail);

  const design::CardShape capsule = design::CardShape::capsule();
  painter.fillPath(capsule.path(cancelRect), Palette::hoverFill.resolve(e));
  painter.setFont(plainFont(13, FontWeight::medium));
  painter.setPen(Palette::textPrimary.resolve(e));
  painter.drawText(cancelRect, Qt::AlignCenter | Qt::TextSingleLine, cancel);
  painter.fillPath(capsule.path(confirmRect), deleteRed());
  painter.setFont(plainFont(13, FontWeight::semibold));
  painter.setPen(Qt::white);
  painter.drawText(confirmRect, Qt::AlignCenter | Qt::TextSingleLine, confirm);
  painter.restore();
}

AlertStandIn::AlertStandIn(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
  setFocusPolicy(Qt::NoFocus);
  // The margin kept for the shadow is not filled, so the window beneath shows through it.
  setAttribute(Qt::WA_TranslucentBackground);
  // The whole alert is one element named by its title. The label is set once, which is enough
  // because followAlert() builds a new alert when the name changes.
  design::setAccessibleElement(this, design::AccessibleElement::ignoringChildren(look().title));
}

// The visible panel in this widget's own coordinates, inside the shadow's margins; place() needs
// it to centre the panel and not the widget.
QRectF AlertStandIn::panel() const {
  const QMargins reach = shadowReach();
  return QRectF(QPointF(reach.left(), reach.top()), look().size);
}

QSize AlertStandIn::sizeHint() const {
  return ceilSize(look().size).grownBy(shadowReach());
}

void AlertStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF at = panel();
  // Moves the look's origin to the panel's corner, leaving room for the shadow above and to the
  // left.
  painter.translate(at.topLeft());
  look().paint(painter, design::environment(this));
}

// ---- Window

// The card under the sheet's content: `Palette.surface1`, radius 20, a resting edge, everything
// clipped to its rounded shape. It tells the window when its content asks for another size.
class WindowStandIn::SheetCard final : public QWidget {
 public:
  SheetCard(std::function<void()> relayout, QWidget* parent) : QWidget(parent), relayout_(std::move(relayout)) {}

 protected:
  bool event(QEvent* event) override {
    // The card has no layout of its own, so when its content changes its size hint the request
    // arrives here and the window measures and places the card again.
    if (event->type() == QEvent::LayoutRequest && relayout_) relayout_();
    // The mask does not follow the size by itself and would go on cutting at the old outline.
    if (event->type() == QEvent::Resize) clip();
    return QWidget::event(event);
  }

  void paintEvent(QPaintEvent*) override {
    const EnvironmentValues e = design::environment(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(rect());
    // The card's shadows fall outside its shape and are clipped away with it.
    painter.setClipPath(design::continuousRoundedRect(area, WindowStandIn::sheetRadius));
    design::CardBackground::paint(painter, area, Palette::surface1.resolve(e), WindowStandIn::sheetRadius,
                                  design::LitEdge::resting, e);
  }

 private:
  void clip() {
    const QPainterPath shape = design::continuousRoundedRect(QRectF(rect()), WindowStandIn::sheetRadius);
    // The clip in paintEvent() limits only the card's own painting; the mask also cuts off the
    // content's square corners, as it applies to child widgets too.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }

  std::function<void()> relayout_;
};

// Builds the layers from back to front, connects the signals, then runs each handler once by hand,
// because the signals report only later changes. place() comes last, when everything it sets
// geometry on exists.
WindowStandIn::WindowStandIn(appcore::AppModel& model, Router& router, MainWindowState& state,
                             MainWindowMetrics metrics, SectionViews sections, SheetFactory sheets, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), state_(state), metrics_(metrics), sheets_(std::move(sheets)) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("main.drawn"));
  // The views inside read the window's state and size as they do in the root's split view, also
  // where a host shows the drawn window without the root.
  design::setEnvironmentEntry(this, mainWindowState, &state_);
  design::setEnvironmentEntry(this, mainWindowMetrics, metrics_);

  // Layer 2: the section with the toast layer over it.
  contentLayer_ = new QWidget(this);
  content_ = new SectionContent(model_, router_, state_, std::move(sections));
  toasts_ = new ToastOverlay(model_);
  auto* stack = new QGridLayout(contentLayer_);
  stack->setContentsMargins(0, 0, 0, 0);
  // Both widgets go into the same cell, so each fills the whole layer and the toasts lie over the
  // section.
  stack->addWidget(content_, 0, 0);
  stack->addWidget(toasts_, 0, 0);
  toasts_->raise();

  // Layer 3: the title bar.
  titleBar_ = new QWidget(this);
  sidebarButton_ = new Picture(
      [](QPainter& painter, const QRectF& area, const EnvironmentValues& e) {
        const design::CardShape circle = design::CardShape::capsule();
        painter.fillPath(circle.path(area), Palette::surface2.resolve(e));
        painter.fillPath(circle.strokeInside(area, 1), Palette::line.resolve(e));
        const double side = design::Symbols::side(controlFont(MacTypeRole::body, e));
        design::Symbols::paint(painter, QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                               "sidebar.left", Palette::textPrimary.resolve(e));
      },
      titleBar_);
  sidebarButton_->setFixedSize(static_cast<int>(sidebarButtonSide), static_cast<int>(sidebarButtonSide));
  title_ = new design::RoleText(MacTypeRole::title3, std::nullopt, Palette::textPrimary,
                                design::RoleText::Wrap::single, titleBar_);
  toolbar_ = new SectionToolbar(model_, router_, state_, titleBar_);
  auto* bar = new QHBoxLayout(titleBar_);
  bar->setContentsMargins(12, 0, 16, 0);
  bar->setSpacing(12);
  bar->addWidget(sidebarButton_, 0, Qt::AlignVCenter);
  bar->addWidget(title_, 0, Qt::AlignVCenter);
  // The stretch takes the free width, which keeps the title at the left and the toolbar at the
  // right.
  bar->addStretch(1);
  bar->addWidget(toolbar_, 0, Qt::AlignVCenter);

  // Layer 4: the sidebar's card in its column.
  sidebar_ = new QWidget(this);
  auto* card = new SidebarCard(sidebar_);
  auto* cardFrame = new QVBoxLayout(sidebar_);
  cardFrame->setContentsMargins(static_cast<int>(cardInset), static_cast<int>(cardInset), static_cast<int>(cardInset),
                                static_cast<int>(cardInset));
  cardFrame->addWidget(card);
  windowButtons_ = new Picture(
      [](QPainter& painter, const QRectF& area, const EnvironmentValues& e) {
        constexpr double leading = 8;
        constexpr double gap = 8;
        // With a windowButton of 12 the dots start at 8, 28 and 48, each centred in the height.
        for (int i = 0; i < 3; ++i) {
          const QRectF dot(leading + i * (windowButton + gap), (area.height() - windowButton) / 2, windowButton,
                           windowButton);
          painter.fillPath(design::CardShape::capsule().path(dot), Palette::line.resolve(e));
        }
      },
      card);
  windowButtons_->setFixedHeight(static_cast<int>(windowButtonsHeight));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(static_cast<int>(cardPadding), static_cast<int>(cardPadding),
                             static_cast<int>(cardPadding), static_cast<int>(cardPadding));
  column->setSpacing(1);
  column->addWidget(windowButtons_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // The index is cast straight to a section, so the enum's values must run from 0 without gaps
    // for as many entries as rows_ has.
    rows_[i] = new SectionRow(static_cast<Router::Section>(i), card);
    column->addWidget(rows_[i]);
  }
  column->addStretch(1);
  // The holder carries the gap below the footer, so hiding it removes footer and gap together.
  problemHolder_ = new QWidget(card);
  // Starts with empty text and no action; showProblem() gives it real content before it is made
  // visible.
  problem_ = new design::SidebarFooter({QString(), design::NowAction{qt(copy::Copy::Window::fix()), nullptr}},
                                       problemHolder_);
  auto* problemFrame = new QVBoxLayout(problemHolder_);
  problemFrame->setContentsMargins(0, 0, 0, static_cast<int>(footerGap));
  problemFrame->addWidget(problem_);
  column->addWidget(problemHolder_);
  phone_ = new PhonePromo(model_, card);
  column->addWidget(phone_);

  // Stacking order: section at the back, title bar above it, sidebar on top. The sheet card and
  // the alert raise themselves above these when they appear.
  contentLayer_->lower();
  titleBar_->raise();
  sidebar_->raise();

  connections_.push_back(router_.section.changed.connect([this](Router::Section) {
    retitle();
    showSelection();
  }));
  connections_.push_back(router_.sheet.changed.connect(
      [this](const std::optional<Router::Sheet>& sheet) { followSheet(sheet); }));
  connections_.push_back(state_.deletingBlock.changed.connect([this](const auto&) { followAlert(); }));
  // The alert depends on the blocks as well as on the chosen id: the block may be renamed or
  // removed while the alert is up.
  connections_.push_back(model_.blocks.changed().connect([this](const auto&) { followAlert(); }));
  connections_.push_back(model_.health.changed().connect([this](const auto&) { showProblem(); }));
  connections_.push_back(model_.switchedOff.changed().connect([this](const auto&) { showProblem(); }));
  retitle();
  showSelection();
  showProblem();
  followSheet(router_.sheet.get());
  followAlert();
  place();
}

// The handlers capture this, while the router, state and model are only referenced and may live
// on; a signal after destruction would reach a dead window.
WindowStandIn::~WindowStandIn() {
  for (Connection& c : connections_) c.disconnect();
}

// Passes the new size on in two ways: through the environment entry for the views that read it
// there, and by a direct call when the sheet's content is a SheetHost. Equal metrics return early
// and cause no layout.
void WindowStandIn::setMetrics(MainWindowMetrics metrics) {
  if (metrics == metrics_) return;
  metrics_ = metrics;
  design::setEnvironmentEntry(this, mainWindowMetrics, metrics_);
  if (auto* host = dynamic_cast<SheetHost*>(sheetContent_)) host->setMetrics(metrics_);
  place();
}

QWidget* WindowStandIn::sheetCard() const { return card_; }

// The cast relies on the constructor having filled rows_ with SectionRow objects only. The result
// is empty when the current section has no row.
std::optional<Router::Section> WindowStandIn::selectedRow() const {
  for (QWidget* row : rows_)
    if (auto* r = static_cast<VOSSA_FILE::SectionRow*>(row); r->isSelected()) return r->section();
  return std::nullopt;
}

void WindowStandIn::retitle() {
  const QString text = VOSSA_FILE::qt(sectionTitle(router_.section.get()));
  title_->setText(text);
  // Read as the window's heading.
  design::AccessibleElement heading;
  heading.label = text;
  heading.traits.isHeader = true;
  design::setAccessibleElement(title_, heading);
}

void WindowStandIn::showSelection() {
  for (QWidget* row : rows_) {
    auto* r = static_cast<VOSSA_FILE::SectionRow*>(row);
    // Each row is compared afresh, so the old selection is cleared in the same pass that sets the
    // new one.
    r->setSelected(r->section() == router_.section.get());
  }
}

void WindowStandIn::showProblem() {
  const std::optional<design::SidebarFooter::Value> footer = setupProblemFooter(model_);
  // Set before the holder is shown, so an outdated problem is not seen for a moment. Without a
  // problem the footer keeps its old content, hidden.
  if (footer) problem_->set(*footer);
  problemHolder_->setVisible(footer.has_value());
}

// Replaces the card to match the router's sheet: the old card goes first, then a new one is built,
// sized and shown if there is a sheet.
void WindowStandIn::followSheet(const std::optional<Router::Sheet>& sheet) {
  // A repeated signal for the same sheet must not rebuild the card, as that would throw away what
  // was entered in it. The second half makes sure the card on screen really agrees with the stored
  // value.
  if (sheet == shownSheet_ && (card_ != nullptr) == sheet.has_value()) return;
  if (card_) {
    // The content may be running the very call that changed the sheet (its own Cancel): it leaves
    // the screen now and is deleted once that call has returned.
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
    // The content is the card's child and is deleted with it, so this pointer must not outlive the
    // card.
    sheetContent_ = nullptr;
  }
  // Stored before the new card is built, because placeCard() returns without doing anything when
  // no sheet is recorded.
  shownSheet_ = sheet;
  if (!sheet) return;
  // The given factory comes first; when there is none, or it returns null for this sheet, the
  // default host builds the content.
  QWidget* content = sheets_ ? sheets_(*sheet, model_, router_, state_, metrics_) : nullptr;
  if (!content) content = sheetHost()(*sheet, model_, router_, state_, metrics_);
  card_ = new SheetCard([this] { placeCard(); }, this);
  card_->setObjectName(QStringLiteral("main.drawn.sheet"));
  content->setParent(card_);
  sheetContent_ = content;
  // Placed while still hidden, so the card does not flash at a default size and position.
  placeCard();
  card_->show();
  // Changing the parent hides a widget, so the content has to be shown explicitly.
  content->show();
  card_->raise();
  // Raising the card would otherwise cover an alert that is already open.
  if (alert_) alert_->raise();
}

// Fits the card to its content and is called on each layout request, so it must settle: measuring
// the same content again gives the same frame and changes nothing.
void WindowStandIn::placeCard() {
  if (!card_ || !sheetContent_ || !shownSheet_) return;
  const double W = metrics_.size.width;
  const double H = metrics_.size.height;
  // The content at its ideal size: its preferred width, and the height it asks for there, capped.
  const int width = std::max({sheetContent_->sizeHint().width(), sheetContent_->minimumSizeHint().width(),
                              sheetContent_->minimumWidth()});
  // Wrapped content may need more height at a narrower width, so it is asked for the width just
  // chosen; without such a dependency, or with a useless answer, the size hint decides.
  int height = sheetContent_->hasHeightForWidth() ? sheetContent_->heightForWidth(width) : -1;
  if (height <= 0) height = sheetContent_->sizeHint().height();
  // Rounded down so the card does not exceed the cap: at a window height of 800 it is at most 750
  // high.
  height = std::min(height, static_cast<int>(std::floor(SheetCardPlacement::maximumHeight(H))));
  // The top comes from the planned height, not from the measured one, so it stays put while the
  // content grows or shrinks; only the lower edge moves.
  const SheetCardPlacement::Plan plan = SheetCardPlacement::plan(H, *shownSheet_);
  const QRect frame(static_cast<int>(std::lround((W - width) / 2)), static_cast<int>(std::lround(plan.topInset)), width,
                    height);
  // An unchanged frame is left alone, so a request that alters nothing ends here.
  if (card_->geometry() != frame) card_->setGeometry(frame);
  if (sheetContent_->geometry() != QRect(0, 0, width, height)) sheetContent_->setGeometry(0, 0, width, height);
}

// Derives the alert from the current state instead of from the signal's argument, which lets two
// different signals share it. An id whose block no longer exists counts as no alert.
void WindowStandIn::followAlert() {
  const std::optional<UUID>& id = state_.deletingBlock.get();
  const std::optional<domain::Block> block = id ? model_.block(*id) : std::nullopt;
  const std::optional<QString> name = block ? std::optional<QString>(VOSSA_FILE::qt(block->name)) : std::nullopt;
  // An alert's name is fixed when it is built, so a renamed block gets a new alert and a missing
  // one just loses it.
  if (alert_ && (!name || alert_->name() != *name)) {
    delete alert_;
    alert_ = nullptr;
  }
  // An alert that survived the check above already shows the right name and stays as it is.
  if (!name || alert_) return;
  alert_ = new AlertStandIn(*name, this);
  place();
  alert_->show();
  alert_->raise();
}

// Sets all geometry from the metrics. The layers are children without a common layout, so nothing
// else moves them when the size changes.
void WindowStandIn::place() {
  const int W = static_cast<int>(std::lround(metrics_.size.width));
  const int H = static_cast<int>(std::lround(metrics_.size.height));
  const int side = static_cast<int>(sidebarWidth);
  const int bar = static_cast<int>(titleBarHeight);
  // The content takes what the sidebar and title bar leave; in a window smaller than these the
  // size becomes zero, not negative.
  contentLayer_->setGeometry(side, bar, std::max(0, W - side), std::max(0, H - bar));
  titleBar_->setGeometry(side, 0, std::max(0, W - side), bar);
  sidebar_->setGeometry(0, 0, side, H);
  placeCard();
  if (alert_) {
    const QSize size = alert_->sizeHint();
    const QRectF panel = alert_->panel();
    // The panel's centre goes to this point, and not the widget's, because the shadow falls
    // downwards and makes the margins uneven. With the point at x = 500 and the panel's centre at
    // 150 inside the widget, the widget starts at 350.
    const QPointF centre(W / 2.0, H / 2.0 - AlertStandIn::centreRaise);
    alert_->setGeometry(QRect(static_cast<int>(std::lround(centre.x() - panel.center().x())),
                              static_cast<int>(std::lround(centre.y() - panel.center().y())), size.width(),
                              size.height()));
  }
  update();
}

void WindowStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Fills the size given by the metrics, which is also what the layers are placed by, even if the
  // widget itself has another size.
  painter.fillRect(QRectF(0, 0, metrics_.size.width, metrics_.size.height),
                   Palette::bg.resolve(design::environment(this)));
}

bool WindowStandIn::event(QEvent* event) {
  // The base class handles the event first. The check on sidebar_ below is for environment changes
  // that arrive while the constructor has not yet built the layers that place() needs.
  const bool handled = QWidget::event(event);
  // The alert's text and the sheet's size follow the text size.
  if (event->type() == design::EnvironmentChangeEvent::eventType() && sidebar_) place();
  return handled;
}

}  // namespace vossa::features
