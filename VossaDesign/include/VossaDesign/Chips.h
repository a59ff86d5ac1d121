#pragma once
// Two small marks: `VossaChip`, a one-line label in a capsule in one of four styles, optionally led
// by a warning dot and a symbol; and `BlockSymbolChip`, a Block's symbol in a tinted circle in the
// colour of its identity tone. Neither keeps state of its own.

#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

namespace vossa::design {

class VossaChip : public QWidget {
 public:
  enum class Style { mode, status, notice, quiet };
  static constexpr std::array<Style, 4> allStyles{Style::mode, Style::status, Style::notice, Style::quiet};

  static constexpr double itemGap = 5;       // between dot, symbol and text
  static constexpr double dotSide = 6;
  static constexpr double sidePadding = 8;
  static double minimumHeight(BiggerText bigger) { return 20 + 2.0 * bigger.steps; }

  VossaChip(const QString& text, Style style, std::optional<std::string> symbol = std::nullopt,
            QWidget* parent = nullptr);

  // Shows another text in place (the size follows it).
  void setText(const QString& text);
  const QString& text() const { return text_; }

  // The colours of a style; the fill is absent for `quiet`.
  static QColor foreground(Style style, const EnvironmentValues& environment);
  static std::optional<QColor> fill(Style style, const EnvironmentValues& environment);
  static QColor border(Style style, const EnvironmentValues& environment);

  // The chip's size for its content (never wrapped or cut).
  static QSizeF size(const QString& text, Style style, const std::optional<std::string>& symbol,
                     const EnvironmentValues& environment);
  static void paint(QPainter& painter, const QRectF& rect, const QString& text, Style style,
                    const std::optional<std::string>& symbol, const EnvironmentValues& environment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString text_;
  Style style_;
  std::optional<std::string> symbol_;
};

class BlockSymbolChip : public QWidget {
 public:
  static constexpr double row = 28;
  static constexpr double popover = 30;
  static constexpr double nowCard = 32;
  static constexpr double detail = 40;

  BlockSymbolChip(std::string symbol, std::optional<IdentityTone> tone, double size, QWidget* parent = nullptr);

  // Shows another symbol, tone or diameter in place.
  void set(std::string symbol, std::optional<IdentityTone> tone, double size);
  const std::string& symbol() const { return symbol_; }
  std::optional<IdentityTone> tone() const { return tone_; }
  double diameter() const { return size_; }

  // The symbol's point size: 0.45 of the diameter.
  static double symbolPointSize(double size) { return 0.45 * size; }
  static QColor symbolColor(std::optional<IdentityTone> tone, const EnvironmentValues& environment);
  static QColor circleColor(std::optional<IdentityTone> tone, const EnvironmentValues& environment);
  static void paint(QPainter& painter, const QRectF& rect, const std::string& symbol,
                    std::optional<IdentityTone> tone, const EnvironmentValues& environment);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::string symbol_;
  std::optional<IdentityTone> tone_;
  double size_;
};

}  // namespace vossa::design
