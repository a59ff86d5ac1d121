/*
 * Draws the app's notices: a sentence with a mark before it and, in some, a button that runs a
 * fix. NoticeBanner, FixLine and Toast supply a RowLayout and their parts, and the shared
 * NoticeRowView measures and places them through NoticeRow. The mark is painted rather than being
 * a child widget, so painting computes the same geometry again through markRect(). Setting a value
 * updates the parts first and calls relayout() last, because the layout depends on their text,
 * font and visibility. SidebarFooter wraps a FixLine, limits its width and centres it.
 */
#include <VossaDesign/Notices.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>

#include <VossaDesign/RoleText.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// Rounds up so that content is not cut short: 12.2 gives 13. Negative and non-finite input gives
// 0, and the upper limit keeps the cast within int.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::isfinite(v) ? std::clamp(v, 0.0, 1e6) : 0.0)); }

// Runs a fix's closure once; a copy, since the closure may hand the view a new value.
void run(const NowAction& fix) {
  const std::function<void()> closure = fix.action;
  if (closure) closure();
}

// The symbol's square beside text of a role, for the widget's environment.
double symbolSide(MacTypeRole role, const QWidget* widget) { return Symbols::side(metrics(role, widget).font()); }

// The geometry of one notice row for a width: how the row lays out, its sentence and its button (none,
// or hidden: no button).
struct NoticeRow {
  // Held by reference, so the caller keeps its RowLayout in a local for as long as it uses the
  // row.
  const notice_detail::RowLayout& layout;
  const RoleText* text;
  const BorderedButton* button;

  // Rectangles are in left-to-right coordinates; callers pass them through mirrored() before using
  // them in the widget.
  struct Geometry {
    QRectF mark;
    QRect text;
    QRect button;
    int height = 0;
  };

  // isHidden() reports an explicit hide, so a button still counts while its window has not been
  // shown yet. isVisible() would be false then and the size hints would leave it out.
  bool hasButton() const { return button && !button->isHidden(); }
  QSize buttonSize() const { return hasButton() ? button->sizeHint() : QSize(); }
  // Everything beside the sentence.
  double besideText() const {
    // The button brings its own gap. With margins of 14, a mark of 16, a gap of 8 and a button 60
    // wide this is 28 + 16 + 8 + 8 + 60 = 120.
    return 2 * layout.horizontal + layout.mark + layout.gap + (hasButton() ? layout.gap + buttonSize().width() : 0);
  }
  // The sentence is rounded up by itself, so that after lay() rounds both ends of the text the
  // room is still at least this wide.
  double naturalWidth() const { return besideText() + std::ceil(text->naturalWidth()); }
  int minimumWidth() const { return ceilInt(besideText()); }

  Geometry lay(int width) const {
    const auto& s = layout;
    Geometry g;
    // The sentence runs from after the mark to the button (or the trailing margin).
    const int textLeft = static_cast<int>(std::round(s.horizontal + s.mark + s.gap));
    const int textEnd =
        static_cast<int>(std::round(width - s.horizontal - (hasButton() ? s.gap + buttonSize().width() : 0)));
    // A width smaller than the fixed parts leaves no room, rather than a negative text width.
    const int room = std::max(0, textEnd - textLeft);
    // Filling text takes all the room up to the button or margin; otherwise the text is no wider
    // than its sentence needs.
    const int textWidth = s.textFills ? room : std::min(room, ceilInt(text->naturalWidth()));
    const int textHeight = text->heightForWidth(textWidth);
    // Without a button this is Qt's invalid size, -1 by -1. It cannot win the maximum below, and
    // the top computed from it is read only behind hasButton().
    const QSize b = buttonSize();

    // Tops within the row, before the margins.
    double markTop = 0, textTop = 0, buttonTop = 0;
    if (s.firstBaseline) {
      // The mark is centred on the first line; the button's label sits on the first baseline.
      markTop = (text->lineHeight() - s.mark) / 2;
      buttonTop = hasButton() ? text->firstBaseline() - button->labelBaseline() : 0;
      // The highest part moves to 0 and the others shift with it, which keeps the baselines
      // aligned. With tops of 2 for the mark, 0 for the text and -5 for the button, they become 7,
      // 5 and 0.
      const double top = std::min({markTop, textTop, buttonTop});
      markTop -= top, textTop -= top, buttonTop -= top;
    } else {
      // The tallest part sets the height and the others are centred against it.
      const double rowHeight = std::max({s.mark, double(textHeight), double(b.height())});
      markTop = (rowHeight - s.mark) / 2;
      textTop = (rowHeight - textHeight) / 2;
      buttonTop = (rowHeight - b.height()) / 2;
    }
    // Measured from the bottoms of the placed parts, since aligning on a baseline can push a part
    // below the text.
    const double rowHeight =
        std::max({markTop + s.mark, textTop + textHeight, hasButton() ? buttonTop + b.height() : 0.0});

    g.mark = QRectF(s.horizontal, s.vertical + markTop, s.mark, s.mark);
    g.text = QRect(textLeft, static_cast<int>(std::round(s.vertical + textTop)), textWidth, textHeight);
    if (hasButton()) {
      // Against the trailing margin.
      g.button = QRect(QPoint(static_cast<int>(std::round(width - s.horizontal - b.width())),
                              static_cast<int>(std::round(s.vertical + buttonTop))),
                       b);
    }
    g.height = ceilInt(rowHeight + 2 * s.vertical);
    return g;
  }
};

// Mirrors a rectangle laid out left to right for a right-to-left widget.
QRect mirrored(const QWidget* widget, const QRect& r) {
  // QRect::right() is the last pixel inside, one less than left plus width, hence the extra 1
  // below. In a widget 100 wide, a rectangle at 10 and 20 wide has right() 29 and lands at 70.
  if (widget->layoutDirection() != Qt::RightToLeft) return r;
  return QRect(widget->width() - r.right() - 1, r.top(), r.width(), r.height());
}
QRectF mirrored(const QWidget* widget, const QRectF& r) {
  if (widget->layoutDirection() != Qt::RightToLeft) return r;
  // QRectF::right() is exactly left plus width, so nothing more is subtracted here.
  return QRectF(widget->width() - r.right(), r.top(), r.width(), r.height());
}

// The notice plate: a rounded rectangle of the radius filled with the notice fill, and a 1 pt
// line of the notice line colour inside its edge.
void paintPlate(QPainter& p, const QRectF& rect, double radius, const EnvironmentValues& e) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const CardShape shape(radius);
  p.fillPath(shape.path(rect), Palette::noticeFill.resolve(e));
  p.fillPath(shape.strokeInside(rect, 1), Palette::noticeLine.resolve(e));
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Placements

NoticeStyles::Placement NoticeStyles::placement(NoticeStyle style) {
  // The settings style centres its parts on the row; other styles align the mark and the button
  // with the first line of text.
  if (style == NoticeStyle::settings) return {false, MacTypeRole::callout, 10, 12, 14};
  return {true, MacTypeRole::body, 12, 14, 16};
}

// ---- Bordered button

BorderedButton::BorderedButton(ControlSize size, MacTypeRole role, FontWeight weight, QWidget* parent)
    : QPushButton(parent), size_(size), role_(role), weight_(weight) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // In a dialog a push button is an auto-default button unless told otherwise, and the Return key
  // could then press it.
  setAutoDefault(false);
  applyLook();
}

void BorderedButton::setLabel(const QString& label) {
  // An equal label is skipped only once the button has text, so an initial empty label still sets
  // the accessible name.
  if (label == label_ && !text().isEmpty()) return;
  label_ = label;
  // The style reads "&" as a mnemonic marker: doubled, it shows as itself and makes no shortcut.
  QString shown = label;
  shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  setText(shown);
  PlainText::setAccessibleName(this, label);
  // sizeHint() measures label_, so the surrounding layout has to ask for it again.
  updateGeometry();
}

void BorderedButton::applyLook() {
  const EnvironmentValues e = environment(this);
  const QFont f = metrics(role_, this).font(weight_);
  // Setting a font or palette sends change events, and this method runs again on several events,
  // so each is set only when it differs.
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
  // Takes the label as centred in the button's height. A height of 24 with a font 16 high and an
  // ascent of 12 puts the baseline at 4 + 12 = 16.
  return (sizeHint().height() - fm.height()) / 2 + fm.ascent();
}

QSize BorderedButton::sizeHint() const {
  const TypeMetrics m = metrics(role_, this);
  const double growth = m.size - typeSpec(role_).size;  // points the text size added
  const double base = size_ == ControlSize::large ? 32 : size_ == ControlSize::regular ? 24 : 20;
  // The button grows with the text size but never drops below its base. A regular button whose
  // text gained 3 points is 24 + 3 = 27 high.
  const double height = base + std::max(0.0, growth);
  const double padding = size_ == ControlSize::large ? 16 : size_ == ControlSize::regular ? 12 : 9;
  const QFontMetricsF fm(font());
  // The width comes from label_, not text(), where a doubled ampersand would count twice.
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

// ---- One notice row

namespace notice_detail {

NoticeRowView::NoticeRowView(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Makes layouts ask heightForWidth(), so a narrower row gets the height its wrapped sentence
  // needs.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QSize NoticeRowView::sizeHint() const {
  // text_ is created in the derived class's constructor; before that there is no row to measure.
  if (!text_) return QWidget::sizeHint();
  const RowLayout layout = rowLayout();
  const VOSSA_FILE::NoticeRow row{layout, text_, button_};
  const int width = VOSSA_FILE::ceilInt(row.naturalWidth());
  // The height is the one the row has at its natural width, before any narrowing makes the
  // sentence wrap.
  return QSize(width, row.lay(width).height);
}

QSize NoticeRowView::minimumSizeHint() const {
  if (!text_) return QWidget::minimumSizeHint();
  const RowLayout layout = rowLayout();
  const VOSSA_FILE::NoticeRow row{layout, text_, button_};
  return QSize(row.minimumWidth(), row.lay(row.minimumWidth()).height);
}

int NoticeRowView::heightForWidth(int width) const {
  if (!text_) return 0;
  const RowLayout layout = rowLayout();
  return VOSSA_FILE::NoticeRow{layout, text_, button_}.lay(width).height;
}

QRectF NoticeRowView::markRect() const {
  if (!text_) return QRectF();
  const RowLayout layout = rowLayout();
  // Laid out afresh from the current width, with the same inputs relayout() uses, so the painted
  // mark lines up with the child widgets.
  return VOSSA_FILE::mirrored(this, VOSSA_FILE::NoticeRow{layout, text_, button_}.lay(width()).mark);
}

void NoticeRowView::relayout() {
  if (!text_) return;  // the view is still making its parts
  // The preferred size may have changed too. If the parent then resizes this view, resizeEvent()
  // lays the row out again.
  updateGeometry();
  const RowLayout layout = rowLayout();
  const VOSSA_FILE::NoticeRow row{layout, text_, button_};
  const auto g = row.lay(width());
  text_->setGeometry(VOSSA_FILE::mirrored(this, g.text));
  if (row.hasButton()) button_->setGeometry(VOSSA_FILE::mirrored(this, g.button));
  // The mark is painted by the view itself, so moving the children alone would leave it where it
  // was.
  update();
}

void NoticeRowView::resizeEvent(QResizeEvent* e) {
  relayout();
  QWidget::resizeEvent(e);
}

bool NoticeRowView::event(QEvent* e) {
  // A part's new size, a new text size or direction: the row is laid out again.
  if (e->type() == QEvent::LayoutRequest || e->type() == EnvironmentChangeEvent::eventType() ||
      e->type() == QEvent::LayoutDirectionChange)
    relayout();
  return QWidget::event(e);
}

}  // namespace notice_detail

// ---- Notice banner

NoticeBanner::NoticeBanner(Value value, QWidget* parent) : NoticeRowView(parent), value_(std::move(value)) {
  text_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::noticeText, RoleText::Wrap::lines, this);
  button_ = new BorderedButton(BorderedButton::ControlSize::regular, MacTypeRole::callout, FontWeight::medium, this);
  AccessibleElement element;
  element.traits.isStaticText = true;
  setAccessibleElement(this, element);
  // Reads value_ at the time of the click, so a fix replaced by set() takes effect without
  // reconnecting.
  connect(button_, &QAbstractButton::clicked, this, [this] {
    if (value_.fix) VOSSA_FILE::run(*value_.fix);
  });
  set(value_);
}

// Taken by value, which lets the constructor pass value_ itself: the copy is complete before
// value_ is assigned.
void NoticeBanner::set(Value value) {
  value_ = std::move(value);
  text_->setRole(NoticeStyles::placement(value_.style).role);
  text_->setText(value_.text);
  if (value_.fix) button_->setLabel(value_.fix->label);
  // Must come before relayout(), which leaves room for the button only if it is not hidden.
  button_->setVisible(value_.fix.has_value());
  relayout();
}

notice_detail::RowLayout NoticeBanner::rowLayout() const {
  const auto p = NoticeStyles::placement(value_.style);
  return {VOSSA_FILE::symbolSide(p.role, this), gap, p.verticalMargin, p.horizontalMargin, p.firstBaseline, true};
}

void NoticeBanner::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = environment(this);
  QPainter painter(this);
  VOSSA_FILE::paintPlate(painter, QRectF(rect()), NoticeStyles::placement(value_.style).radius, e);
  Symbols::paint(painter, markRect(), value_.symbol, Palette::noticeIcon.resolve(e));
}

// ---- Fix line

FixLine::FixLine(Value value, QWidget* parent) : NoticeRowView(parent), value_(std::move(value)) {
  text_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::noticeText, RoleText::Wrap::lines, this);
  button_ =
      new BorderedButton(BorderedButton::ControlSize::small, MacTypeRole::subheadline, FontWeight::semibold, this);
  connect(button_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.fix); });
  set(value_);
}

void FixLine::set(Value value) {
  value_ = std::move(value);
  text_->setText(value_.text);
  // The fix is not optional here, so unlike the banner's button this one is not hidden.
  button_->setLabel(value_.fix.label);
  relayout();
}

// The mark is a dot of fixed size, one margin serves all sides, and the parts are centred on the
// row.
notice_detail::RowLayout FixLine::rowLayout() const { return {dot, gap, margin, margin, false, true}; }

void FixLine::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = environment(this);
  QPainter painter(this);
  VOSSA_FILE::paintPlate(painter, QRectF(rect()), radius, e);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Palette::noticeIcon.resolve(e));
  painter.drawEllipse(markRect());
}

// ---- Sidebar footer

namespace {
namespace VOSSA_FILE {
int lineWidth(int offered) { return std::min(offered, static_cast<int>(SidebarFooter::lineWidthLimit)); }
}  // namespace VOSSA_FILE
}  // namespace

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
  // New text can change the line's height while the footer keeps its size, so no resize event can
  // be relied on to place it.
  place();
}

QSize SidebarFooter::sizeHint() const {
  const int width = static_cast<int>(lineWidthLimit);
  return QSize(width, line_->heightForWidth(width));
}

QSize SidebarFooter::minimumSizeHint() const { return line_->minimumSizeHint(); }

// Past the limit the line grows no wider, so its height is asked for at the capped width.
int SidebarFooter::heightForWidth(int width) const { return line_->heightForWidth(VOSSA_FILE::lineWidth(width)); }

void SidebarFooter::place() {
  const int width = VOSSA_FILE::lineWidth(this->width());
  // Spare width is split between the sides: a footer 40 wider than the limit starts its line at
  // 20.
  line_->setGeometry((this->width() - width) / 2, 0, width, line_->heightForWidth(width));
}

void SidebarFooter::resizeEvent(QResizeEvent* e) {
  place();
  QWidget::resizeEvent(e);
}

// ---- Toast

Toast::Toast(Value value, QWidget* parent) : NoticeRowView(parent), value_(std::move(value)) {
  text_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this);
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
  relayout();
}

notice_detail::RowLayout Toast::rowLayout() const {
  // The last value keeps the text at its sentence's width instead of filling the row, which suits
  // a toast that is only as wide as its content.
  return {VOSSA_FILE::symbolSide(MacTypeRole::body, this), gap, verticalMargin, horizontalMargin, false, false};
}

void Toast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  Symbols::paint(painter, markRect(), "checkmark", Palette::textSecondary.resolve(environment(this)),
                 FontWeight::semibold);
}

}  // namespace vossa::design
