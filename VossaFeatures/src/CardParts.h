#pragma once
// Small parts the read-only cards of the Today and Insights sections share: a share held to
// 0 ... 1, the widgets of a card's items that are shown, and the bar that shows a share (a capsule
// track across the whole width in `Palette.ringTrack`, the share of it from the leading edge in the
// fill colour the card gives); and the hairline between rows that the lists and cards share.
// Internal to the features' views. Main thread only.

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <QPainter>
#include <QSizePolicy>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vossa::features::cards {

// A share held to 0 ... 1; no number is none of it.
inline double heldShare(double share) { return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0; }

// The widgets of the items that are not hidden, in order.
template <class Items, class WidgetOf>
std::vector<QWidget*> shown(const Items& items, WidgetOf widgetOf) {
  std::vector<QWidget*> widgets;
  for (const auto& item : items)
    if (QWidget* widget = widgetOf(item); !widget->isHidden()) widgets.push_back(widget);
  return widgets;
}

// A share as a bar `height` points high, hidden from assistive technologies.
class ShareBar final : public QWidget {
 public:
  ShareBar(double height, const design::VossaColor& fill, QWidget* parent) : QWidget(parent), height_(height), fill_(fill) {
    setFixedHeight(static_cast<int>(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    design::setAccessibilityHidden(this);
  }
  void setShare(double share) {
    share_ = share;
    update();
  }
  double share() const { return share_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const design::EnvironmentValues environment = design::environment(this);
    const double capsule = height_ / 2;
    painter.fillPath(design::continuousRoundedRect(QRectF(0, 0, width(), height_), capsule),
                     design::Palette::ringTrack.resolve(environment));
    const double filled = width() * share_;
    if (filled > 0)
      painter.fillPath(design::continuousRoundedRect(QRectF(0, 0, filled, height_), std::min(capsule, filled / 2)),
                       fill_.resolve(environment));
  }

 private:
  double height_;
  const design::VossaColor& fill_;
  double share_ = 0;
};

// The 1 pt line between two rows of a card or a list, in `Palette.line`, across the whole width,
// hidden from assistive technologies.
class Hairline final : public QWidget {
 public:
  explicit Hairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    design::setAccessibilityHidden(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), design::Palette::line.resolve(this)); }
  bool event(QEvent* e) override {
    if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
    return QWidget::event(e);
  }
};

}  // namespace vossa::features::cards
