/*
 * Draws the small pictures of the first run with QPainter: an app icon, a menu bar, a switch, a
 * window and the illustrations composed of them. Most parts split into a layout function that
 * works out rectangles and a paint function that draws them, so measuring, icon frames and
 * painting agree. Illustrations derive from FirstRunPicture, which turns their height, preferred
 * width and paint functions into Qt's size and paint calls. Text heights come from the
 * environment's text scale, so pictures with text are measured again when it changes.
 */
#include <VossaFeatures/FirstRun/FirstRunIllustrations.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Surfaces.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;
using design::EnvironmentValues;
using design::MacTypeRole;

// A length that cannot go below zero (NaN counts as zero).
double length(double v) { return v > 0 ? v : 0; }

int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(v, 0.0, 1e6))); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

// One line of text in a role: its font (the serif design when asked) and line height.
struct Line {
  QFont font;
  double height;

  Line(MacTypeRole role, std::optional<design::FontWeight> weight, const EnvironmentValues& environment,
       bool serif = false) {
    design::TypeMetrics m = design::metrics(role, environment.vossaBiggerText, environment.vossaSystemTextScale);
    // The family has to change before the font is built from these metrics; set afterwards it
    // would have no effect.
    if (serif) m.typeSpec.family = design::TypeFamily::serif;
    font = m.font(weight);
    height = m.leading();
  }
  double width(const QString& text) const { return QFontMetricsF(font).horizontalAdvance(text); }
  // The text on one line whose box is `rect` (its height this line's), in a colour.
  void draw(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
            Qt::Alignment horizontal = Qt::AlignLeft) const {
    // The pen is changed here, so the painter's state is put back for the caller.
    painter.save();
    painter.setPen(color);
    // Wide enough never to wrap: a picture's texts stay on their line.
    QRectF box = rect;
    // A right-aligned text keeps its right edge and grows to the left. For a box from 100 to 160
    // and a text 80 wide, 81 is needed, so the left edge moves to 79. The extra point covers
    // rounding in the measured width.
    if (horizontal & Qt::AlignRight) box.setLeft(rect.right() - std::max(rect.width(), width(text) + 1));
    else box.setWidth(std::max(rect.width(), width(text) + 1));
    design::drawText(painter, box, text, font, height, horizontal);
    painter.restore();
  }
};

constexpr std::optional<design::FontWeight> semibold = design::FontWeight::semibold;

// A shape filled with a colour.
void fill(QPainter& painter, const QPainterPath& path, const QColor& color) {
  painter.fillPath(path, color);
}

QPainterPath rounded(const QRectF& rect, double radius) { return design::CardShape(radius).path(rect); }
QPainterPath capsule(const QRectF& rect) { return design::CardShape::capsule().path(rect); }
QPainterPath ellipse(const QRectF& rect) {
  QPainterPath path;
  path.addEllipse(rect);
  return path;
}
// A line of `width` inside the edge of a circle.
QPainterPath circleBorder(const QRectF& rect, double width) {
  // On a square the capsule's round ends meet and form a circle; on a wider rectangle this would
  // be a pill.
  return design::CardShape::capsule().strokeInside(rect, width);
}

void card(QPainter& painter, const QRectF& rect, double radius, const EnvironmentValues& environment) {
  design::CardBackground::paint(painter, rect, Palette::surface2.resolve(environment), radius,
                                design::LitEdge::resting, environment);
}

// A hairline as wide as a rectangle, 1 pt high at `y`.
QRectF hairline(double x, double y, double width) { return QRectF(x, y, length(width), 1); }

// Takes the middle, not the top: a centre of 20 and a height of 14 give a top of 13. A negative
// width, as in a picture too narrow for its parts, becomes zero.
QRectF centredLine(double x, double centreY, double width, double height) {
  return QRectF(x, centreY - height / 2, length(width), height);
}

// A notification card's two texts.
struct Notice {
  QString title;
  QString body;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- MiniAppIcon

MiniAppIcon::Look MiniAppIcon::look(double side) {
  // Corner and orb are shares of the side, so the icon keeps its proportions at any size. A
  // negative or NaN side gives an empty icon.
  const double s = VOSSA_FILE::length(side);
  return Look{s, s * radiusRatio, s * orbRatio};
}

void MiniAppIcon::paint(QPainter& painter, const QPointF& origin, double side,
                        const design::EnvironmentValues& environment) {
  namespace Palette = design::Palette;
  const Look l = look(side);
  design::EnvironmentValues dark = environment;
  // The icon is drawn in its dark colours whatever the scheme around it. The change is made on a
  // copy, so the caller's environment stays as it was.
  dark.colorScheme = design::ColorScheme::dark;
  const QRectF square(origin, QSizeF(l.side, l.side));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  VOSSA_FILE::fill(painter, VOSSA_FILE::rounded(square, l.cornerRadius), Palette::bg.resolve(dark));
  VOSSA_FILE::fill(painter, design::CardShape(l.cornerRadius).strokeInside(square, 1), Palette::line.resolve(dark));
  // Drawn over the ground and its border, and given the dark look too, so that the orb matches the
  // square behind it.
  design::Orb::paint(painter, square.center(), l.orbSize, design::OrbPose::rest, false, design::OrbLook::from(dark));
  painter.restore();
}

MiniAppIcon::MiniAppIcon(Value value, QWidget* parent) : QWidget(parent), value_(value) {
  design::setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set(value);
}

void MiniAppIcon::set(Value value) {
  value_ = value;
  // The widget is rounded up to whole points, while paint uses the exact side, so the drawing may
  // end a fraction before the widget's edge.
  const int side = VOSSA_FILE::ceilInt(look(value_.side).side);
  setFixedSize(side, side);
  update();
}

QSize MiniAppIcon::sizeHint() const {
  const int side = VOSSA_FILE::ceilInt(look(value_.side).side);
  return QSize(side, side);
}

void MiniAppIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QPointF(0, 0), value_.side, design::environment(this));
}

// ---- MiniMenuBar

MiniMenuBar::Look MiniMenuBar::look(const QString& clock, const QRectF& rect,
                                    const design::EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const Line text(MacTypeRole::callout, std::nullopt, environment);
  const double middle = rect.center().y();
  // The parts are placed from right to left, with `right` as the edge still free: clock, glyph,
  // plate, then the outlined shape. Each step takes off a part's width and one spacing. A longer
  // clock therefore pushes the other parts to the left.
  double right = rect.right() - sidePadding;
  Look l{rect, {}, {}, {}, {}, {}, {}};
  const double clockWidth = text.width(clock);
  l.clock = QRectF(right - clockWidth, middle - text.height / 2, clockWidth, text.height);
  right -= clockWidth + spacing;
  // The glyph's square includes padding on both sides. The inner ring lies within that padding,
  // and the accent circle is drawn on the outer square.
  const double glyph = glyphSide + 2 * glyphPadding;
  l.glyph = QRectF(right - glyph, middle - glyph / 2, glyph, glyph);
  l.ring = l.glyph.adjusted(glyphPadding, glyphPadding, -glyphPadding, -glyphPadding);
  // Half of 7 is 3.5, which centres the dot on the glyph.
  l.dot = QRectF(l.glyph.center() - QPointF(3.5, 3.5), QSizeF(7, 7));
  right -= glyph + spacing;
  l.plate = centredLine(right - 14, middle, 14, 10);
  right -= 14 + spacing;
  l.outlined = centredLine(right - 20, middle, 20, 9);
  return l;
}

double MiniMenuBar::naturalWidth(const QString& clock, const design::EnvironmentValues& environment) {
  const VOSSA_FILE::Line text(design::MacTypeRole::callout, std::nullopt, environment);
  // The sum of what look() lays out: two side paddings, the shapes of 20 and 14, the padded glyph,
  // the clock, and three gaps between the four parts. A width changed in look() has to change here
  // as well, or the hint no longer fits the drawing.
  return 2 * sidePadding + 20 + 14 + (glyphSide + 2 * glyphPadding) + text.width(clock) + 3 * spacing;
}

void MiniMenuBar::paint(QPainter& painter, const QString& clock, const QRectF& rect,
                        const design::EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const Look l = look(clock, rect, environment);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The card comes first, as the ground for the parts. Each rectangle below is taken from the same
  // Look, so nothing is measured a second time.
  card(painter, l.card, cardRadius, environment);
  const QColor secondary = Palette::textSecondary.resolve(environment);
  const QColor primary = Palette::textPrimary.resolve(environment);
  fill(painter, design::CardShape(3).strokeInside(l.outlined, 1), secondary);
  fill(painter, rounded(l.plate, 2), Palette::line.resolve(environment));
  fill(painter, circleBorder(l.ring, 1.4), secondary);
  fill(painter, ellipse(l.dot), primary);
  // This circle runs along the padded square and so surrounds the secondary ring without touching
  // its rectangle.
  fill(painter, circleBorder(l.glyph, 2), Palette::accentText.resolve(environment));
  Line(MacTypeRole::callout, std::nullopt, environment).draw(painter, l.clock, clock, primary);
  painter.restore();
}

// The parameter has been moved from by the time the body runs, so set is given value_.
MiniMenuBar::MiniMenuBar(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  design::setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  set(value_);
}

void MiniMenuBar::set(Value value) {
  value_ = std::move(value);
  setFixedHeight(VOSSA_FILE::ceilInt(value_.height));
  // The clock's text decides the natural width, so a new clock may need another layout as well as
  // a repaint.
  updateGeometry();
  update();
}

QSize MiniMenuBar::sizeHint() const {
  return QSize(VOSSA_FILE::ceilInt(naturalWidth(value().clock, design::environment(this))),
               VOSSA_FILE::ceilInt(value_.height));
}

// A width of 0 lets a layout make the bar narrower than its natural width, so a long clock does
// not force the page to widen.
QSize MiniMenuBar::minimumSizeHint() const { return QSize(0, VOSSA_FILE::ceilInt(value_.height)); }

void MiniMenuBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, value().clock, QRectF(rect()), design::environment(this));
}

bool MiniMenuBar::event(QEvent* e) {
  // Another text size changes the width of the clock, and with it the size hint.
  if (e->type() == design::EnvironmentChangeEvent::eventType()) updateGeometry();
  return QWidget::event(e);
}

// ---- MiniSwitch

MiniSwitch::Look MiniSwitch::look(bool isOn, const QPointF& origin) {
  const QRectF track(origin, trackSize);
  // The knob keeps the same inset at either end. With a track 36 wide, an inset of 2 and a knob of
  // 16, it starts at 18 when on and at 2 when off.
  const double x = isOn ? track.right() - knobInset - knobSide : track.left() + knobInset;
  const QRectF knob(x, track.center().y() - knobSide / 2, knobSide, knobSide);
  return Look{track, knob, isOn ? design::Palette::toggleOn : design::Palette::ringTrack};
}

void MiniSwitch::paint(QPainter& painter, bool isOn, const QPointF& origin,
                       const design::EnvironmentValues& environment) {
  const Look l = look(isOn, origin);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  VOSSA_FILE::fill(painter, VOSSA_FILE::capsule(l.track), l.trackColor.resolve(environment));
  // White in either state and colour scheme; the track's colour and the knob's place tell on from
  // off.
  VOSSA_FILE::fill(painter, VOSSA_FILE::ellipse(l.knob), Qt::white);
  painter.restore();
}

MiniSwitch::MiniSwitch(Value value, QWidget* parent) : QWidget(parent), value_(value) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The track's size does not depend on the value, so it is fixed once here and set needs no more
  // than a repaint.
  setFixedSize(sizeHint());
}

void MiniSwitch::set(Value value) {
  value_ = value;
  update();
}

QSize MiniSwitch::sizeHint() const { return trackSize.toSize(); }

void MiniSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, value_.isOn, QPointF(0, 0), design::environment(this));
}

// ---- CurvedArrow

QPainterPath CurvedArrow::path(const QRectF& rect) const {
  // The arrow is described on a fixed grid and stretched to the rectangle, each axis by its own
  // factor. In a rectangle twice the grid's size, the tip at (38, 24) lands 76 to the right of and
  // 48 below the top-left corner.
  const double sx = rect.width() / grid.width();
  const double sy = rect.height() / grid.height();
  const auto at = [&](double x, double y) { return QPointF(rect.left() + x * sx, rect.top() + y * sy); };
  QPainterPath path;
  path.moveTo(at(4, 6));
  path.cubicTo(at(18, 6), at(30, 12), at(38, 24));
  // Each of the two barbs starts again at the tip, as a line of its own. Moving the tip means
  // changing it in the curve and in both of these starts.
  path.moveTo(at(38, 24));
  path.lineTo(at(37, 16));
  path.moveTo(at(38, 24));
  path.lineTo(at(30, 22));
  return path;
}

// ---- MiniWindow

MiniWindow::Look MiniWindow::look(const QRectF& frame) {
  using VOSSA_FILE::length;
  // A negative width or height is taken as zero first, so the parts below never start from an
  // inverted frame.
  const QRectF f(frame.topLeft(), QSizeF(length(frame.width()), length(frame.height())));
  Look l{f, {}, {}, {}, {}};
  for (std::size_t i = 0; i < l.dots.size(); ++i) {
    // Each dot starts one dot and one gap after the one before, and all are centred on the height
    // of the title bar.
    const double x = f.left() + titleBarPadding + static_cast<double>(i) * (dotSide + dotSpacing);
    l.dots[i] = QRectF(x, f.top() + (titleBarHeight - dotSide) / 2, dotSide, dotSide);
  }
  l.hairline = VOSSA_FILE::hairline(f.left(), f.top() + titleBarHeight, f.width());
  const double text = length(f.width() - 2 * textPadding);
  double y = l.hairline.bottom() + textPadding;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    // The bars are shares of the width between the paddings, like lines of text of unequal length.
    // lineRatios needs an entry for each bar, as both are read with the same index.
    l.lines[i] = QRectF(f.left() + textPadding, y, text * lineRatios[i], lineHeight);
    y += lineHeight + lineSpacing;
  }
  // Covers what lies under the title bar. For a window 100 high with a title bar of 18, it starts
  // at 18 and is 82 high. A window lower than its title bar gets an empty area at its bottom edge,
  // not one below it.
  l.overlay = QRectF(f.left(), f.bottom() - length(f.height() - titleBarHeight), f.width(),
                     length(f.height() - titleBarHeight));
  return l;
}

void MiniWindow::paint(QPainter& painter, const QRectF& frame, const design::EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const Look l = look(frame);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  card(painter, l.frame, cardRadius, environment);
  // The content is framed to the window: a window lower than its parts shows what fits.
  painter.setClipRect(l.frame, Qt::IntersectClip);
  const QColor line = Palette::line.resolve(environment);
  for (const QRectF& dot : l.dots) fill(painter, ellipse(dot), line);
  painter.fillRect(l.hairline, line);
  for (const QRectF& text : l.lines) fill(painter, capsule(text), line);
  painter.restore();
}

MiniWindow::MiniWindow(QSizeF size, const std::function<QWidget*()>& makeOverlay, QWidget* parent)
    : QWidget(parent),
      size_(VOSSA_FILE::length(size.width()), VOSSA_FILE::length(size.height())),
      overlay_(makeOverlay ? makeOverlay() : nullptr) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
  if (overlay_) {
    // As a child of the window, the overlay is owned by it and moves and closes with it.
    overlay_->setParent(this);
    // The geometry comes from the same look() that paint uses. toAlignedRect rounds outwards, so a
    // fractional area is covered whole.
    overlay_->setGeometry(look(QRectF(QPointF(0, 0), size_)).overlay.toAlignedRect());
  }
}

QSize MiniWindow::sizeHint() const { return QSize(VOSSA_FILE::ceilInt(size_.width()), VOSSA_FILE::ceilInt(size_.height())); }

void MiniWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(QPointF(0, 0), size_), design::environment(this));
}

void MiniWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Worked out from size_, not from the widget's new size, because the painted window keeps to
  // size_ as well.
  if (overlay_) overlay_->setGeometry(look(QRectF(QPointF(0, 0), size_)).overlay.toAlignedRect());
}

// ---- Pictures

FirstRunPicture::FirstRunPicture(QWidget* parent, bool speaks) : QWidget(parent) {
  // A picture is hidden from assistive technologies unless a subclass asks to speak; one that does
  // has to set its own accessible element.
  if (!speaks) design::setAccessibilityHidden(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // These pictures have no layout inside, so it is this flag that makes a parent layout call
  // heightForWidth.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QSize FirstRunPicture::sizeHint() const {
  const design::EnvironmentValues e = design::environment(this);
  const double w = preferredWidth(e);
  // The height is taken at the preferred width, so the two halves of the hint belong together.
  return QSize(VOSSA_FILE::ceilInt(w), VOSSA_FILE::ceilInt(height(w, e)));
}

// The picture may be squeezed in width down to nothing, but keeps the height of its size hint.
QSize FirstRunPicture::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

int FirstRunPicture::heightForWidth(int width) const {
  return VOSSA_FILE::ceilInt(height(width, design::environment(this)));
}

// Gives the icons' frames at the current width. Subclasses work them out from the same layout as
// their painting, so they match what is on screen.
std::vector<QRectF> FirstRunPicture::appIcons() const { return iconFrames(width(), design::environment(this)); }

void FirstRunPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Set here for the subclasses: their paint functions fill curved shapes and rely on antialiasing
  // being on.
  p.setRenderHint(QPainter::Antialiasing, true);
  paint(p, width(), design::environment(this));
}

bool FirstRunPicture::event(QEvent* e) {
  // The height depends on text metrics, so a new text size asks the layout to measure the picture
  // again.
  if (e->type() == design::EnvironmentChangeEvent::eventType()) updateGeometry();
  return QWidget::event(e);
}

// ---- AccessIllustration

AccessIllustration::AccessIllustration(QWidget* parent) : FirstRunPicture(parent) {
  // Whatever its container offers, the picture keeps its frame.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(frame.toSize());
}

AccessIllustration::Veil AccessIllustration::veil(const design::EnvironmentValues& environment) {
  const VOSSA_FILE::Line text(design::MacTypeRole::headline, std::nullopt, environment, true);
  const QRectF area = MiniWindow::look(window).overlay;
  // Centres the orb, the gap and the text as one group. With an orb of 40, a gap of 8 and a text
  // line of 20, the group is 68 high and starts 34 above the middle. A larger text size therefore
  // moves the orb up a little.
  const double top = area.center().y() - (orbSize + veilSpacing + text.height) / 2;
  const QRectF orb(area.center().x() - orbSize / 2, top, orbSize, orbSize);
  const QRectF line(area.left(), orb.bottom() + veilSpacing, area.width(), text.height);
  return Veil{area, orb, line};
}

void AccessIllustration::paint(QPainter& painter, double, const design::EnvironmentValues& environment) const {
  using namespace VOSSA_FILE;
  // The order is from back to front: outline, window, veil, orb, text and arrow. The veil has to
  // follow the window to cover its lines, and come before the orb and text to leave them clear.
  fill(painter, design::CardShape(outlineRadius).strokeInside(outline, outlineWidth),
       Palette::line.resolve(environment));

  MiniWindow::paint(painter, window, environment);
  const Veil v = veil(environment);
  // Fills the overlay area alone, so the title bar with its dots stays uncovered.
  painter.fillRect(v.area, Palette::veil.resolve(environment));
  design::Orb::paint(painter, v.orb.center(), orbSize, design::OrbPose::rest, false,
                     design::OrbLook::from(environment));
  Line(MacTypeRole::headline, std::nullopt, environment, true)
      .draw(painter, v.text, qt(copy::Copy::Pause::breatheFirst()), Palette::textPrimary.resolve(environment),
            Qt::AlignHCenter);

  // The arrow is built from separate strokes that meet at the tip; the round caps make them look
  // like one shape.
  QPen pen(Palette::accentText.resolve(environment), arrowWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.strokePath(CurvedArrow{}.path(arrow), pen);
}

// ---- AccessSettingsIllustration

AccessSettingsIllustration::AccessSettingsIllustration(QWidget* parent) : FirstRunPicture(parent) {}

AccessSettingsIllustration::Look AccessSettingsIllustration::look(double width,
                                                                 const design::EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const double w = length(width);
  const Line header(MacTypeRole::subheadline, semibold, environment);
  const Line name(MacTypeRole::callout, semibold, environment);
  const double inner = length(w - 2 * padding);
  // The switches end at the right padding. Both rows share this position, and both names stop one
  // row spacing before it.
  const double switchX = padding + inner - MiniSwitch::trackSize.width();

  Look l{};
  // The header is centred within headerHeight, so a larger text grows evenly up and down around
  // the same middle.
  l.header = centredLine(padding, headerHeight / 2, inner, header.height);
  l.headerLine = hairline(0, headerHeight, w);
  // The 1 is the header's hairline: the rows start below it, not on it.
  const double otherMiddle = headerHeight + 1 + rowsTop + otherRowHeight / 2;
  l.otherIcon = centredLine(padding, otherMiddle, iconSide, iconSide);
  const double nameX = l.otherIcon.right() + rowSpacing;
  // A bar 7 high stands in for the other app's name. It runs from one spacing after the icon to
  // one spacing before the switch, and shrinks to nothing when the card is too narrow.
  l.otherName = centredLine(nameX, otherMiddle, switchX - rowSpacing - nameX, 7);
  l.otherSwitch = QPointF(switchX, otherMiddle - MiniSwitch::trackSize.height() / 2);
  l.rowLine = hairline(padding, headerHeight + 1 + rowsTop + otherRowHeight, inner);
  // The row line's bottom already includes its 1 pt, so none is added here as it is under the
  // header.
  const double appMiddle = l.rowLine.bottom() + appRowHeight / 2;
  l.appIcon = QPointF(padding, appMiddle - iconSide / 2);
  const double appNameX = padding + iconSide + rowSpacing;
  l.appName = centredLine(appNameX, appMiddle, switchX - rowSpacing - appNameX, name.height);
  l.appSwitch = QPointF(switchX, appMiddle - MiniSwitch::trackSize.height() / 2);
  // The height follows from the last row downwards. No vertical position depends on the width, so
  // the card is as high at any width.
  l.card = QRectF(0, 0, w, l.rowLine.bottom() + appRowHeight + rowsBottom);
  return l;
}

std::vector<QRectF> AccessSettingsIllustration::iconFrames(double width,
                                                        const design::EnvironmentValues& environment) const {
  // Takes the icon's position from look(), as paint does, so the reported frame stays on the drawn
  // icon.
  return {QRectF(look(width, environment).appIcon, QSizeF(iconSide, iconSide))};
}

double AccessSettingsIllustration::height(double width, const design::EnvironmentValues& environment) const {
  return look(width, environment).card.height();
}

void AccessSettingsIllustration::paint(QPainter& painter, double width,
                                       const design::EnvironmentValues& environment) const {
  using namespace VOSSA_FILE;
  const Look l = look(width, environment);
  const QColor line = Palette::line.resolve(environment);
  const QColor primary = Palette::textPrimary.resolve(environment);
  card(painter, l.card, cardRadius, environment);
  Line(MacTypeRole::subheadline, semibold, environment).draw(painter, l.header, qt(copy::Copy::FirstRun::waitPane()), primary);
  painter.fillRect(l.headerLine, line);
  // The other app is made of plain shapes without text, so the named row stands out.
  fill(painter, rounded(l.otherIcon, 5), line);
  fill(painter, capsule(l.otherName), line);
  MiniSwitch::paint(painter, false, l.otherSwitch, environment);
  painter.fillRect(l.rowLine, line);
  MiniAppIcon::paint(painter, l.appIcon, iconSide, environment);
  Line(MacTypeRole::callout, semibold, environment).draw(painter, l.appName, qt(copy::Copy::FirstRun::vossa()), primary);
  // On, where the other row's switch is off: the picture shows the state in which access is
  // granted.
  MiniSwitch::paint(painter, true, l.appSwitch, environment);
}

// ---- LoginIllustration

namespace {
namespace VOSSA_FILE {

// The list card's parts, from its top-left corner.
struct LoginCard {
  static constexpr double top = 10, side = 12, belowTitle = 6;
  Line title;
  Line name;
  explicit LoginCard(const EnvironmentValues& e)
      : title(MacTypeRole::subheadline, semibold, e), name(MacTypeRole::callout, semibold, e) {}
  double height() const { return top + title.height + belowTitle + LoginIllustration::rowHeight + top; }
  // The middle of the application's row, the card's top at `y`.
  double rowMiddle(double y) const { return y + top + title.height + belowTitle + LoginIllustration::rowHeight / 2; }
};

constexpr double loginIcon = 18;

}  // namespace VOSSA_FILE
}  // namespace

ClockPicture::ClockPicture(Value value, QWidget* parent, bool speaks)
    : FirstRunPicture(parent, speaks), value_(std::move(value)) {}

void ClockPicture::set(Value value) {
  value_ = std::move(value);
  // The clock's text can change the natural width of a menu bar in the picture, so the size hint
  // may be out of date.
  updateGeometry();
  update();
}

LoginIllustration::LoginIllustration(Value value, QWidget* parent) : ClockPicture(std::move(value), parent, false) {}

double LoginIllustration::height(double, const design::EnvironmentValues& environment) const {
  // The bar, the gap and the list stand one below the other, so the height depends on the text
  // size and not on the width; paint puts the list at the same offset.
  return menuBarHeight + spacing + VOSSA_FILE::LoginCard(environment).height();
}

std::vector<QRectF> LoginIllustration::iconFrames(double, const design::EnvironmentValues& environment) const {
  using namespace VOSSA_FILE;
  // Given the same list top as in paint, so this frame and the drawn icon share one middle.
  const double middle = LoginCard(environment).rowMiddle(menuBarHeight + spacing);
  return {QRectF(LoginCard::side, middle - loginIcon / 2, loginIcon, loginIcon)};
}

double LoginIllustration::preferredWidth(const design::EnvironmentValues& environment) const {
  // At least 280, and more when a long clock or larger text makes the menu bar wider than that.
  return std::max(280.0, MiniMenuBar::naturalWidth(value().clock, environment));
}

void LoginIllustration::paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const {
  using namespace VOSSA_FILE;
  MiniMenuBar::paint(painter, value().clock, QRectF(0, 0, width, menuBarHeight), environment);

  const LoginCard parts(environment);
  const QRectF list(0, menuBarHeight + spacing, width, parts.height());
  card(painter, list, cardRadius, environment);
  const double inner = length(width - 2 * LoginCard::side);
  const QRectF title(LoginCard::side, list.top() + LoginCard::top, inner, parts.title.height);
  parts.title.draw(painter, title, qt(copy::Copy::FirstRun::loginItems()), Palette::textSecondary.resolve(environment));
  // The icon, the name and the kind on the right are each centred on this line, so their different
  // heights do not put them out of step.
  const double middle = parts.rowMiddle(list.top());
  MiniAppIcon::paint(painter, QPointF(LoginCard::side, middle - loginIcon / 2), loginIcon, environment);
  parts.name.draw(painter, centredLine(LoginCard::side + loginIcon + 8, middle, inner, parts.name.height),
                  qt(copy::Copy::FirstRun::vossa()), Palette::textPrimary.resolve(environment));
  const Line kind(MacTypeRole::callout, std::nullopt, environment);
  // Shares the row with the name but is aligned to the right padding. Its box starts at the left
  // padding, and the alignment alone puts the text at the other end.
  kind.draw(painter, centredLine(LoginCard::side, middle, inner, kind.height), qt(copy::Copy::FirstRun::application()),
            Palette::textSecondary.resolve(environment), Qt::AlignRight);
}

// ---- NotifyIllustration

namespace {
namespace VOSSA_FILE {

constexpr double noticeTop = 10, noticeSide = 12, noticeSpacing = 10, textSpacing = 1;

double noticeHeight(const EnvironmentValues& e) {
  const Line title(MacTypeRole::subheadline, semibold, e);
  const Line body(MacTypeRole::subheadline, std::nullopt, e);
  // The taller of the icon and the two text lines decides. With an icon of 32 and lines of 16, the
  // texts need 16 + 1 + 16 = 33, so the card is 20 + 33 = 53 high.
  return 2 * noticeTop + std::max(NotifyIllustration::iconSide, title.height + textSpacing + body.height);
}

// Used for painting and for iconFrames alike, so both agree on where the icon is.
QPointF noticeIcon(const QRectF& card) { return QPointF(card.left() + noticeSide, card.top() + noticeTop); }

void paintNotice(QPainter& painter, const QRectF& rect, const Notice& notice, const EnvironmentValues& e) {
  card(painter, rect, NotifyIllustration::cardRadius, e);
  const QPointF icon = noticeIcon(rect);
  MiniAppIcon::paint(painter, icon, NotifyIllustration::iconSide, e);
  const Line title(MacTypeRole::subheadline, semibold, e);
  const Line body(MacTypeRole::subheadline, std::nullopt, e);
  const double x = icon.x() + NotifyIllustration::iconSide + noticeSpacing;
  // The texts get what is left between the icon and the right padding, or zero in a very narrow
  // card.
  const double w = length(rect.right() - noticeSide - x);
  const QColor primary = Palette::textPrimary.resolve(e);
  // The title starts level with the icon's top, and the body follows one textSpacing below the
  // title.
  const QRectF titleLine(x, icon.y(), w, title.height);
  title.draw(painter, titleLine, notice.title, primary);
  body.draw(painter, QRectF(x, titleLine.bottom() + textSpacing, w, body.height), notice.body, primary);
}

}  // namespace VOSSA_FILE
}  // namespace

NotifyIllustration::NotifyIllustration(QWidget* parent) : FirstRunPicture(parent) {}

std::array<NotifyIllustration::Card, 2> NotifyIllustration::cards(double width,
                                                                  const design::EnvironmentValues& environment) {
  const double h = VOSSA_FILE::noticeHeight(environment);
  const double w = VOSSA_FILE::length(width);
  // Both cards have the same size, as the height comes from the metrics and not from the texts.
  // The second stands one spacing below the first and is dimmed.
  return {Card{QRectF(0, 0, w, h), 1}, Card{QRectF(0, h + spacing, w, h), dimmed}};
}

std::vector<QRectF> NotifyIllustration::iconFrames(double width, const design::EnvironmentValues& environment) const {
  std::vector<QRectF> icons;
  for (const Card& c : cards(width, environment))
    icons.emplace_back(VOSSA_FILE::noticeIcon(c.rect), QSizeF(iconSide, iconSide));
  return icons;
}

double NotifyIllustration::height(double width, const design::EnvironmentValues& environment) const {
  // The second card is the lower one, so its bottom is the height of the picture.
  return cards(width, environment)[1].rect.bottom();
}

void NotifyIllustration::paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const {
  namespace Copy = copy::Copy;
  using VOSSA_FILE::qt;
  // The order matters: the notice at an index goes on the card at the same index, so the second
  // notice is the dimmed one.
  const std::array<VOSSA_FILE::Notice, 2> notices{
      VOSSA_FILE::Notice{qt(Copy::Notifications::oneMinuteTitle()), qt(Copy::FirstRun::sampleMinuteBody())},
      VOSSA_FILE::Notice{qt(Copy::Notifications::focusDoneTitle()), qt(Copy::FirstRun::sampleFocusBody())}};
  const auto placed = cards(width, environment);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    // The card with its surface and shadow fades as one picture.
    const QRectF area = placed[i].rect.adjusted(-4, -4, 4, 4);
    design::paintGroup(painter, area, placed[i].opacity, [&](QPainter& p) {
      // The group is painted through a painter of its own, so antialiasing is asked for here as
      // well.
      p.setRenderHint(QPainter::Antialiasing, true);
      VOSSA_FILE::paintNotice(p, placed[i].rect, notices[i], environment);
    });
  }
}

// ---- MenuBarIllustration

MenuBarIllustration::MenuBarIllustration(Value value, QWidget* parent)
    : ClockPicture(std::move(value), parent, true) {
  // This picture speaks, so the base class has not hidden it. It is told as a single graphic with
  // one label, and the drawn clock is not read out.
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(
      VOSSA_FILE::qt(copy::Copy::FirstRun::menuBarLabel()));
  element.role = QAccessible::Graphic;
  design::setAccessibleElement(this, element);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The call reaches this class's own sizeHint, which returns a fixed frame; a new clock is
  // repainted without the picture changing its size.
  setFixedSize(sizeHint());
}

QSize MenuBarIllustration::sizeHint() const {
  return QSize(static_cast<int>(frameWidth), static_cast<int>(menuBarHeight));
}

void MenuBarIllustration::paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const {
  // The bar fills the picture's whole width, with its parts gathered at the right end.
  MiniMenuBar::paint(painter, value().clock, QRectF(0, 0, width, menuBarHeight), environment);
}

}  // namespace vossa::features
