#pragma once
// The two texts of an editor's form rows: `FormLabel`, the caption before a field, and
// `ProblemLine`, one validation problem under a field.
//
// Both follow VossaDesign/Component.h: made from their text, redrawn with `set(text)`, no state of
// their own, the text shown as it stands (never read as markup). Their looks are values computed
// from the text and the design environment; the widgets only paint them. Neither sets an object
// name. Main thread only.

#include <VossaDesign/Environment.h>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace vossa::features {

// The caption: `body` in `Palette.textSecondary`, at least 98 pt wide, aligned on its trailing
// edge. In a grid it fills its cell, so the captions of one column line up on their trailing edge.
struct FormLabelLook {
  static constexpr double minimumWidth = 98;

  QFont font;
  QColor color;

  static FormLabelLook make(const design::EnvironmentValues& environment);
};

class FormLabel final : public QLabel {
 public:
  explicit FormLabel(const QString& text, QWidget* parent = nullptr);

  void set(const QString& text);
  FormLabelLook look() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void applyLook();
};

// The problem: a 6 pt dot in `Palette.noticeIcon` whose bottom sits on the first line's baseline,
// then, 6 pt after it, the text in `callout` in `Palette.noticeText`, wrapped to the width it is
// given and never cut off. One element for assistive technologies, read as the text.
struct ProblemLineLook {
  static constexpr double dotSide = 6;
  static constexpr double spacing = 6;

  QString text;
  QFont font;
  double lineHeight = 0;
  QColor dotColor;
  QColor textColor;
  QRectF dotRect;   // in the picture, whose top left is (0, 0)
  QRectF textRect;  // as tall as its wrapped lines
  double baseline = 0;  // of the first line
  QSizeF size;

  // Laid out at `width` (its ideal width, the text on one line, when absent).
  static ProblemLineLook make(const QString& text, std::optional<double> width,
                              const design::EnvironmentValues& environment);
  void paint(QPainter& painter) const;
};

class ProblemLine final : public QWidget {
 public:
  explicit ProblemLine(const QString& text, QWidget* parent = nullptr);

  void set(const QString& text);
  const QString& text() const { return text_; }
  ProblemLineLook look(std::optional<double> width = std::nullopt) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString text_;
};

}  // namespace vossa::features
