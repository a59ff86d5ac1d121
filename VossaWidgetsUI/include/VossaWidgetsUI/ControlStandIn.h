#pragma once
// A control drawn as the desktop would draw it, since Linux desktops have no controls of their
// own to place: the small tile (a 76-point rounded tile and the name under it, in 100 x 102), the
// medium tile (a 40-point circle beside the name and second line, on a 168 x 76 rounded panel) and
// the bar item (the symbol and, when the content has one, its short text, 22 points high). On
// means the content's toggle is on: the tile or circle takes the toggle-on colour and the symbol
// the accent-on colour.
//
// The look is a value computed from the content and the size (texts broken into the lines they
// have room for, every rectangle placed); the widget only paints it, centred in its rectangle, in
// the colours of its design environment. Texts are the system face at fixed point sizes, never
// scaled with the text-size setting; in the bar the short text's digits are as wide as the face
// draws them (Qt 6.4 cannot ask a face for tabular figures; the default faces have them).
//
// Assistive technologies read one element named by the title, with the state in words (or the
// second line) as its value; the focus control is a toggle that says whether it is on, the breathe
// control a button. The widget takes no clicks of its own: the window that places it acts on them.
//
// Names: ControlStandIn.init(content:size:) is the constructor taking a Value; the raw values of
// Size are rawValue / fromRawValue<ControlStandIn::Size> and its cases in order
// domain::allCases<ControlStandIn::Size>(). Main thread only.

#include <VossaWidgetsUI/ControlContent.h>

#include <DomainModel/RawValue.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Tokens.h>

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPainter;

namespace vossa::widgets {

class ControlStandIn : public QWidget {
 public:
  enum class Size { small, medium, bar };

  struct Value {
    ControlContent content;
    Size size;
    friend bool operator==(const Value&, const Value&) = default;
  };

  // A filled rounded rectangle (a circle when the radius is half its side).
  struct Plate {
    QRectF rect;
    double radius = 0;
    design::VossaColor fill = design::Palette::surface2;
    friend bool operator==(const Plate&, const Plate&) = default;
  };

  // The symbol, fitted into `rect`, drawn at a font size of `pointSize`.
  struct Glyph {
    std::string name;
    double pointSize = 0;
    design::FontWeight weight = design::FontWeight::semibold;
    QRectF rect;
    design::VossaColor color = design::Palette::textPrimary;
    friend bool operator==(const Glyph&, const Glyph&) = default;
  };

  // Text broken into the lines it has room for (the last one cut with "…" when the text needs more),
  // each line `lineHeight` high and aligned in `width` from `origin`, the top left of the first.
  struct TextBlock {
    QStringList lines;
    QFont font;
    design::VossaColor color = design::Palette::textPrimary;
    QPointF origin;
    double width = 0;
    double lineHeight = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    friend bool operator==(const TextBlock&, const TextBlock&) = default;
  };

  struct Look {
    QSizeF size;                  // the whole drawing, from (0, 0)
    std::optional<Plate> panel;   // behind everything (medium only)
    std::optional<Plate> plate;   // the tile (small) or circle (medium) holding the symbol
    Glyph symbol;
    std::vector<TextBlock> texts;  // in drawing order: title, then value or short text
    friend bool operator==(const Look&, const Look&) = default;
  };

  ControlStandIn(Value value, QWidget* parent = nullptr);

  // Shows another content or size in place.
  void set(Value value);
  const Value& value() const { return value_; }
  const Look& look() const { return look_; }

  // The drawing of a content at a size.
  static Look look(const ControlContent& content, Size size);
  // Paints the look with its top left at `origin`, its colours resolved for the environment.
  static void paint(QPainter& painter, const Look& look, QPointF origin, const design::EnvironmentValues& environment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void describe();

  Value value_;
  Look look_;
};

}  // namespace vossa::widgets

template <>
struct vossa::domain::RawValues<vossa::widgets::ControlStandIn::Size> {
  using Size = vossa::widgets::ControlStandIn::Size;
  static constexpr std::string_view typeName = "ControlStandIn.Size";
  static constexpr std::array<std::pair<Size, std::string_view>, 3> table{{
      {Size::small, "small"},
      {Size::medium, "medium"},
      {Size::bar, "bar"},
  }};
};
