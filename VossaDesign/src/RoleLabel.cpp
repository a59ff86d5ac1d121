#include "RoleLabel.h"

#include <VossaDesign/Environment.h>
#include <VossaDesign/PlainText.h>

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vossa::design::role_label_detail {

namespace {
namespace VOSSA_FILE {

// Qt draws glyphs this many device pixels tall or more as paths, filled afresh on every paint (and
// handed to its thread pool when large) rather than from its glyph cache.
constexpr double uncachedGlyphPixels = 64;

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace VOSSA_FILE
}  // namespace

QFont defaultDesignFont(const TypeMetrics& m, std::optional<FontWeight> weight) {
  return design::defaultDesignFont(m.size, weight.value_or(defaultWeight(m.typeSpec)));
}

void refreshAfterParentChange(QWidget* widget) {
  if (widget && widget->parentWidget()) notifyEnvironmentChanged(widget);
}

RoleLabel::RoleLabel(MacTypeRole role, std::optional<FontWeight> weight, const VossaColor& color, QWidget* parent)
    : QLabel(parent), role_(role), weight_(weight), color_(color) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Its own role: a label inherits its parent's, which inside a button is the button text's.
  setForegroundRole(QPalette::WindowText);
  // The component under the label takes the pointer (hover, presses).
  setAttribute(Qt::WA_TransparentForMouseEvents);
  apply();
}

void RoleLabel::setPlainText(const QString& text) {
  if (text == this->text()) return;
  PlainText::setLabel(this, text);
  if (wordsFit_) apply();
}

void RoleLabel::setWordsFit(bool on) {
  if (on == wordsFit_) return;
  wordsFit_ = on;
  apply();
}

void RoleLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (wordsFit_) apply();
}

void RoleLabel::setColor(const VossaColor& color, double opacity) {
  if (color == color_ && opacity == opacity_) return;
  color_ = color;
  opacity_ = opacity;
  apply();
}

void RoleLabel::setRole(MacTypeRole role, std::optional<FontWeight> weight) {
  if (role == role_ && weight == weight_) return;
  role_ = role;
  weight_ = weight;
  apply();
}

void RoleLabel::setDefaultDesign(bool on) {
  if (on == defaultDesign_) return;
  defaultDesign_ = on;
  apply();
}

QColor RoleLabel::shownColor() const { return palette().color(QPalette::Active, QPalette::WindowText); }

void RoleLabel::apply() {
  const TypeMetrics m = metrics(role_, this);
  QFont f = defaultDesign_ ? defaultDesignFont(m, weight_) : m.font(weight_);
  fitScale_ = 1;
  const int width = contentsRect().width();
  if (wordsFit_ && wordWrap() && width > 0 && f.pixelSize() > 0) {
    // The widest word decides the size of the whole text: first its share of the width, then
    // smaller by whole pixels while hinting still leaves it too wide.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = text().split(spaces, Qt::SkipEmptyParts);
    const auto widest = [&words](const QFont& font) {
      const QFontMetricsF measure(font);
      double most = 0;
      for (const QString& word : words) most = std::max(most, measure.horizontalAdvance(word));
      return most;
    };
    const int full = f.pixelSize();
    const int smallest = static_cast<int>(std::ceil(full * minimumFitScale));
    const double wide = widest(f);
    if (wide > width) {
      int pixels = std::max(smallest, static_cast<int>(std::floor(full * width / wide)));
      f.setPixelSize(pixels);
      while (pixels > smallest && widest(f) > width) f.setPixelSize(--pixels);
      fitScale_ = static_cast<double>(pixels) / full;
    }
  }
  if (f != font()) setFont(f);
  QColor c = color_.resolve(environment(this));
  c.setAlphaF(static_cast<float>(c.alphaF() * std::clamp(opacity_, 0.0, 1.0)));
  if (c != shownColor()) {
    QPalette p = palette();
    // Every group: a label in a disabled row keeps the colour it was given.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(group, QPalette::WindowText, c);
    setPalette(p);
  }
}

bool RoleLabel::event(QEvent* e) {
  // Shown: an ancestor may have moved under another parent since the label last looked.
  if (e->type() == EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange ||
      e->type() == QEvent::Show)
    apply();
  return QLabel::event(e);
}

void RoleLabel::paintEvent(QPaintEvent* event) {
  using namespace VOSSA_FILE;
  const QRect area = contentsRect();
  QColor color = shownColor();
  {
    QPainter p(this);
    const QTransform device = p.deviceTransform();
    const double k = device.m11();
    const int pixels = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    const QPointF origin = device.map(QPointF(area.topLeft()));
    // Only a picture that lands whole on the device's pixels, unscaled, looks as the text would.
    const bool pictured = !text().isEmpty() && !area.isEmpty() &&
                          (keepsPicture_ || pixels * k >= uncachedGlyphPixels) && margin() == 0 && indent() <= 0 &&
                          frameWidth() == 0 && p.paintEngine() &&
                          p.paintEngine()->type() == QPaintEngine::Raster && device.type() <= QTransform::TxScale &&
                          k > 0 && device.m22() == k && whole(origin.x()) && whole(origin.y()) &&
                          whole(area.width() * k) && whole(area.height() * k);
    if (pictured) {
      // As QLabel draws a plain text without a buddy: its alignment (with the wrap and tab
      // flags) in the text's direction, in the contents rectangle.
      const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
      const int flags = static_cast<int>(QStyle::visualAlignment(direction, alignment())) | Qt::TextExpandTabs |
                        (wordWrap() ? Qt::TextWordWrap : 0) |
                        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
      const float opacity = color.alphaF();
      color.setAlpha(255);
      if (picture_.image.isNull() || picture_.text != text() || picture_.font != font() ||
          picture_.color != color.rgba() || picture_.size != area.size() || picture_.flags != flags ||
          picture_.scale != k) {
        QImage image(static_cast<int>(std::lround(area.width() * k)), static_cast<int>(std::lround(area.height() * k)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.scale(k, k);
        ip.setFont(font());
        ip.setPen(color);
        ip.drawText(QRect(QPoint(0, 0), area.size()), flags, text());
        ip.end();
        picture_ = Picture{text(), font(), color.rgba(), area.size(), flags, k, std::move(image)};
      }
      // Drawn one to one onto the device's pixels, at the colour's own opacity.
      p.setWorldTransform(device.inverted() * p.worldTransform());
      p.setOpacity(p.opacity() * opacity);
      p.drawImage(QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))),
                  picture_.image);
      return;
    }
  }
  picture_ = Picture{};
  QLabel::paintEvent(event);
}

}  // namespace vossa::design::role_label_detail
