#include <VossaDesign/Notices.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>

#include "RoleText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

int ceilInt(double v) { return static_cast<int>(std::ceil(std::isfinite(v) ? std::clamp(v, 0.0, 1e6) : 0.0)); }

// Runs a fix's closure once; a copy, since the closure may hand the view a new value.
void run(const NowAction& fix) {
  const std::function<void()> closure = fix.action;
  if (closure) closure();
}

// The symbol's square beside text of a role, for the widget's environment.
double symbolSide(MacTypeRole role, const QWidget* widget) { return Symbols::side(metrics(role, widget).font()); }

// One row of a notice: a leading mark (symbol, dot or check mark, drawn by the view), the
// sentence and an optional button, inside margins. Banners, fix lines and the toast lay out
// through this one routine.
struct NoticeRow {
  double mark;  // the mark's square side
  const RoleText* text;
  const QPushButton* button;  // none, or hidden: no button
  double buttonBaseline;      // from the button's top to its label's baseline
  double gap;                 // between the items
  double vertical;            // margins above and below
  double horizontal;          // margins beside
  bool firstBaseline;         // align on the sentence's first baseline, else centre vertically
  bool textFills;             // the sentence takes every spare point (else it keeps its own width)

  struct Geometry {
    QRectF mark;
    QRect text;
    QRect button;
    int height = 0;
  };

  bool hasButton() const { return button && !button->isHidden(); }
  QSize buttonSize() const { return hasButton() ? button->sizeHint() : QSize(); }
  // Everything beside the sentence.
  double besideText() const {
    return 2 * horizontal + mark + gap + (hasButton() ? gap + buttonSize().width() : 0);
  }

  double naturalWidth() const { return besideText() + std::ceil(text->naturalWidth()); }

  Geometry lay(int width) const {
    Geometry g;
    // The sentence runs from after the mark to the button (or the trailing margin).
    const int textLeft = static_cast<int>(std::round(horizontal + mark + gap));
    const int textEnd = static_cast<int>(std::round(width - horizontal - (hasButton() ? gap + buttonSize().width() : 0)));
    const int room = std::max(0, textEnd - textLeft);
    const int textWidth = textFills ? room : std::min(room, ceilInt(text->naturalWidth()));
    const int textHeight = text->heightForWidth(textWidth);
    const QSize b = buttonSize();

    // Tops within the row, before margins.
    double markTop = 0, textTop = 0, buttonTop = 0;
    if (firstBaseline) {
      // The mark is centred on the first line, the button's label sits on the first baseline.
      const double baseline = text->firstBaseline();
      markTop = (text->lineHeight() - mark) / 2;
      buttonTop = hasButton() ? baseline - buttonBaseline : 0;
      const double top = std::min({markTop, textTop, buttonTop});
      markTop -= top, textTop -= top, buttonTop -= top;
    } else {
      const double rowHeight = std::max({mark, double(textHeight), double(b.height())});
      markTop = (rowHeight - mark) / 2;
      textTop = (rowHeight - textHeight) / 2;
      buttonTop = (rowHeight - b.height()) / 2;
    }
    const double rowHeight =
        std::max({markTop + mark, textTop + textHeight, hasButton() ? buttonTop + b.height() : 0.0});

    g.mark = QRectF(horizontal, vertical + markTop, mark, mark);
    g.text = QRect(textLeft, static_cast<int>(std::round(vertical + textTop)), textWidth, textHeight);
    if (hasButton()) {
      // Against the trailing margin.
      g.button = QRect(QPoint(static_cast<int>(std::round(width - horizontal - b.width())),
                              static_cast<int>(std::round(vertical + buttonTop))),
                       b);
    }
    g.height = ceilInt(rowHeight + 2 * vertical);
    return g;
  }

  int minimumWidth() const { return ceilInt(besideText()); }
};

// Mirrors a rectangle laid out left to right for a right-to-left widget.
QRect mirrored(const QWidget* widget, const QRect& r) {
  if (widget->layoutDirection() != Qt::RightToLeft) return r;
  return QRect(widget->width() - r.right() - 1, r.top(), r.width(), r.height());
}
QRectF mirrored(const QWidget* widget, const QRectF& r) {
  if (widget->layoutDirection() != Qt::RightToLeft) return r;
  return QRectF(widget->width() - r.right(), r.top(), r.width(), r.height());
}

void place(QWidget* widget, const NoticeRow& row, RoleText* text, QPushButton* button) {
  const NoticeRow::Geometry g = row.lay(widget->width());
  text->setGeometry(mirrored(widget, g.text));
  if (button && row.hasButton()) button->setGeometry(mirrored(widget, g.button));
}

// The notice plate: a rounded rectangle of the radius filled with the notice fill, and a 1 pt
// line of the notice line colour inside its edge.
void paintPlate(QPainter& p, const QRectF& rect, double radius, const EnvironmentValues& e) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const CardShape shape(radius);
  p.fillPath(shape.path(rect), Palette::noticeFill.resolve(e));
  p.fillPath(shape.strokeInside(rect, 1), Palette::noticeLine.resolve(e));
}

bool relayoutEvent(const QEvent* e) {
  return e->type() == QEvent::LayoutRequest || e->type() == EnvironmentChangeEvent::eventType() ||
         e->type() == QEvent::LayoutDirectionChange;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Placements

NoticeStyles::Placement NoticeStyles::placement(NoticeStyle style) {
  if (style == NoticeStyle::settings) return {false, MacTypeRole::callout, 10, 12, 14};
  return {true, MacTypeRole::body, 12, 14, 16};
}

// ---- Bordered button

BorderedButton::BorderedButton(ControlSize size, MacTypeRole role, FontWeight weight, QWidget* parent)
    : QPushButton(parent), size_(size), role_(role), weight_(weight) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAutoDefault(false);
  applyLook();
}

void BorderedButton::setLabel(const QString& label) {
  if (label == label_ && !text().isEmpty()) return;
  label_ = label;
  // The style reads "&" as a mnemonic marker: doubled, it shows as itself and makes no shortcut.
  QString shown = label;
  shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  setText(shown);
  PlainText::setAccessibleName(this, label);
  updateGeometry();
}

void BorderedButton::applyLook() {
  const EnvironmentValues e = environment(this);
  const QFont f = metrics(role_, this).font(weight_);
  if (f != font()) {
    setFont(f);
    updateGeometry();
  }
  QPalette pal = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::Button, Palette::surface2.resolve(e));
    pal.setColor(group, QPalette::ButtonText, Palette::textPrimary.resolve(e));
    pal.setColor(group, QPalette::Window, Palette::surface2.resolve(e));
    pal.setColor(group, QPalette::WindowText, Palette::textPrimary.resolve(e));
  }
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::textSecondary.resolve(e));
  if (pal != palette()) setPalette(pal);
}

double BorderedButton::labelBaseline() const {
  const QFontMetricsF fm(font());
  return (sizeHint().height() - fm.height()) / 2 + fm.ascent();
}

QSize BorderedButton::sizeHint() const {
  const TypeMetrics m = metrics(role_, this);
  const double growth = m.size - typeSpec(role_).size;  // points the text size added
  const bool regular = size_ == ControlSize::regular;
  const double height = (regular ? 24 : 20) + std::max(0.0, growth);
  const double padding = regular ? 12 : 9;
  const QFontMetricsF fm(font());
  return QSize(VOSSA_FILE::ceilInt(fm.horizontalAdvance(label_) + 2 * padding),
               VOSSA_FILE::ceilInt(std::max(height, fm.height() + 4)));
}

bool BorderedButton::event(QEvent* e) {
  // The environment is read again whenever the button may have come under other ancestors.
  if (e->type() == EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange ||
      e->type() == QEvent::Polish || e->type() == QEvent::Show)
    applyLook();
  return QPushButton::event(e);
}

// ---- Notice banner

NoticeBanner::NoticeBanner(Value value, QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      text_(new RoleText(MacTypeRole::body, std::nullopt, Palette::noticeText, RoleText::Wrap::lines, this)),
      button_(new BorderedButton(BorderedButton::ControlSize::regular, MacTypeRole::callout, FontWeight::medium, this)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  AccessibleElement element;
  element.traits.isStaticText = true;
  setAccessibleElement(this, element);
  connect(button_, &QAbstractButton::clicked, this, [this] {
    if (value_.fix) VOSSA_FILE::run(*value_.fix);
  });
  apply();
}

void NoticeBanner::set(Value value) {
  value_ = std::move(value);
  apply();
}

void NoticeBanner::apply() {
  text_->setRole(NoticeStyles::placement(value_.style).role);
  text_->setText(value_.text);
  if (value_.fix) button_->setLabel(value_.fix->label);
  button_->setVisible(value_.fix.has_value());
  updateGeometry();
  place();
  update();
}

namespace {
namespace VOSSA_FILE {
NoticeRow bannerRow(const NoticeBanner* banner, const RoleText* text, const BorderedButton* button) {
  const auto p = NoticeStyles::placement(banner->value().style);
  return NoticeRow{symbolSide(p.role, banner), text, button, button->labelBaseline(), NoticeBanner::gap,
                   p.verticalMargin, p.horizontalMargin, p.firstBaseline, true};
}
}  // namespace VOSSA_FILE
}  // namespace

QSize NoticeBanner::sizeHint() const {
  const auto row = VOSSA_FILE::bannerRow(this, text_, button_);
  const int width = VOSSA_FILE::ceilInt(row.naturalWidth());
  return QSize(width, row.lay(width).height);
}

QSize NoticeBanner::minimumSizeHint() const {
  const auto row = VOSSA_FILE::bannerRow(this, text_, button_);
  return QSize(row.minimumWidth(), row.lay(row.minimumWidth()).height);
}

int NoticeBanner::heightForWidth(int width) const { return VOSSA_FILE::bannerRow(this, text_, button_).lay(width).height; }

void NoticeBanner::place() { VOSSA_FILE::place(this, VOSSA_FILE::bannerRow(this, text_, button_), text_, button_); }

void NoticeBanner::resizeEvent(QResizeEvent* e) {
  place();
  QWidget::resizeEvent(e);
}

bool NoticeBanner::event(QEvent* e) {
  if (VOSSA_FILE::relayoutEvent(e)) {
    updateGeometry();
    place();
  }
  return QWidget::event(e);
}

void NoticeBanner::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = environment(this);
  const auto p = NoticeStyles::placement(value_.style);
  QPainter painter(this);
  VOSSA_FILE::paintPlate(painter, QRectF(rect()), p.radius, e);
  const auto row = VOSSA_FILE::bannerRow(this, text_, button_);
  Symbols::paint(painter, VOSSA_FILE::mirrored(this, row.lay(width()).mark), value_.symbol,
                 Palette::noticeIcon.resolve(e));
}

// ---- Fix line

namespace {
namespace VOSSA_FILE {
NoticeRow fixRow(const RoleText* text, const BorderedButton* button) {
  return NoticeRow{FixLine::dot, text,           button,         button->labelBaseline(), FixLine::gap,
                   FixLine::margin, FixLine::margin, false, true};
}
}  // namespace VOSSA_FILE
}  // namespace

FixLine::FixLine(Value value, QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      text_(new RoleText(MacTypeRole::callout, std::nullopt, Palette::noticeText, RoleText::Wrap::lines, this)),
      button_(new BorderedButton(BorderedButton::ControlSize::small, MacTypeRole::subheadline, FontWeight::semibold,
                                 this)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(button_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.fix); });
  set(value_);
}

void FixLine::set(Value value) {
  value_ = std::move(value);
  text_->setText(value_.text);
  button_->setLabel(value_.fix.label);
  updateGeometry();
  place();
  update();
}

QSize FixLine::sizeHint() const {
  const auto row = VOSSA_FILE::fixRow(text_, button_);
  const int width = VOSSA_FILE::ceilInt(row.naturalWidth());
  return QSize(width, row.lay(width).height);
}

QSize FixLine::minimumSizeHint() const {
  const auto row = VOSSA_FILE::fixRow(text_, button_);
  return QSize(row.minimumWidth(), row.lay(row.minimumWidth()).height);
}

int FixLine::heightForWidth(int width) const { return VOSSA_FILE::fixRow(text_, button_).lay(width).height; }

void FixLine::place() { VOSSA_FILE::place(this, VOSSA_FILE::fixRow(text_, button_), text_, button_); }

void FixLine::resizeEvent(QResizeEvent* e) {
  place();
  QWidget::resizeEvent(e);
}

bool FixLine::event(QEvent* e) {
  if (VOSSA_FILE::relayoutEvent(e)) {
    updateGeometry();
    place();
  }
  return QWidget::event(e);
}

void FixLine::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = environment(this);
  QPainter painter(this);
  VOSSA_FILE::paintPlate(painter, QRectF(rect()), radius, e);
  const QRectF dotRect = VOSSA_FILE::mirrored(this, VOSSA_FILE::fixRow(text_, button_).lay(width()).mark);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Palette::noticeIcon.resolve(e));
  painter.drawEllipse(dotRect);
}

// ---- Sidebar footer

SidebarFooter::SidebarFooter(Value value, QWidget* parent)
    : QWidget(parent), value_(value), line_(new FixLine({value.text, value.fix}, this)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void SidebarFooter::set(Value value) {
  value_ = std::move(value);
  line_->set({value_.text, value_.fix});
  updateGeometry();
  place();
}

namespace {
namespace VOSSA_FILE {
int lineWidth(int offered) { return std::min(offered, static_cast<int>(SidebarFooter::lineWidthLimit)); }
}  // namespace VOSSA_FILE
}  // namespace

QSize SidebarFooter::sizeHint() const {
  const int width = static_cast<int>(lineWidthLimit);
  return QSize(width, line_->heightForWidth(width));
}

QSize SidebarFooter::minimumSizeHint() const { return line_->minimumSizeHint(); }

int SidebarFooter::heightForWidth(int width) const { return line_->heightForWidth(VOSSA_FILE::lineWidth(width)); }

void SidebarFooter::place() {
  const int width = VOSSA_FILE::lineWidth(this->width());
  line_->setGeometry((this->width() - width) / 2, 0, width, line_->heightForWidth(width));
}

void SidebarFooter::resizeEvent(QResizeEvent* e) {
  place();
  QWidget::resizeEvent(e);
}

// ---- Toast

namespace {
namespace VOSSA_FILE {
NoticeRow toastRow(const Toast* toast, const RoleText* text) {
  return NoticeRow{symbolSide(MacTypeRole::body, toast), text, nullptr, 0, Toast::gap, Toast::verticalMargin,
                   Toast::horizontalMargin, false, false};
}
constexpr const char* checkMark = "checkmark";
}  // namespace VOSSA_FILE
}  // namespace

Toast::Toast(Value value, QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      text_(new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this)) {
  // As wide as its sentence, narrower (wrapping) when less is offered.
  QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  AccessibleElement element = AccessibleElement::combining();
  element.traits.isStaticText = true;
  setAccessibleElement(this, element);
  vossaCard(this, Palette::surface2, 999, LitEdge::resting);
  set(value_);
}

void Toast::set(Value value) {
  value_ = std::move(value);
  text_->setText(value_.text);
  updateGeometry();
  place();
}

QSize Toast::sizeHint() const {
  const auto row = VOSSA_FILE::toastRow(this, text_);
  const int width = VOSSA_FILE::ceilInt(row.naturalWidth());
  return QSize(width, row.lay(width).height);
}

QSize Toast::minimumSizeHint() const {
  const auto row = VOSSA_FILE::toastRow(this, text_);
  return QSize(row.minimumWidth(), row.lay(row.minimumWidth()).height);
}

int Toast::heightForWidth(int width) const { return VOSSA_FILE::toastRow(this, text_).lay(width).height; }

void Toast::place() { VOSSA_FILE::place(this, VOSSA_FILE::toastRow(this, text_), text_, nullptr); }

void Toast::resizeEvent(QResizeEvent* e) {
  place();
  QWidget::resizeEvent(e);
}

bool Toast::event(QEvent* e) {
  if (VOSSA_FILE::relayoutEvent(e)) {
    updateGeometry();
    place();
  }
  return QWidget::event(e);
}

void Toast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF mark = VOSSA_FILE::mirrored(this, VOSSA_FILE::toastRow(this, text_).lay(width()).mark);
  Symbols::paint(painter, mark, VOSSA_FILE::checkMark, Palette::textSecondary.resolve(environment(this)),
                 FontWeight::semibold);
}

}  // namespace vossa::design
