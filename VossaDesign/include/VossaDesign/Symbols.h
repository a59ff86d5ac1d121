#pragma once
// The symbol images of the interface. Every symbol name the application uses (the identity
// symbols of Blocks and lists, the sections and controls, the notices and menus) maps to one SVG
// of the bundle's "Symbols" folder, drawn in a single colour at a chosen weight. A name outside
// the table draws nothing.

#include <VossaDesign/LanguageType.h>

#include <QColor>
#include <QImage>
#include <QRectF>

#include <optional>
#include <span>
#include <string>
#include <string_view>

class QFont;
class QPainter;

namespace vossa::design {

namespace Symbols {

// Every symbol name of the interface, in the order of Resources/symbols.sha256.
std::span<const std::string_view> names();
bool isKnown(std::string_view name);
// The symbol's SVG file in the design resource bundle; absent for an unknown name or a bundle
// without the file.
std::optional<std::string> file(std::string_view name);

// The line width, in units of the 24-unit drawing grid, of outlined symbols at a weight.
double strokeWidth(FontWeight weight);

// How large a symbol is drawn beside text of a font.
enum class ImageScale { small, medium, large };
// The side of the square a symbol is drawn in beside text set in `font`, in points.
double side(const QFont& font, ImageScale scale = ImageScale::medium);
// The side of the square for a symbol "in a font of `pointSize` points".
double side(double pointSize);

// Draws the symbol fitted into the square centred in `rect`, in `color` (its alpha included).
// Returns false, drawing nothing, for an unknown name or a missing file.
bool paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color,
           FontWeight weight = FontWeight::regular);
// The symbol as an image of `sidePoints` at a device pixel ratio; a null image when it cannot be drawn.
QImage image(std::string_view name, double sidePoints, double devicePixelRatio, const QColor& color,
             FontWeight weight = FontWeight::regular);

}  // namespace Symbols

}  // namespace vossa::design
