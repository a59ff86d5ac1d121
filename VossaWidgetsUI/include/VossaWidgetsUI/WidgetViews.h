#pragma once
// The views that draw a widget content: the status widget in its three sizes, the breathe widget
// and their pieces (header, progress bar, ring, week chart, number cells and the breathe label, the
// face of the breathe control).
//
// Each view's look is a value computed from the content, the widget look and the room it has
// (texts broken into the lines they may take, every rectangle placed); the widget only paints it,
// in the colours of its look and the host's primary colour (`widgetPrimary`). The composites place
// their pieces as child widgets at the rectangles of their look, so assistive technologies see the
// pieces: the small widget is one element read as the content's sentence, the header of the medium
// and large widgets another, the breathe label a button named by its text; numbers, the week
// chart, bars, rings and hairlines are hidden.
//
// The medium and large widgets hand their breathe label to `breatheButton` once and show what it
// returns in its place (the host wraps it in the control that starts a breath); an empty function
// shows the label itself. The views open nothing themselves: the window that shows them acts on
// clicks.
//
// Bad input stays inside the widget: a symbol name outside the symbol table leaves the header's
// circle empty, progress outside 0...1 (or not a number) is clamped in the bar and the ring, texts
// are cut to the lines they may take (the kicker, which may take any number, is clipped by the
// widget's edges).
//
// Names: Text.widgetStyle(_:) is widgetStyle (WidgetType.h); the views' init(...) are their
// constructors. Main thread only.

#include <VossaWidgetsUI/WidgetContent.h>
#include <VossaWidgetsUI/WidgetLook.h>
#include <VossaWidgetsUI/WidgetSize.h>
#include <VossaWidgetsUI/WidgetType.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace vossa::widgets {

// Turns the breathe label into the control shown in its place; it takes the label over.
using BreatheButton = std::function<QWidget*(QWidget* label)>;

// A text set in a role: the lines it has room for, each `style.lineHeight` high, from `origin` (the
// top left of the first line) across `width`.
struct WidgetText {
  QStringList lines;
  WidgetTextStyle style;
  WidgetShapeStyle color;
  QPointF origin;
  double width = 0;
  Qt::Alignment alignment = Qt::AlignLeft;

  double height() const { return static_cast<double>(lines.size()) * style.lineHeight; }
  QRectF rect() const { return {origin, QSizeF(width, height())}; }

  // `text` in `role` broken into lines of `width`, at most `maxLines` (0: as many as it needs).
  static WidgetText make(const std::string& text, WidgetType role, WidgetShapeStyle color, double width,
                         int maxLines);
  void paint(QPainter& painter, WidgetLook look, const QColor& primary) const;

  friend bool operator==(const WidgetText&, const WidgetText&) = default;
};

class WidgetProgressBar : public QWidget {
 public:
  static constexpr double height = 4;
  // The track across the width, and over it the fill, as wide as the share left.
  struct Look {
    QRectF track;
    QRectF fill;
    friend bool operator==(const Look&, const Look&) = default;
  };

  WidgetProgressBar(double remaining, WidgetLook look, QWidget* parent = nullptr);
  static Look look(double remaining, double width);
  static void paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double remaining_;
  WidgetLook look_;
};

class WidgetRing : public QWidget {
 public:
  static constexpr double lineWidth = 4;
  // The circle the track and arc are stroked on (inset by half the line), and the arc's sweep in
  // degrees clockwise from twelve o'clock (0...360).
  struct Look {
    QRectF circle;
    double sweep = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };

  WidgetRing(double remaining, WidgetLook look, QWidget* parent = nullptr);
  static Look look(double remaining, QSizeF frame);
  static void paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double remaining_;
  WidgetLook look_;
};

class WidgetWeek : public QWidget {
 public:
  static constexpr double chartHeight = 60;
  struct Column {
    QRectF bar;
    WidgetShapeStyle fill;
    WidgetText label;
    friend bool operator==(const Column&, const Column&) = default;
  };
  struct Look {
    std::vector<Column> columns;
    friend bool operator==(const Look&, const Look&) = default;
  };

  WidgetWeek(std::vector<WidgetContent::Bar> bars, WidgetLook look, QWidget* parent = nullptr);
  // The columns in a chart `width` wide and 60 high: each bar `height` x 44 high (at least 4) over
  // its label, today's bar and bold label standing out.
  static Look look(const std::vector<WidgetContent::Bar>& bars, WidgetLook widgetLook, double width);
  static void paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<WidgetContent::Bar> bars_;
  WidgetLook look_;
  Look drawn_;
};

// One of today's numbers: the figure in a number role over its label.
class WidgetNumberCell : public QWidget {
 public:
  struct Look {
    WidgetText value;
    WidgetText label;
    double height() const { return value.height() + label.height(); }
    friend bool operator==(const Look&, const Look&) = default;
  };

  WidgetNumberCell(WidgetContent::Number number, WidgetType role, WidgetLook look, double width,
                   QWidget* parent = nullptr);
  static Look look(const WidgetContent::Number& number, WidgetType role, WidgetLook widgetLook, double width);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetLook widgetLook_;
  Look look_;
};

class WidgetHeader : public QWidget {
 public:
  struct Look {
    QRectF circle;                   // 24 x 24, behind the symbol
    WidgetShapeStyle circleFill;
    QRectF glyph;                    // the symbol's square
    std::string symbol;
    WidgetShapeStyle symbolColor;
    std::optional<WidgetText> kicker;
    WidgetText title;
    WidgetText detail;
    double height = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };

  WidgetHeader(const WidgetContent& content, WidgetLook look, WidgetType titleType, double width,
               QWidget* parent = nullptr);
  static Look look(const WidgetContent& content, WidgetLook widgetLook, WidgetType titleType, double width);
  static void paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetLook widgetLook_;
  Look look_;
};

class WidgetBreatheLabel : public QWidget {
 public:
  struct Look {
    QSizeF size;
    QRectF orb;
    WidgetText text;
    WidgetShapeStyle fill;  // the capsule behind, the whole size
    friend bool operator==(const Look&, const Look&) = default;
  };

  WidgetBreatheLabel(std::string text, bool large, WidgetLook look, QWidget* parent = nullptr);
  // Its ideal size, the text cut to one line when the label would be wider than `maxWidth`.
  static Look look(const std::string& text, bool large, WidgetLook widgetLook, double maxWidth = 1e6);
  static void paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary);

  // Narrows the label to at most `maxWidth`, cutting its text.
  void fitWidth(double maxWidth);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  bool large_;
  WidgetLook widgetLook_;
  Look look_;
};

class SmallWidget : public QWidget {
 public:
  static constexpr double padding = 16;
  struct Look {
    bool ring = false;       // a ring in `figure`, else the orb with its pool
    QRectF figure;           // the ring's frame or the orb's
    double pool = 0;         // the pool's side
    std::vector<WidgetText> texts;  // kicker (if any), title, detail
    friend bool operator==(const Look&, const Look&) = default;
  };

  SmallWidget(const WidgetContent& content, WidgetLook look, QWidget* parent = nullptr);
  static Look look(const WidgetContent& content, WidgetLook widgetLook, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetLook widgetLook_;
  Look look_;
};

class MediumWidget : public QWidget {
 public:
  struct Look {
    QRectF header;
    bool breathe = false;      // the breathe label at the foot of the left column, else the bar
    QRectF foot;               // the label's ideal frame or the bar's
    QRectF hairline;
    std::vector<QRectF> numbers;
    friend bool operator==(const Look&, const Look&) = default;
  };

  MediumWidget(const WidgetContent& content, WidgetLook look, const BreatheButton& breatheButton,
               QWidget* parent = nullptr);
  static Look look(const WidgetContent& content, WidgetLook widgetLook, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetLook widgetLook_;
  Look look_;
};

class LargeWidget : public QWidget {
 public:
  struct Look {
    QRectF header;
    std::optional<QRectF> bar;
    QRectF hairline;             // over the numbers row
    std::vector<QRectF> numbers;
    WidgetText weekTitle;
    QRectF week;
    QRectF breathe;              // the large label's ideal frame
    friend bool operator==(const Look&, const Look&) = default;
  };

  LargeWidget(const WidgetContent& content, WidgetLook look, const BreatheButton& breatheButton,
              QWidget* parent = nullptr);
  static Look look(const WidgetContent& content, WidgetLook widgetLook, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetLook widgetLook_;
  Look look_;
};

// The status widget: the layout of its size, filling it.
class VossaWidgetView : public QWidget {
 public:
  VossaWidgetView(const WidgetContent& content, WidgetSize size, WidgetLook look, BreatheButton breatheButton = {},
                  QWidget* parent = nullptr);
  WidgetSize widgetSize() const { return size_; }
  QSize sizeHint() const override;

 private:
  WidgetSize size_;
};

// The breathe widget: the small layout of the breathe content, with the large orb.
class VossaBreatheWidgetView : public QWidget {
 public:
  VossaBreatheWidgetView(const WidgetContent& content, WidgetLook look, QWidget* parent = nullptr);
  QSize sizeHint() const override;
};

// The widget drawn offscreen over its container background (nothing in mono and clear): an image
// of its size at the device pixel ratio, clamped to 1...4 (not a number: 1), in the tint `primary`.
// A breathe content in the small size draws the breathe widget.
QImage renderWidget(const WidgetContent& content, WidgetSize size, WidgetLook look, const QColor& primary,
                    double devicePixelRatio);
// The same cut to `pixels` from its top left, at most the widget's own pixels: an empty size gives
// a null image.
QImage renderWidget(const WidgetContent& content, WidgetSize size, WidgetLook look, const QColor& primary,
                    double devicePixelRatio, QSize pixels);

}  // namespace vossa::widgets
