#pragma once
// A symbol set in a line of text of a type role: as wide as the symbol drawn beside text of the
// role's font at a weight, as tall as one line, the symbol centred in it, in a palette colour.
// Hidden from assistive technologies. The phone card and the popup's phone row use it.

#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QWidget>

namespace vossa::features {

class LineSymbol : public QWidget {
 public:
  LineSymbol(const char* name, design::MacTypeRole role, design::FontWeight weight, const design::VossaColor& color,
             QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  const char* name_;
  design::MacTypeRole role_;
  design::FontWeight weight_;
  design::VossaColor color_;
};

}  // namespace vossa::features
