#pragma once
// A label for the caller texts of the popover parts, today's numbers and the settings rows: plain
// text only (PlainText.h), set in a type role and coloured with a palette colour, both resolved
// for the label's design environment and kept current when that environment changes, the label
// moves to another parent or it is shown. Optionally it wraps onto further lines instead of being cut, and it may
// use the platform's default (non-rounded) design at the role's size.
//
// Private to the design module; main thread only.

#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QString>

#include <optional>

namespace vossa::design::role_label_detail {

class RoleLabel : public QLabel {
 public:
  RoleLabel(MacTypeRole role, std::optional<FontWeight> weight, const VossaColor& color, QWidget* parent = nullptr);

  // Shows `text` as it stands and makes it the label's accessible name.
  void setPlainText(const QString& text);
  void setColor(const VossaColor& color, double opacity = 1);
  void setRole(MacTypeRole role, std::optional<FontWeight> weight = std::nullopt);
  // The platform's default design at the role's size instead of the role's own family.
  void setDefaultDesign(bool on);
  // Keeps the drawn text as a picture whatever its size (a label repainted often, around
  // something animated); without it, only text of large glyphs is kept.
  void setKeepsPicture(bool on) { keepsPicture_ = on; }
  // A wrapping label breaks lines only between words: with this on, a word wider than the label
  // (a long German compound in a narrow tile) sets the whole text smaller, down to half the role's
  // size, until that word fits on its line. Off (the default): the role's size always.
  void setWordsFit(bool on);
  // The share of the role's size the text is set at now (1 unless a word did not fit).
  double fitScale() const { return fitScale_; }

  const VossaColor& color() const { return color_; }
  // The colour the label draws its text in now.
  QColor shownColor() const;

 protected:
  bool event(QEvent* event) override;
  // Text of large glyphs (or any, see setKeepsPicture) is drawn from a picture kept while the
  // text, font, colour and size stay.
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply();

  // The label's text drawn in its colour at full opacity, as the label would draw it, in device
  // pixels at one scale.
  struct Picture {
    QString text;
    QFont font;
    QRgb color = 0;
    QSize size;
    int flags = 0;
    double scale = 0;
    QImage image;
  };
  Picture picture_;

  MacTypeRole role_;
  std::optional<FontWeight> weight_;
  VossaColor color_;
  double opacity_ = 1;
  bool defaultDesign_ = false;
  bool keepsPicture_ = false;
  bool wordsFit_ = false;
  double fitScale_ = 1;
};

// The smallest share of a role's size that setWordsFit sets text at.
inline constexpr double minimumFitScale = 0.5;

// A role's metrics set in the platform's default design at the given weight (the role's own when
// absent).
QFont defaultDesignFont(const TypeMetrics& metrics, std::optional<FontWeight> weight);

// Sends the design environment's change notice to `widget` and its subtree: a component calls it
// when it moves to another parent, whose environment its parts have not seen yet.
void refreshAfterParentChange(QWidget* widget);

}  // namespace vossa::design::role_label_detail
