#pragma once
// The 25 type roles of the interface, resolved into metrics (the application's bigger-text steps
// and the system's text scale added) and into QFonts; `vossaFont` for widgets; `Wordmark`.
//
// Sizes are points, which are logical pixels here: fonts get QFont::setPixelSize. Qt takes whole
// pixel sizes, so a fractional size (only under a system text scale other than 1) is rounded.
//
// The families: the system's rounded design is Nunito, its serif design Newsreader (both from
// Resources/SystemFonts, see registerSystemFonts). In Japanese, rounded text is set in the bundled
// Rounded M+ 1c faces when they are registered, serif text falls back to the IPAex mincho face,
// nothing is italic and lines are spaced wider.

#include <VossaDesign/BiggerText.h>
#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Tokens.h>

#include <QFont>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

class QPainter;
class QRectF;
class QString;

namespace vossa::design {

enum class MacTypeRole {
  cue, hero, titleSerif, captionSerif, numeral, title1, title2, title3, headline, body, callout, subheadline,
  popoverNumeral, controlXL, veilTitle, veilContext, veilButton, veilCue, veilCaption,
  roomTitle, roomContext, roomTile, roomButton, roomCue, roomCaption,
};

namespace MacTypeRoles {
inline constexpr std::array<MacTypeRole, 25> allCases{
    MacTypeRole::cue,         MacTypeRole::hero,           MacTypeRole::titleSerif,  MacTypeRole::captionSerif,
    MacTypeRole::numeral,     MacTypeRole::title1,         MacTypeRole::title2,      MacTypeRole::title3,
    MacTypeRole::headline,    MacTypeRole::body,           MacTypeRole::callout,     MacTypeRole::subheadline,
    MacTypeRole::popoverNumeral, MacTypeRole::controlXL,   MacTypeRole::veilTitle,   MacTypeRole::veilContext,
    MacTypeRole::veilButton,  MacTypeRole::veilCue,        MacTypeRole::veilCaption, MacTypeRole::roomTitle,
    MacTypeRole::roomContext, MacTypeRole::roomTile,       MacTypeRole::roomButton,  MacTypeRole::roomCue,
    MacTypeRole::roomCaption,
};
}  // namespace MacTypeRoles

// The system text styles whose scale the roles follow.
enum class TextStyle { largeTitle, title1, title2, title3, headline, body, callout, subheadline };

// The size of a text style at the system's standard text size (large title 26, title 1 22, title 2
// 17, title 3 15, headline 13, body 13, callout 12, subheadline 11).
double standardSize(TextStyle style);
// The size the system currently prefers for a text style: the standard size times the desktop's
// text scale (SystemSettings::textScale).
double preferredSize(TextStyle style);

std::string_view name(MacTypeRole role);
TypeSpecValue typeSpec(MacTypeRole role);
TextStyle textStyle(MacTypeRole role);
// True for `numeral` and `popoverNumeral` only.
bool tabularDigits(MacTypeRole role);

// The language facts the font builders depend on. `current()` reads LanguageType.
struct LanguageFaces {
  bool japanese = false;
  bool bundledJapaneseFace = false;  // the Japanese rounded face can be loaded

  static LanguageFaces current();
  friend bool operator==(const LanguageFaces&, const LanguageFaces&) = default;
};

// The weight the font builders use when none is given: up to 349 light, up to 499 regular, up to
// 599 medium, else semibold.
FontWeight defaultWeight(const TypeSpecValue& typeSpec);

struct TypeMetrics {
  TypeSpecValue typeSpec;
  double size = 0;        // points
  double lineHeight = 0;  // points
  bool tabularDigits = false;

  friend bool operator==(const TypeMetrics&, const TypeMetrics&) = default;

  // The font of the declarative views.
  QFont font(std::optional<FontWeight> weight = std::nullopt) const;
  QFont font(std::optional<FontWeight> weight, const LanguageFaces& language) const;
  // The font of the status item and other drawn-by-hand text.
  QFont nsFont(std::optional<FontWeight> weight = std::nullopt) const;
  QFont nsFont(std::optional<FontWeight> weight, const LanguageFaces& language) const;
  // The line height to lay text at: `lineHeight`, plus in Japanese the size times
  // japaneseLineSpacing rounded to whole points (halves away from zero).
  double leading() const;
  double leading(bool japanese) const;
  // True when these metrics use the Japanese rounded face.
  bool usesJapaneseFace(const LanguageFaces& language) const;
};

// The role resolved for the application's text size and the system's text scale (measured from
// the desktop when absent): size = steps × 2 + scale × the role's size, and likewise the line height.
TypeMetrics metrics(MacTypeRole role, BiggerText bigger, std::optional<double> systemScale = std::nullopt);

// The bigger-text steps and system text scale a widget sees in its design environment.
TypeMetrics metrics(MacTypeRole role, const QWidget* widget);

// Gives the widget the role's font for its environment and keeps it current when the environment
// changes. The line height is kept in the widget's "vossaLineHeight" property (a double, points);
// views that lay out text themselves read it with vossaLineHeight().
void vossaFont(QWidget* widget, MacTypeRole role, std::optional<FontWeight> weight = std::nullopt);
// The line height set by vossaFont on the widget; absent when it has none.
std::optional<double> vossaLineHeight(const QWidget* widget);

// The platform's default design (the desktop's own face, not the rounded one) at a size in points
// and a weight: what the views set in "the system font" rather than in a type role.
QFont defaultDesignFont(double size, FontWeight weight);

// Draws text wrapped to the rectangle's width at exactly `lineHeight` per line, each line's glyphs
// centred vertically within its line. Returns the height used.
double drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, double lineHeight,
                Qt::Alignment horizontal = Qt::AlignLeft);

// drawText with the text's layout kept while the text, the font, the width, the line height, the
// alignment and the device's resolution stay the same: laying a text out (shaping its glyphs)
// costs far more than drawing it, and a view paints its texts again at every change around them.
// The glyphs drawn are the same. Main thread only.
class KeptTextLayout {
 public:
  KeptTextLayout();
  ~KeptTextLayout();
  KeptTextLayout(const KeptTextLayout&) = delete;
  KeptTextLayout& operator=(const KeptTextLayout&) = delete;

  // As drawText(painter, rect, text, font, lineHeight, horizontal).
  double draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, double lineHeight,
              Qt::Alignment horizontal = Qt::AlignLeft);

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

// The product's lower-case wordmark "vossa": the rounded system design, light, at the size of the
// `numeral` role for the environment, tracked by 0.06 of that size, in the primary text colour.
// Hidden from accessibility.
class Wordmark : public QWidget {
 public:
  explicit Wordmark(QWidget* parent = nullptr);

  static constexpr std::string_view text = "vossa";
  static constexpr double trackingRatio = 0.06;

  // The wordmark's font for a text size and scale (letter spacing included).
  static QFont wordmarkFont(BiggerText bigger, std::optional<double> systemScale);
  // The tracking in points for a text size and scale.
  static double tracking(BiggerText bigger, std::optional<double> systemScale);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace vossa::design
