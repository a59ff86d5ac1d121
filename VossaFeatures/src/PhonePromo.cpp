/*
 * Draws a clickable card that opens a web page: a symbol and title, a line of text and a link line
 * whose arrow wraps with its last word. The card itself is the button, and its child widgets let
 * the mouse through, so hover, clicks, the focus ring and the spoken description are handled in
 * one place. A click runs open() with address(), which checks the URL before the model is asked to
 * open it. Sizes depend on width: the card takes its height from its layout, and the link line
 * counts its wrapped lines to answer for its own.
 */
#include <VossaFeatures/PhonePromo.h>

#include "LineSymbol.h"

#include <Foundation/Logger.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>
#include <VossaIdentity.h>

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFont>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vossa::features {

namespace Palette = design::Palette;
using design::FontWeight;
using design::MacTypeRole;

namespace {
namespace VOSSA_FILE {

// Built on first use, so it does not depend on the order in which files set up their globals.
const Logger& logger() {
  static const Logger log(std::string(identity::identifierPrefix), "Links");
  return log;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Rounds up so that a fractional extent does not lose its last pixel: 40.2 gives 41. The clamp
// turns a negative value into 0 and keeps the cast within the range of int.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(v, 0.0, 1e6))); }

// A text that wraps by words and ends in a no-break space and a symbol set inline: the symbol
// stands in the layout as one hidden character whose advance is the symbol's side, so it wraps
// with the word before it. Lines at the role's line height, each centred in it.
class LinkLine : public QWidget {
 public:
  static constexpr MacTypeRole role = MacTypeRole::subheadline;
  static constexpr FontWeight weight = FontWeight::semibold;

  // The no-break space ties the symbol's character to the last word, so word wrap cannot leave the
  // arrow alone on a line. The widget is hidden from accessibility because the card speaks for its
  // parts.
  LinkLine(const QString& text, const char* symbol, QWidget* parent)
      : QWidget(parent), text_(text + QChar(0x00A0) + placeholder), symbol_(symbol) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    design::setAccessibilityHidden(this);
  }

  // Lays the text out a million units wide, so the words stay on one line, and takes the natural
  // width. Rounding it up matters: a width even slightly too small would push the last word onto a
  // second line.
  QSize sizeHint() const override {
    double widest = 0;
    lay(1e6, [&widest](const QTextLine& line) { widest = std::max(widest, line.naturalTextWidth()); });
    return QSize(ceilInt(widest), heightForWidth(ceilInt(widest)));
  }
  // A width of 0 lets a layout squeeze the text below its ideal width; the height is that of one
  // line.
  QSize minimumSizeHint() const override { return QSize(0, ceilInt(lineHeight())); }
  bool hasHeightForWidth() const override { return true; }
  // Runs the same layout as painting does, so the height and the drawn lines agree. Three lines at
  // a line height of 16.5 give 49.5, rounded up to 50; an empty layout still counts as one line.
  int heightForWidth(int width) const override {
    int lines = 0;
    lay(width, [&lines](const QTextLine&) { ++lines; });
    return ceilInt(std::max(lines, 1) * lineHeight());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor color = Palette::accentText.resolve(this);
    painter.setPen(color);
    const double side = symbolSide();
    // The symbol's character is the last one: a text of 6 characters becomes 8 with the no-break
    // space and the placeholder, so this is 7.
    const int at = static_cast<int>(text_.size()) - 1;
    int index = 0;
    lay(width(), [&](QTextLine& line) {
      // Lines are stacked by their index times the role's line height, not by the positions in the
      // layout. draw() adds the line's own y, hence its subtraction below.
      const double top = index++ * lineHeight();
      line.draw(&painter, QPointF(0, top + (lineHeight() - line.height()) / 2 - line.y()));
      if (at >= line.textStart() && at < line.textStart() + line.textLength()) {
        const double x = line.cursorToX(at);
        design::Symbols::paint(painter, QRectF(x, top + (lineHeight() - side) / 2, side, side), symbol_, color, weight);
      }
    });
  }
  bool event(QEvent* e) override {
    if (e->type() == design::EnvironmentChangeEvent::eventType()) {
      // The font metrics come from the environment, so a change can alter the size as well as the
      // look: the parent layout must ask again and the text must be redrawn.
      updateGeometry();
      update();
    }
    return QWidget::event(e);
  }

 private:
  // Any character the face has: it is laid out, never drawn.
  static constexpr QChar placeholder{u'x'};

  QFont font() const { return design::metrics(role, this).font(weight); }
  double lineHeight() const { return design::metrics(role, this).leading(); }
  double symbolSide() const { return design::Symbols::side(font()); }

  // Lays the text out in `width` and calls `each` with every line, in order.
  void lay(double width, const std::function<void(QTextLine&)>& each) const {
    const QFont f = font();
    QTextLayout layout(text_, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QTextLayout::FormatRange hidden;
    hidden.start = static_cast<int>(text_.size()) - 1;
    hidden.length = 1;
    hidden.format.setForeground(Qt::transparent);
    hidden.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    // The letter spacing makes up the difference between the placeholder's advance and the
    // symbol's side. With a side of 12 and an advance of 7.5 it is 4.5, so the character takes up
    // 12 in all; it is negative for a symbol narrower than the character.
    hidden.format.setFontLetterSpacing(symbolSide() - QFontMetricsF(f).horizontalAdvance(placeholder));
    layout.setFormats({hidden});
    layout.beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // Setting the width is what fills the line with text, and the next createLine() goes on from
      // where it ended, so this must happen inside the loop.
      line.setLineWidth(std::max(width, 0.0));
      lines.push_back(line);
    }
    layout.endLayout();
    // The lines are handed out after endLayout(), when the layout is complete. They are handles
    // into the local `layout`, so `each` must not keep them beyond the call.
    for (QTextLine& line : lines) each(line);
  }

  QString text_;
  // Kept as a bare pointer, not copied: the characters must outlive the widget, as a string
  // literal does.
  const char* symbol_;
};

}  // namespace VOSSA_FILE
}  // namespace

PhonePromo::PhonePromo(appcore::AppModel& model, QWidget* parent) : QAbstractButton(parent), model_(model) {
  using namespace VOSSA_FILE;
  namespace Window = copy::Copy::Window;
  setObjectName(QString::fromLatin1(identifier));
  // Tab reaches the card but a click does not focus it, so clicking does not bring up the focus
  // ring.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMaximumWidth(static_cast<int>(maximumWidth));

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(static_cast<int>(titleSpacing));
  titleRow->addWidget(new LineSymbol("iphone", MacTypeRole::body, FontWeight::semibold, Palette::accentText, this), 0,
                      Qt::AlignTop);
  auto* title = new design::RoleText(MacTypeRole::body, FontWeight::semibold, Palette::textPrimary,
                                     design::RoleText::Wrap::lines, this);
  title->setText(qs(Window::phoneTitle()));
  titleRow->addWidget(title, 1);

  auto* line = new design::RoleText(MacTypeRole::subheadline, std::nullopt, Palette::textSecondary,
                                    design::RoleText::Wrap::lines, this);
  line->setText(qs(Window::phoneLine()));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(static_cast<int>(horizontalPadding), static_cast<int>(verticalPadding),
                             static_cast<int>(horizontalPadding), static_cast<int>(verticalPadding));
  column->setSpacing(static_cast<int>(lineSpacing));
  column->addLayout(titleRow);
  column->addWidget(line);
  column->addSpacing(static_cast<int>(linkGap));
  // Must be added before the loop below, which reaches just the widgets that exist when it runs.
  column->addWidget(new LinkLine(qs(Window::phoneLink()), "arrow.up.right", this));

  // The parts only draw: the card takes every click and the pointer's coming and going.
  for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents, true);

  const QString hint = qs(Window::phoneHint());
  design::PlainText::setToolTip(this, hint);
  setAccessibleDescription(hint);
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(qs(Window::phoneSpoken()));
  element.traits.isLink = true;
  design::setAccessibleElement(this, element);

  // The result is dropped: a refused address shows up in the log and nowhere else.
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { open(model_, address()); });
}

const std::string& PhonePromo::address() {
  static const std::string phonePage = copy::Copy::website("");
  return phonePage;
}

// Returns false, without calling the model, for a malformed address, another scheme such as http,
// or an https address with no host. The model gets the original string, not the parsed URL.
bool PhonePromo::open(appcore::AppModel& model, const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    VOSSA_FILE::logger().error("The phone card's address %{public}s is no https address: nothing opens", address);
    return false;
  }
  model.openLink(address);
  return true;
}

const design::VossaColor& PhonePromo::fill() const { return hovering_ ? Palette::selectionFill : Palette::surface2; }

// Ideally as wide as it may be: a layout that centres the card gives it its ideal width at most.
QSize PhonePromo::sizeHint() const {
  const int width = static_cast<int>(maximumWidth);
  return QSize(width, heightForWidth(width));
}

// Needs the layout the constructor installs. The total height includes the content margins, which
// the layout's plain heightForWidth() would not promise.
int PhonePromo::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void PhonePromo::paintEvent(QPaintEvent*) {
  // Read once, so the fill and the hairline resolve their colours from the same values. The
  // hairline comes second, or the fill would cover it.
  const design::EnvironmentValues environment = design::environment(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF card(rect());
  design::CardBackground::paint(painter, card, fill().resolve(environment), radius, design::LitEdge::none, environment);
  design::paintHairline(painter, card, radius, Palette::line.resolve(environment));
}

void PhonePromo::enterEvent(QEnterEvent* event) {
  setHovering(true);
  QAbstractButton::enterEvent(event);
}

void PhonePromo::leaveEvent(QEvent* event) {
  setHovering(false);
  QAbstractButton::leaveEvent(event);
}

void PhonePromo::focusInEvent(QFocusEvent* event) {
  design::vossaFocusRing(this, design::CardShape(radius), true);
  QAbstractButton::focusInEvent(event);
}

void PhonePromo::focusOutEvent(QFocusEvent* event) {
  design::vossaFocusRing(this, design::CardShape(radius), false);
  QAbstractButton::focusOutEvent(event);
}

bool PhonePromo::event(QEvent* event) {
  // Colours are resolved while painting, so a repaint is enough to pick up the new environment.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) update();
  return QAbstractButton::event(event);
}

void PhonePromo::setHovering(bool hovering) {
  // Returning early on an unchanged state saves a needless repaint.
  if (hovering == hovering_) return;
  hovering_ = hovering;
  update();
}

}  // namespace vossa::features
