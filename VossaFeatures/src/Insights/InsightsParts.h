#pragma once
// The small parts the Insights section's views share: catalogue texts as Qt strings, whole points,
// role texts, a heading for assistive technologies, and a row of two one-line texts with their
// first baselines level (the cards' headers, the chart's title row). Internal to the Insights
// views. Main thread only.

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QString>

#include <QEvent>
#include <QSizePolicy>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace vossa::features::insights {

using design::RoleText;

inline QString qt(const std::string& text) { return QString::fromStdString(text); }

// A length in whole points, rounded up so nothing is cut.
inline int points(double value) { return static_cast<int>(std::ceil(value)); }

// A text in a role and colour, in the role's regular weight.
inline RoleText* text(design::MacTypeRole role, const design::VossaColor& color, RoleText::Wrap wrap,
                      QWidget* parent) {
  return new RoleText(role, std::nullopt, color, wrap, parent);
}

// Makes the text the heading of its section for assistive technologies, named by its text.
inline void markHeading(RoleText* title) {
  design::AccessibleElement heading;
  heading.label = title->text();
  heading.traits.isHeader = true;
  design::setAccessibleElement(title, heading);
}

// Two one-line texts on one row, their first baselines level: the leading one at the leading edge,
// the trailing one at the trailing edge, at least `gap` apart. Where both do not fit side by side,
// the trailing one goes under the leading one, so neither is cut off.
class BaselineRow final : public QWidget {
 public:
  static constexpr double gap = 8;

  BaselineRow(RoleText* leading, RoleText* trailing, QWidget* parent) : QWidget(parent), leading_(leading), trailing_(trailing) {
    leading_->setParent(this);
    trailing_->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  QSize sizeHint() const override {
    const QSize a = leading_->sizeHint();
    const QSize b = trailingSize();
    return QSize(a.width() + points(gap) + b.width(), heightForWidth(a.width() + points(gap) + b.width()));
  }
  QSize minimumSizeHint() const override {
    return QSize(std::max(leading_->sizeHint().width(), trailingSize().width()), 0);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QSize a = leading_->sizeHint();
    const QSize b = trailingSize();
    if (!fits(width)) return a.height() + b.height();
    const auto [leadingTop, trailingTop] = tops();
    return std::max(leadingTop + a.height(), trailingTop + b.height());
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest || event->type() == design::EnvironmentChangeEvent::eventType()) {
      updateGeometry();
      place();
    }
    return QWidget::event(event);
  }

 private:
  // A hidden trailing text takes no room.
  QSize trailingSize() const { return trailing_->isHidden() ? QSize(0, 0) : trailing_->sizeHint(); }
  bool fits(int width) const {
    return leading_->sizeHint().width() + points(gap) + trailingSize().width() <= width;
  }
  std::pair<int, int> tops() const {
    if (trailing_->isHidden()) return {0, 0};
    const double difference = leading_->firstBaseline() - trailing_->firstBaseline();
    return {points(std::max(0.0, -difference)), points(std::max(0.0, difference))};
  }
  void place() {
    const QSize a = leading_->sizeHint();
    const QSize b = trailingSize();
    if (!fits(width())) {
      leading_->setGeometry(0, 0, std::min(a.width(), width()), a.height());
      trailing_->setGeometry(0, a.height(), std::min(b.width(), width()), b.height());
      return;
    }
    const auto [leadingTop, trailingTop] = tops();
    leading_->setGeometry(0, leadingTop, a.width(), a.height());
    trailing_->setGeometry(width() - b.width(), trailingTop, b.width(), b.height());
  }

  RoleText* leading_;
  RoleText* trailing_;
};

}  // namespace vossa::features::insights
