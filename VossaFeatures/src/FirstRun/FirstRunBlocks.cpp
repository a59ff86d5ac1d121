/*
 * Supplies the widgets that first-run pages are put together from: texts, a card of rows, a
 * picture beside a text, keycaps and a browser's icon. Those whose content can change take a
 * Value, and their constructors pass it to set, so first and later contents take the same path.
 * Keycaps and the browser icon work out a Look from the value and paint from that. Colours and
 * keycap fonts are read from the design environment while measuring or painting, so a size that
 * depends on them has to be announced again when the environment changes.
 */
#include <VossaFeatures/FirstRun/FirstRunBlocks.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <DomainModel/AppID.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;
using design::MacTypeRole;

// Rounds up so that a fractional length is not cut off: 12.2 becomes 13. The clamp comes before
// the cast, since converting a double outside int's range is undefined; -3 gives 0.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(v, 0.0, 1e6))); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

QSizePolicy wideWithHeightForWidth() {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  return policy;
}

// Replaces the widget's whole accessible element, so it has to run again whenever the heading's
// text changes.
void markHeading(QWidget* widget, const QString& text) {
  design::AccessibleElement element;
  element.label = text;
  element.traits.isHeader = true;
  element.traits.isStaticText = true;
  design::setAccessibleElement(widget, element);
}

// The keycaps' font: the title3 role's size and weight in the desktop's default face, since the
// rounded face has no modifier glyphs.
QFont capFont(const design::EnvironmentValues& environment) {
  QFont font =
      design::metrics(MacTypeRole::title3, environment.vossaBiggerText, environment.vossaSystemTextScale).font();
  // Swaps the family alone; the size and weight set by the role stay. Both measuring and painting
  // of the keycaps go through this font, which keeps the glyphs inside their frames.
  font.setFamilies({QGuiApplication::font().family()});
  return font;
}

// A wrapping text narrower than the column it stands in: its height is measured at the width it
// will get, not at the column's (a layout asks at the column's width).
class MeasureText final : public design::RoleText {
 public:
  using RoleText::RoleText;
  // With a maximum width of 400, a query at 600 is answered for 400, while one at 300 is still
  // answered for 300. Without the cap, a text that wraps to three lines could be given room for
  // two.
  int heightForWidth(int width) const override { return RoleText::heightForWidth(std::min(width, maximumWidth())); }
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Texts

FirstRunText::FirstRunText(design::MacTypeRole role, const design::VossaColor& color, bool heading, Value value,
                           QWidget* parent)
    : design::RoleText(role, std::nullopt, color, design::RoleText::Wrap::lines, parent), heading_(heading) {
  set(std::move(value));
}

// A heading's accessible label is renewed along with the visible text, so the two cannot drift
// apart. Going straight to setText on a heading would leave the old label in place.
void FirstRunText::set(Value value) {
  value_ = std::move(value);
  setText(value_.text);
  if (heading_) VOSSA_FILE::markHeading(this, value_.text);
}

FirstRunTitle::FirstRunTitle(Value value, QWidget* parent)
    : FirstRunText(design::MacTypeRole::hero, design::Palette::textPrimary, true, std::move(value), parent) {}

FirstRunNote::FirstRunNote(Value value, QWidget* parent)
    : FirstRunText(design::MacTypeRole::callout, design::Palette::textSecondary, false, std::move(value), parent) {}

FirstRunHeader::FirstRunHeader(Value value, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(VOSSA_FILE::ceilInt(spacing));
  // Copies the title out of the value, which is moved from at the end of the constructor. Adding
  // the two texts to the layout makes them children of this header, which then owns them.
  title_ = new FirstRunTitle({value.title});
  detail_ = new VOSSA_FILE::MeasureText(design::MacTypeRole::body, std::nullopt, design::Palette::textSecondary,
                                        design::RoleText::Wrap::lines);
  // Narrower than the page on wide windows; laid at the leading edge.
  detail_->setMaximumWidth(VOSSA_FILE::ceilInt(detailWidth));
  column->addWidget(title_);
  column->addWidget(detail_);
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  set(std::move(value));
}

void FirstRunHeader::set(Value value) {
  value_ = std::move(value);
  // The title goes through its own set to renew the heading label; the detail is no heading and
  // needs its text alone.
  title_->set({value_.title});
  detail_->setText(value_.detail);
}

// ---- Card

std::vector<QRectF> FirstRunCard::hairlines(const std::vector<QRectF>& rows) {
  std::vector<QRectF> lines;
  // Gives one line between neighbours and none after the last row. Written as i + 1 < size because
  // size() - 1 would wrap round for an empty list. With rows at 0 to 40 and 41 to 81, the line
  // fills 40 to 41, the gap the constructor leaves.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i)
    lines.emplace_back(rows[i].left(), rows[i].bottom(), rows[i].width(), 1);
  return lines;
}

FirstRunCard::FirstRunCard(const Content& content, QWidget* parent, double topAndBottom) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  const int side = VOSSA_FILE::ceilInt(horizontalPadding);
  const int top = VOSSA_FILE::ceilInt(topAndBottom);
  column_->setContentsMargins(side, top, side, top);
  column_->setSpacing(0);
  if (content) {
    for (QWidget* row : content()) {
      // A null row is left out before any spacing is added, so it leaves no gap behind, even when
      // it comes first.
      if (!row) continue;
      // Each row but the first stands 1 pt below the one before, where its hairline is drawn.
      if (!rows_.empty()) column_->addSpacing(1);
      column_->addWidget(row);
      rows_.push_back(row);
    }
  }
  setSizePolicy(VOSSA_FILE::wideWithHeightForWidth());
  design::vossaCard(this, design::Palette::surface1, radius, design::LitEdge::resting);
  // Starts as a container without a label; setAccessibleLabel later replaces this element with a
  // labelled one.
  design::setAccessibleElement(this, design::AccessibleElement::container({}));
}

void FirstRunCard::setAccessibleLabel(const QString& label) {
  design::setAccessibleElement(this, design::AccessibleElement::container(label));
}

// Reads the rows' current geometry, so the result is meaningful once the layout has placed them.
// The lines are inset by the card's side padding, and a card narrower than both paddings gets
// lines of zero width.
std::vector<QRectF> FirstRunCard::hairlines() const {
  std::vector<QRectF> frames;
  const double left = horizontalPadding;
  const double width = std::max(0.0, this->width() - 2 * horizontalPadding);
  for (QWidget* row : rows_) {
    // Asks isHidden, not isVisible: a row in a card that is not on screen yet is not visible
    // either, but still counts. A hidden row is passed over, so the line follows the nearest shown
    // row above.
    if (row->isHidden()) continue;
    // Built from top and height because QRect::bottom() is the last pixel inside: a row at 12 with
    // height 40 ends at 52 here, where QRect would say 51 and the line would cover the row.
    frames.emplace_back(left, row->geometry().top(), width, row->geometry().height());
  }
  return hairlines(frames);
}

int FirstRunCard::heightForWidth(int width) const {
  // A box layout has no height for a width unless one of its items does, so a card of plain rows
  // falls back to the layout's size hint.
  return column_->hasHeightForWidth() ? column_->totalHeightForWidth(width) : column_->totalSizeHint().height();
}

void FirstRunCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor color = design::Palette::line.resolve(design::environment(this));
  for (const QRectF& line : hairlines()) painter.fillRect(line, color);
}

bool FirstRunCard::event(QEvent* event) {
  // The environment is looked up through the widget, so moving to another parent can change what
  // it finds. The event still goes on to QWidget.
  if (event->type() == QEvent::ParentChange) design::notifyEnvironmentChanged(this);
  return QWidget::event(event);
}

// ---- Two columns

FirstRunTwoColumns::FirstRunTwoColumns(QWidget* picture, QWidget* text, QWidget* parent)
    : QWidget(parent), picture_(picture), text_(text) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(VOSSA_FILE::ceilInt(spacing));

  auto* pictureColumn = new QWidget;
  // A fixed width makes the text start at the same place whatever the size of the picture.
  pictureColumn->setFixedWidth(VOSSA_FILE::ceilInt(pictureWidth));
  auto* pictureLayout = new QVBoxLayout(pictureColumn);
  pictureLayout->setContentsMargins(0, 0, 0, 0);
  // The alignment keeps the picture at its own size and centres it, where the layout would
  // otherwise stretch it over the column.
  pictureLayout->addWidget(picture_, 0, Qt::AlignCenter);
  design::setAccessibilityHidden(pictureColumn);
  design::setAccessibilityHidden(picture_);

  auto* textColumn = new QWidget;
  auto* textLayout = new QVBoxLayout(textColumn);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textLayout->setSpacing(VOSSA_FILE::ceilInt(textSpacing));
  textLayout->addWidget(text_);
  textColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  row->addWidget(pictureColumn, 0, Qt::AlignVCenter);
  // With stretch 1 against 0, the text column takes the width the picture column leaves. Both are
  // centred vertically, so the shorter one stands at the middle of the taller.
  row->addWidget(textColumn, 1, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// ---- Keycaps

ShortcutKeycaps::Look ShortcutKeycaps::look(const Value& value, const design::EnvironmentValues& environment) {
  const std::vector<Keycap> caps = keycaps(value.hotKey, value.style);
  const QFontMetricsF metrics(VOSSA_FILE::capFont(environment));
  const design::CardLayers layers = design::CardBackground::layers(design::LitEdge::resting, environment);
  // The caps' shadows fall outside their frames, so the layout leaves this margin on each side;
  // otherwise the widget's edge would cut them.
  const QMarginsF room = design::DropShadows::reach(layers.dropShadows);

  Look look;
  double x = room.left();
  for (const Keycap& cap : caps) {
    const QString glyph = VOSSA_FILE::qt(cap.glyph);
    // The minimum applies before the padding: with a minimum of 20 and a padding of 6, a glyph 11
    // wide gets a cap of 32 and one 34 wide a cap of 46.
    const double width = std::max(minimumSide, metrics.horizontalAdvance(glyph)) + 2 * sidePadding;
    const double height = std::max(minimumSide, metrics.height());
    look.caps.push_back(Cap{glyph, QRectF(x, room.top(), width, height)});
    x += width + spacing;
  }
  double height = 0;
  for (const Cap& cap : look.caps) height = std::max(height, cap.frame.height());
  // Caps of one row share its centre line.
  for (Cap& cap : look.caps) cap.frame.moveTop(room.top() + (height - cap.frame.height()) / 2);
  // After the loop x stands one spacing past the last cap. Two caps of 32 with a spacing of 4 and
  // a left margin of 6 leave x at 78, and 78 - 4 - 6 = 68. Without the empty case the width would
  // be negative.
  const double width = look.caps.empty() ? 0 : x - spacing - room.left();
  look.size = QSizeF(width + room.left() + room.right(), height + room.top() + room.bottom());
  look.spoken = VOSSA_FILE::qt(copy::Copy::FirstRun::keysSpoken(spokenKeys(caps)));
  return look;
}

ShortcutKeycaps::ShortcutKeycaps(Value value, QWidget* parent) : QWidget(parent) {
  // The caps are painted from the top left at their measured size, so the widget must not be
  // stretched beyond its size hint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set(std::move(value));
}

void ShortcutKeycaps::set(Value value) {
  value_ = std::move(value);
  const Look now = look();
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(now.spoken);
  element.traits.isStaticText = true;
  design::setAccessibleElement(this, element);
  // Other keys can make the row wider or narrower, so the layout has to ask for the size hint
  // again; a repaint alone would leave the old size.
  updateGeometry();
  update();
}

ShortcutKeycaps::Look ShortcutKeycaps::look() const { return look(value_, design::environment(this)); }

QSize ShortcutKeycaps::sizeHint() const {
  const QSizeF size = look().size;
  return QSize(VOSSA_FILE::ceilInt(size.width()), VOSSA_FILE::ceilInt(size.height()));
}

void ShortcutKeycaps::paintEvent(QPaintEvent*) {
  const design::EnvironmentValues environment = design::environment(this);
  const Look now = look(value_, environment);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QBrush fill(design::Palette::surface1.resolve(environment));
  // Backgrounds come first for the whole row, then the glyphs, so a cap's shadow cannot fall on
  // the glyph of its neighbour.
  for (const Cap& cap : now.caps)
    design::CardBackground::paint(painter, cap.frame, fill, radius, design::LitEdge::resting, environment);
  painter.setFont(VOSSA_FILE::capFont(environment));
  painter.setPen(design::Palette::textPrimary.resolve(environment));
  for (const Cap& cap : now.caps) painter.drawText(cap.frame, Qt::AlignCenter | Qt::TextSingleLine, cap.glyph);
}

bool ShortcutKeycaps::event(QEvent* event) {
  // Text size and scale feed the cap frames. Nothing is cached, so asking for a new layout and a
  // repaint is enough.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) {
    updateGeometry();
    update();
  }
  return QWidget::event(event);
}

// ---- Browser icon

std::optional<QPixmap> iconPixmap(const appcore::AppIcon& icon, int pixels) {
  QPixmap pixmap;
  if (icon.kind == appcore::AppIcon::Kind::file) {
    // A missing or unreadable file gives a null image, which leaves the pixmap null and ends as
    // nullopt below. The image keeps its own size; `pixels` matters for theme icons alone.
    QImage image(VOSSA_FILE::qt(icon.value));
    if (!image.isNull()) pixmap = QPixmap::fromImage(image);
  } else {
    pixmap = QIcon::fromTheme(VOSSA_FILE::qt(icon.value)).pixmap(QSize(pixels, pixels));
  }
  if (pixmap.isNull()) return std::nullopt;
  return pixmap;
}

BrowserIcon::Look BrowserIcon::look(const Value& value) {
  // An empty Look, whether from a missing catalog, an unknown app or an icon that fails to load,
  // makes paintEvent draw the globe instead.
  if (!value.catalog) return {};
  const std::optional<appcore::AppIcon> icon = value.catalog->icon(domain::AppID(value.browser.bundleID));
  // Drawn at up to 4 device pixels per point.
  return Look{icon ? iconPixmap(*icon, VOSSA_FILE::ceilInt(side * 4)) : std::nullopt};
}

BrowserIcon::BrowserIcon(Value value, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  design::setAccessibilityHidden(this);
  set(std::move(value));
}

void BrowserIcon::set(Value value) {
  value_ = std::move(value);
  // Loading may read a file or search the icon theme, so it happens once per value here and not on
  // each paint.
  look_ = look(value_);
  update();
}

QSize BrowserIcon::sizeHint() const { return QSize(VOSSA_FILE::ceilInt(side), VOSSA_FILE::ceilInt(side)); }

void BrowserIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF frame(0, 0, side, side);
  if (look_.icon) {
    // Scales the whole pixmap into the square, whatever its pixel size.
    painter.drawPixmap(frame, *look_.icon, QRectF(look_.icon->rect()));
    return;
  }
  const design::EnvironmentValues environment = design::environment(this);
  painter.fillPath(design::continuousRoundedRect(frame, plateRadius), design::Palette::surface2.resolve(environment));
  const double symbol = design::Symbols::side(globeSize);
  design::Symbols::paint(painter,
                         QRectF(frame.center().x() - symbol / 2, frame.center().y() - symbol / 2, symbol, symbol),
                         "globe", design::Palette::textSecondary.resolve(environment), design::FontWeight::medium);
}

}  // namespace vossa::features
