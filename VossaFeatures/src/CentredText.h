#pragma once
// A caller's text in a type role with each line centred, at an opacity (a cue that fades in place);
// a text narrower than the column it stands in is measured at the width it will get, not at the
// column's. Shared by the breathing views of the first run and the breathe window. Main thread only.

#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vossa::features {

class CentredText final : public design::RoleText {
 public:
  CentredText(design::MacTypeRole role, const design::VossaColor& color, Wrap wrap = Wrap::lines)
      : RoleText(role, std::nullopt, color, wrap) {}

  void setOpacity(double opacity) {
    const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (o == opacity_) return;
    opacity_ = o;
    update();
  }
  double opacity() const { return opacity_; }
  int heightForWidth(int width) const override { return RoleText::heightForWidth(std::min(width, maximumWidth())); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setOpacity(opacity_);
    p.setPen(color().resolve(this));
    const double layoutWidth = std::max<double>(width(), hasHeightForWidth() ? 0 : std::ceil(naturalWidth()));
    const double left = (width() - layoutWidth) / 2;
    design::drawText(p, QRectF(left, 0, layoutWidth, height()), text(), roleFont(), lineHeight(), Qt::AlignHCenter);
  }

 private:
  double opacity_ = 1;
};

}  // namespace vossa::features
