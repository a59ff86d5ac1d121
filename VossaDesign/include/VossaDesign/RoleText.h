#pragma once
// A caller's text in one type role and palette colour, as the components show their sentences:
// laid out at exactly the role's line height (each line's glyphs centred in it, as design::drawText
// draws), wrapping onto further lines in the width it is given, or kept on one line. It takes the
// whole height its lines need (its height follows its width), never cuts a line off, and reads as
// static text named by the text as it stands. The text is never read as markup.
//
// Shared by the design module's components and the views of the features. Main thread only.

#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QFont>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

namespace vossa::design {

class RoleText : public QWidget {
 public:
  enum class Wrap { lines, single };

  RoleText(MacTypeRole role, std::optional<FontWeight> weight, const VossaColor& color, Wrap wrap,
           QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setRole(MacTypeRole role);
  MacTypeRole role() const { return role_; }
  void setColor(const VossaColor& color);
  const VossaColor& color() const { return color_; }
  // Each line centred in the widget's width instead of at the leading edge.
  void setCentred(bool centred);
  bool isCentred() const { return centred_; }
  // Extra space after each character, in points (0: the role's own).
  void setLetterSpacing(double points);
  double letterSpacing() const { return letterSpacing_; }

  // The font and line height for the widget's environment.
  QFont roleFont() const;
  double lineHeight() const;
  // From the top of the first line to its baseline.
  double firstBaseline() const;
  // Lines the text takes in a width (at least one).
  int lineCount(double width) const;
  // The width of the text on lines of its own, unwrapped.
  double naturalWidth() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrap_ == Wrap::lines; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  MacTypeRole role_;
  std::optional<FontWeight> weight_;
  VossaColor color_;
  Wrap wrap_;
  bool centred_ = false;
  double letterSpacing_ = 0;
  QString text_;
  // The text's layout as last painted, and what laying it out at a width gave (lines by width,
  // natural width) for the text and font they were worked out for: the layout asks for them again
  // at every pass, the window paints the text again at every change around it.
  KeptTextLayout painted_;
  struct Measures {
    QString text;
    QFont font;
    std::map<double, int> lines;
    std::optional<double> naturalWidth;
  };
  mutable Measures measures_;
  // The measures for the text and `font` (forgotten when either changed).
  Measures& measuresFor(const QFont& font) const;
};

}  // namespace vossa::design
