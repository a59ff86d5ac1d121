/*
 * Turns a type role and the design environment into fonts, line heights and drawn text. A role is
 * looked up in one table, its sizes are scaled into a TypeMetrics, and that picks the font by
 * family, weight and language. A widget is tied to a role by a child object that sets the font and
 * line height again when the environment or the parent changes. Text is drawn with lines at a
 * fixed distance, either laid out anew each time or from a layout kept between paints. The
 * wordmark widget at the end takes its size from the numeral role.
 */
#include <VossaDesign/Typography.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/SystemSettings.h>

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

// One role: its name, its unscaled type values and the text style that supplies its system scale.
struct RoleEntry {
  std::string_view name;
  TypeSpecValue typeSpec;
  TextStyle style;
};

constexpr TypeSpecValue typeSpec(TypeFamily family, double size, double lineHeight, int weight, bool italic = false) {
  return TypeSpecValue{family, size, lineHeight, weight, italic, 0};
}

constexpr auto serif = TypeFamily::serif;
constexpr auto rounded = TypeFamily::rounded;

// In the order of MacTypeRole.
constexpr std::array<RoleEntry, 25> roles{{
    {"cue", Tokens::TypeSpec::macCue, TextStyle::largeTitle},
    {"hero", Tokens::TypeSpec::macHero, TextStyle::largeTitle},
    {"titleSerif", Tokens::TypeSpec::macTitleSerif, TextStyle::title1},
    {"captionSerif", Tokens::TypeSpec::macCaptionSerif, TextStyle::title3},
    {"numeral", Tokens::TypeSpec::macNumeral, TextStyle::largeTitle},
    {"title1", Tokens::TypeSpec::macTitle1, TextStyle::title1},
    {"title2", Tokens::TypeSpec::macTitle2, TextStyle::title2},
    {"title3", Tokens::TypeSpec::macTitle3, TextStyle::title3},
    {"headline", Tokens::TypeSpec::macHeadline, TextStyle::headline},
    {"body", Tokens::TypeSpec::macBody, TextStyle::body},
    {"callout", Tokens::TypeSpec::macCallout, TextStyle::callout},
    {"subheadline", Tokens::TypeSpec::macSubheadline, TextStyle::subheadline},
    {"popoverNumeral", typeSpec(rounded, 22, 26, 300), TextStyle::largeTitle},
    {"controlXL", typeSpec(rounded, 14, 18, 600), TextStyle::headline},
    {"veilTitle", typeSpec(serif, 30, 36, 400), TextStyle::largeTitle},
    {"veilContext", typeSpec(rounded, 15, 20, 400), TextStyle::title3},
    {"veilButton", typeSpec(rounded, 15, 20, 600), TextStyle::title3},
    {"veilCue", typeSpec(serif, 44, 52, 400), TextStyle::largeTitle},
    {"veilCaption", typeSpec(serif, 18, 24, 400, true), TextStyle::title3},
    {"roomTitle", typeSpec(serif, 40, 48, 400), TextStyle::largeTitle},
    {"roomContext", typeSpec(rounded, 16, 22, 400), TextStyle::title3},
    {"roomTile", typeSpec(rounded, 18, 24, 600), TextStyle::title2},
    {"roomButton", typeSpec(rounded, 16, 20, 600), TextStyle::title3},
    {"roomCue", typeSpec(serif, 56, 64, 400), TextStyle::largeTitle},
    {"roomCaption", typeSpec(serif, 20, 27, 400, true), TextStyle::title3},
}};

// The enum value is the index, so the table has to keep the enum's order. A value past the end
// falls back to index 9, the body role.
const RoleEntry& entry(MacTypeRole role) {
  const auto index = static_cast<std::size_t>(role);
  return index < roles.size() ? roles[index] : roles[9];
}

// Qt takes whole pixel sizes; a size that is not a finite positive number becomes 1.
int pixelSize(double size) {
  // Sizes round to the nearest pixel, so 13.5 becomes 14. Infinity gives 1 rather than the cap,
  // and the cap of 4096 keeps the rounded number well inside an int.
  if (!std::isfinite(size) || size < 1) return 1;
  return static_cast<int>(std::lround(std::min(size, 4096.0)));
}

QString familyName(std::string_view family) {
  return QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
}

// The system font of a design: Nunito (rounded) or Newsreader (serif). Both have tabular digits
// by default, so the numerals of every role already line up.
QFont systemFont(TypeFamily design, double size, FontWeight weight) {
  QFont font;
  font.setFamilies({familyName(design == TypeFamily::serif ? serifSystemFamily : roundedSystemFamily)});
  font.setPixelSize(pixelSize(size));
  font.setWeight(static_cast<QFont::Weight>(qtWeight(weight)));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The weight comes from the face and not from the caller, so that Qt matches this very face within
// its family.
QFont faceFont(const FontFace& face, double size) {
  QFont font;
  font.setFamilies({familyName(face.family)});
  font.setPixelSize(pixelSize(size));
  font.setWeight(static_cast<QFont::Weight>(face.weight));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The framework's weight mapped onto the four weights of the drawn-by-hand fonts.
FontWeight toDrawnWeight(FontWeight w) {
  switch (w) {
    case FontWeight::ultraLight:
    case FontWeight::thin:
    case FontWeight::light: return FontWeight::light;
    case FontWeight::medium: return FontWeight::medium;
    case FontWeight::semibold:
    case FontWeight::bold:
    case FontWeight::heavy:
    case FontWeight::black: return FontWeight::semibold;
    case FontWeight::regular: break;
  }
  return FontWeight::regular;
}

// A drawn-by-hand weight mapped onto the framework's scale before naming the Japanese face.
FontWeight toFrameworkWeight(FontWeight w) {
  // The comparisons need the enumerators to rise with the weight. A weight between the four steps
  // or beyond them lands on one of the four: thin gives light and bold gives semibold.
  if (w < FontWeight::regular) return FontWeight::light;
  if (w < FontWeight::medium) return FontWeight::regular;
  if (w < FontWeight::semibold) return FontWeight::medium;
  return FontWeight::semibold;
}

// The dynamic property through which FontApplier hands the line height to vossaLineHeight().
constexpr const char* lineHeightProperty = "vossaLineHeight";

// Keeps a widget's font and line height in step with its design environment.
class FontApplier : public QObject {
 public:
  // The widget is the parent, so Qt deletes the applier along with it, and vossaFont() can find it
  // among the widget's children.
  FontApplier(QWidget* widget, MacTypeRole role, std::optional<FontWeight> weight)
      : QObject(widget), widget_(widget), role_(role), weight_(weight) {
    setObjectName(QStringLiteral("vossaFont"));
    widget->installEventFilter(this);
  }

  void set(MacTypeRole role, std::optional<FontWeight> weight) {
    role_ = role;
    weight_ = weight;
    apply();
  }

  void apply() {
    const TypeMetrics m = metrics(role_, widget_);
    // Setting the font sends the widget a font change event, which the filter below does not react
    // to, so this does not loop.
    widget_->setFont(m.font(weight_));
    widget_->setProperty(lineHeightProperty, m.leading());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A new parent can bring another environment, so it counts the same as an environment change.
    if (watched == widget_ &&
        (event->type() == EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange))
      apply();
    // The widget still gets the event.
    return false;
  }

 private:
  QWidget* widget_;
  MacTypeRole role_;
  // Empty means the default weight of the role.
  std::optional<FontWeight> weight_;
};

}  // namespace VOSSA_FILE
}  // namespace

// Uses the desktop's general font, unlike systemFont() above, which names the design's own
// families.
QFont defaultDesignFont(double size, FontWeight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(VOSSA_FILE::pixelSize(size));
  font.setWeight(static_cast<QFont::Weight>(qtWeight(weight)));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

double standardSize(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title1: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::subheadline: return 11;
  }
  // Styles without a case above share this size.
  return 10;
}

// With a text scale of 1.25, body gives 13 * 1.25 = 16.25. The first use may read the desktop's
// settings, through SystemSettings::current().
double preferredSize(TextStyle style) { return standardSize(style) * SystemSettings::current().textScale; }

std::string_view name(MacTypeRole role) { return VOSSA_FILE::entry(role).name; }
TypeSpecValue typeSpec(MacTypeRole role) { return VOSSA_FILE::entry(role).typeSpec; }
TextStyle textStyle(MacTypeRole role) { return VOSSA_FILE::entry(role).style; }
bool tabularDigits(MacTypeRole role) { return role == MacTypeRole::numeral || role == MacTypeRole::popoverNumeral; }

LanguageFaces LanguageFaces::current() {
  return {LanguageType::isJapanese(), LanguageType::usesBundledJapaneseFace()};
}

// Turns the numeric weight of a type spec into a step of the enum: 300 gives light, 400 regular
// and 600 semibold.
FontWeight defaultWeight(const TypeSpecValue& typeSpec) {
  if (typeSpec.weight <= 349) return FontWeight::light;
  if (typeSpec.weight <= 499) return FontWeight::regular;
  if (typeSpec.weight <= 599) return FontWeight::medium;
  return FontWeight::semibold;
}

TypeMetrics metrics(MacTypeRole role, BiggerText bigger, std::optional<double> systemScale) {
  const TypeSpecValue s = typeSpec(role);
  const TextStyle style = textStyle(role);
  // Without a given scale the standard size cancels out, which leaves the system's text scale.
  const double scale = systemScale ? *systemScale : preferredSize(style) / standardSize(style);
  const double added = bigger.points();
  // The added points come after scaling and go to size and line height alike, so the space between
  // lines grows only with the scale. For roomTile (18 and 24) at scale 1.5 with 2 points added,
  // the size is 29 and the line height 38.
  return TypeMetrics{s, added + scale * s.size, added + scale * s.lineHeight, tabularDigits(role)};
}

TypeMetrics metrics(MacTypeRole role, const QWidget* widget) {
  const EnvironmentValues env = environment(widget);
  return metrics(role, env.vossaBiggerText, env.vossaSystemTextScale);
}

// Roles with tabular digits keep the rounded system font in Japanese too, and serif roles take the
// mincho path in nsFont() instead.
bool TypeMetrics::usesJapaneseFace(const LanguageFaces& language) const {
  return typeSpec.family == TypeFamily::rounded && !tabularDigits && language.japanese && language.bundledJapaneseFace;
}

QFont TypeMetrics::font(std::optional<FontWeight> weight) const { return font(weight, LanguageFaces::current()); }

QFont TypeMetrics::font(std::optional<FontWeight> weight, const LanguageFaces& language) const {
  using namespace VOSSA_FILE;
  const FontWeight w = weight.value_or(defaultWeight(typeSpec));
  if (usesJapaneseFace(language)) {
    // If no face is found under this name, the code goes on to the rounded system font below.
    if (auto face = LanguageType::face(LanguageType::postScriptName(w))) return faceFont(*face, size);
  }
  // nsFont() builds the pair of serif and mincho families, so Japanese serif text is made there,
  // with the weight first reduced to the four steps.
  if (typeSpec.family == TypeFamily::serif && language.japanese) return nsFont(toDrawnWeight(w), language);
  QFont f = systemFont(typeSpec.family, size, w);
  // Italic is dropped in Japanese, here and in nsFont().
  f.setItalic(typeSpec.italic && !language.japanese);
  return f;
}

QFont TypeMetrics::nsFont(std::optional<FontWeight> weight) const { return nsFont(weight, LanguageFaces::current()); }

// Differs from font() on the Japanese face: the weight is reduced to four steps before the face is
// named, and the face has to be loadable. Otherwise the system font is used.
QFont TypeMetrics::nsFont(std::optional<FontWeight> weight, const LanguageFaces& language) const {
  using namespace VOSSA_FILE;
  const FontWeight w = weight.value_or(defaultWeight(typeSpec));
  if (usesJapaneseFace(language)) {
    const std::string_view name = LanguageType::postScriptName(toFrameworkWeight(w));
    if (LanguageType::canLoadFace(name)) {
      if (auto face = LanguageType::face(name)) return faceFont(*face, size);
    }
  }
  QFont f = systemFont(typeSpec.family, size, w);
  f.setItalic(typeSpec.italic && !language.japanese);
  if (typeSpec.family == TypeFamily::serif && language.japanese) {
    // Japanese glyphs come from the mincho face; Latin text keeps the serif design.
    const auto mincho = LanguageType::face(LanguageType::minchoName(w));
    // The order matters: Qt takes a glyph from the first family that has it, so Latin letters come
    // from the serif font and only what that lacks comes from the mincho one. Without a mincho
    // face the plain family name is used.
    f.setFamilies({familyName(serifSystemFamily), familyName(mincho ? mincho->family : minchoFamily)});
  }
  return f;
}

double TypeMetrics::leading() const { return leading(LanguageType::isJapanese()); }

double TypeMetrics::leading(bool japanese) const {
  if (!japanese) return lineHeight;
  // The extra space follows the scaled size and is rounded to a whole number before it is added,
  // so any fraction in the line height itself stays.
  return lineHeight + std::round(size * LanguageType::japaneseLineSpacing);
}

void vossaFont(QWidget* widget, MacTypeRole role, std::optional<FontWeight> weight) {
  if (!widget) return;
  // A widget has one applier at most: a second call gives the existing one the new role instead of
  // adding another that would compete with it.
  for (QObject* child : widget->children()) {
    // The class has no Q_OBJECT macro, so qobject_cast cannot be used here.
    if (auto* applier = dynamic_cast<VOSSA_FILE::FontApplier*>(child)) {
      applier->set(role, weight);
      return;
    }
  }
  (new VOSSA_FILE::FontApplier(widget, role, weight))->apply();
}

std::optional<double> vossaLineHeight(const QWidget* widget) {
  if (!widget) return std::nullopt;
  const QVariant v = widget->property(VOSSA_FILE::lineHeightProperty);
  // The property is missing until vossaFont() has been called for the widget.
  if (!v.isValid()) return std::nullopt;
  return v.toDouble();
}

namespace {
namespace VOSSA_FILE {

// Lays `layout` out at `width` as drawText draws it; returns the height its lines take.
double layLinesAt(QTextLayout& layout, double width, double lineHeight, Qt::Alignment horizontal) {
  // The mask drops vertical flags; the vertical place of each line is worked out below.
  QTextOption option(horizontal & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // Setting the width is what fills the line with text, so ascent and descent can be read only
    // after it.
    line.setLineWidth(width);
    const double glyphs = line.ascent() + line.descent();
    // Centres the glyphs in their line: with a line height of 20 and glyphs 16 tall, 2 are left
    // above and below. Taller glyphs give a negative offset and overhang both sides equally.
    line.setPosition(QPointF(0, y + (lineHeight - glyphs) / 2));
    y += lineHeight;
  }
  layout.endLayout();
  return y;
}

}  // namespace VOSSA_FILE
}  // namespace

// Only the width and the top left corner of `rect` matter: text taller than the rectangle is
// neither cut nor shortened. The returned height tells the caller how much room the lines took.
double drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, double lineHeight,
                Qt::Alignment horizontal) {
  QTextLayout layout(text, font, painter.device());
  const double y = VOSSA_FILE::layLinesAt(layout, rect.width(), lineHeight, horizontal);
  layout.draw(&painter, rect.topLeft());
  return y;
}

// The inputs of the last layout, followed by the layout and its height.
struct KeptTextLayout::Kept {
  QString text;
  QFont font;
  double width = 0;
  double lineHeight = 0;
  Qt::Alignment horizontal;
  // The resolution is part of the comparison because the same font measures differently on a
  // device with another one.
  int dpiX = 0;
  int dpiY = 0;
  std::unique_ptr<QTextLayout> layout;
  double height = 0;
};

KeptTextLayout::KeptTextLayout() : kept_(std::make_unique<Kept>()) {}
// Defined here, where Kept is complete, because the unique_ptr has to be able to delete it.
KeptTextLayout::~KeptTextLayout() = default;

double KeptTextLayout::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                            double lineHeight, Qt::Alignment horizontal) {
  QPaintDevice* device = painter.device();
  const int dpiX = device ? device->logicalDpiX() : 0;
  const int dpiY = device ? device->logicalDpiY() : 0;
  Kept& k = *kept_;
  // A change in any of these inputs builds the layout again. The position of the rectangle and its
  // height are not among them, so moved text reuses the layout. Just one layout is kept, so
  // drawing two texts in turn through the same object rebuilds it each time.
  if (!k.layout || k.text != text || !(k.font == font) || k.width != rect.width() ||
      k.lineHeight != lineHeight || k.horizontal != horizontal || k.dpiX != dpiX || k.dpiY != dpiY) {
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    k.height = VOSSA_FILE::layLinesAt(*layout, rect.width(), lineHeight, horizontal);
    k.layout = std::move(layout);
    k.text = text;
    k.font = font;
    k.width = rect.width();
    k.lineHeight = lineHeight;
    k.horizontal = horizontal;
    k.dpiX = dpiX;
    k.dpiY = dpiY;
  }
  k.layout->draw(&painter, rect.topLeft());
  return k.height;
}

Wordmark::Wordmark(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wordmark"));
  setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double Wordmark::tracking(BiggerText bigger, std::optional<double> systemScale) {
  // A share of the scaled size, so the spacing grows along with the letters.
  return trackingRatio * metrics(MacTypeRole::numeral, bigger, systemScale).size;
}

QFont Wordmark::wordmarkFont(BiggerText bigger, std::optional<double> systemScale) {
  const double size = metrics(MacTypeRole::numeral, bigger, systemScale).size;
  QFont f = VOSSA_FILE::systemFont(TypeFamily::rounded, size, FontWeight::light);
  // The spacing uses the exact size while the font itself is rounded to whole pixels: at 30.4 the
  // font is 30 pixels and the spacing is the ratio times 30.4.
  f.setLetterSpacing(QFont::AbsoluteSpacing, trackingRatio * size);
  return f;
}

QSize Wordmark::sizeHint() const {
  const EnvironmentValues env = environment(this);
  // Measures with the same font that paintEvent() draws with; the two have to stay alike or the
  // text would not fit its widget.
  const QFontMetricsF fm(wordmarkFont(env.vossaBiggerText, env.vossaSystemTextScale));
  const QString label = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(label))), static_cast<int>(std::ceil(fm.height())));
}

void Wordmark::paintEvent(QPaintEvent*) {
  const EnvironmentValues env = environment(this);
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(wordmarkFont(env.vossaBiggerText, env.vossaSystemTextScale));
  p.setPen(Palette::textPrimary.resolve(env));
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool Wordmark::event(QEvent* e) {
  if (e->type() == EnvironmentChangeEvent::eventType()) {
    // The environment carries the text scale as well as the colours, so the layout has to ask for
    // the size again before the repaint.
    updateGeometry();
    update();
  }
  return QWidget::event(e);
}

}  // namespace vossa::design
