#include <VossaFeatures/WindowStandIn.h>

#include "ControlPicture.h"

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <cmath>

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

ButtonContent contentOf(const QAbstractButton& button) {
  const bool hasIcon = !button.icon().isNull();
  const bool hasText = !button.text().isEmpty();
  if (const auto* tool = dynamic_cast<const QToolButton*>(&button)) {
    switch (tool->toolButtonStyle()) {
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
  QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
  if (pixmap.isNull()) return pixmap;
  QPainter painter(&pixmap);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size()) / pixmap.devicePixelRatio()), color);
  return pixmap;
}

// A button's text holds its mnemonic marks ("&&" for a shown "&"): drawn as the button draws it,
// with the marks read and no underline.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;

double textWidth(const QFontMetricsF& metrics, const QString& text) { return metrics.size(textFlags, text).width(); }

QFont capsuleFont(const EnvironmentValues& e) { return controlFont(MacTypeRole::body, e, FontWeight::medium); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- Search field

SearchStandIn::Look SearchStandIn::Look::make(const QString& text, const EnvironmentValues& e) {
  Look look;
  look.isPlaceholder = text.isEmpty();
  const QFont font = controlFont(MacTypeRole::body, e);
  const QFontMetricsF metrics(font);
  const double side = design::Symbols::side(font, design::Symbols::ImageScale::small);
  look.symbolRect = QRectF(padding, (height - side) / 2, side, side);
  const double left = look.symbolRect.right() + spacing;
  const double room = std::max(0.0, width - padding - left);
  look.text = metrics.elidedText(
      look.isPlaceholder ? QString::fromStdString(copy::Copy::Window::search()) : text, Qt::ElideRight, room);
  look.textRect = QRectF(left, (height - metrics.height()) / 2, room, metrics.height());
  return look;
}

QColor SearchStandIn::Look::textColor(const EnvironmentValues& e) const {
  return (isPlaceholder ? Palette::textSecondary : Palette::textPrimary).resolve(e);
}

void SearchStandIn::Look::paint(QPainter& painter, const EnvironmentValues& e) const {
  const design::CardShape capsule = design::CardShape::capsule();
  const QRectF whole(0, 0, width, height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(capsule.path(whole), Palette::surface2.resolve(e));
  painter.fillPath(capsule.strokeInside(whole, 1), Palette::line.resolve(e));
  design::Symbols::paint(painter, symbolRect, symbol, Palette::textSecondary.resolve(e));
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
  describe();
  update();
}

SearchStandIn::Look SearchStandIn::look() const { return Look::make(value_.text, design::environment(this)); }

QSize SearchStandIn::sizeHint() const { return ceilSize(QSizeF(width, height)); }

void SearchStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  look().paint(painter, design::environment(this));
}

void SearchStandIn::describe() {
  describePicture(this, QString::fromStdString(copy::Copy::Window::search()),
                  value_.text.isEmpty() ? std::nullopt : std::optional<QString>(value_.text));
}

// ---- Toolbar button looks

ToolbarStandIn::ToolbarStandIn(QAbstractButton* button, Shape shape) : QObject(button), button_(button), shape_(shape) {
  button->installEventFilter(this);
  apply();
}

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

void ToolbarStandIn::apply() {
  if (!button_) return;
  const bool drawn = !design::environment(button_).vossaRendersNativeControls;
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
  drawn_ = drawn;
  showFocusRing();
  if (changed) button_->update();
}

void ToolbarStandIn::showFocusRing() {
  if (!button_) return;
  const design::CardShape shape = design::CardShape::capsule();  // a capsule in a square is the circle
  design::vossaFocusRing(button_, shape, drawn_ && button_->hasFocus());
}

bool ToolbarStandIn::eventFilter(QObject* watched, QEvent* event) {
  if (watched != button_) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::ParentChange || type == design::EnvironmentChangeEvent::eventType()) {
    apply();
  } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
    showFocusRing();
  } else if (type == QEvent::Paint && drawn_) {
    paint();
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
  const QRectF whole(QPointF(0, 0), QSizeF(button.size()));
  const QColor foreground = (button.isEnabled() ? Palette::textPrimary : Palette::textSecondary).resolve(e);
  const ButtonContent content = contentOf(button);

  QPainter painter(&button);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(shape.path(whole), Palette::surface2.resolve(e));
  painter.fillPath(shape.strokeInside(whole, 1), Palette::line.resolve(e));

  const QFont font = shape_ == Shape::capsule ? capsuleFont(e) : button.font();
  const QFontMetricsF metrics(font);
  const QSizeF icon = content.showsIcon ? QSizeF(button.iconSize()) : QSizeF(0, 0);
  const double textSpan = content.showsText ? textWidth(metrics, button.text()) : 0;
  const double gap = content.showsIcon && content.showsText ? iconSpacing : 0;
  double x = whole.center().x() - (icon.width() + gap + textSpan) / 2;
  if (content.showsIcon) {
    const QPixmap pixmap = tinted(button.icon(), button.iconSize(), design::deviceScale(painter), foreground);
    painter.drawPixmap(QPointF(x, whole.center().y() - icon.height() / 2), pixmap);
    x += icon.width() + gap;
  }
  if (content.showsText) {
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, textSpan + 1, whole.height()), textFlags, button.text());
  }
}

}  // namespace vossa::features
