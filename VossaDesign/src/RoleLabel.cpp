#include "RoleLabel.h"

#include <VossaDesign/Environment.h>
#include <VossaDesign/PlainText.h>

#include <QEvent>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace vossa::design::role_label_detail {

QFont defaultDesignFont(const TypeMetrics& m, std::optional<FontWeight> weight) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const double size = std::isfinite(m.size) ? std::clamp(m.size, 1.0, 4096.0) : 1.0;
  f.setPixelSize(static_cast<int>(std::lround(size)));
  f.setWeight(static_cast<QFont::Weight>(qtWeight(weight.value_or(defaultWeight(m.typeSpec)))));
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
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
  const QFont f = defaultDesign_ ? defaultDesignFont(m, weight_) : m.font(weight_);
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

}  // namespace vossa::design::role_label_detail
