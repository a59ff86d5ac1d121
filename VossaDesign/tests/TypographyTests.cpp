/*
 * Checks text on its way from role to pixels. A role gives a type spec, metrics() scales it and
 * adds the reader's text steps, and the result yields the font and line height used by vossaFont,
 * drawText, KeptTextLayout and RoleText. Fonts are resolved through QFontInfo against real faces,
 * so the expected families have to be available to the test program. The Japanese faces are
 * registered on demand and shared by the tests that run afterwards. Layouts kept between draws are
 * compared, image for image, with ones made afresh.
 */
#include <Foundation/Bundle.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include "ComponentTesting.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// The first flag says the language is Japanese, the second that the bundled Japanese face can be
// used. Passing them in makes the font checks independent of the language the program runs in.
constexpr LanguageFaces english{false, false};
constexpr LanguageFaces japanese{true, true};

// Registers the bundle's Japanese faces once for the test program.
void registerJapaneseFaces() {
  // A function-local static is initialised once, so further calls register nothing again.
  static const bool done = [] {
    LanguageType::registerFonts(vossa::resourceFolderCandidates().at(0) + "/Fonts");
    return true;
  }();
  (void)done;
}

// Tells faces and digit shapes apart by how wide they set the same text, in fractions of a pixel.
double advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }


TEST(TypeRoleTest, EveryRoleHasItsTypeValuesAndTextStyle) {
  struct Row {
    MacTypeRole role;
    TypeFamily family;
    double size, lineHeight;
    int weight;
    bool italic;
    TextStyle style;
  };
  constexpr auto S = TypeFamily::serif;
  constexpr auto R = TypeFamily::rounded;
  using T = TextStyle;
  // The rows stand in the order of allCases, because the loop compares them by index; a new role
  // needs its row at the same place.
  const std::vector<Row> rows = {
      {MacTypeRole::cue, S, 40, 48, 400, false, T::largeTitle},
      {MacTypeRole::hero, S, 28, 34, 400, false, T::largeTitle},
      {MacTypeRole::titleSerif, S, 22, 28, 400, false, T::title1},
      {MacTypeRole::captionSerif, S, 16, 22, 400, true, T::title3},
      {MacTypeRole::numeral, R, 26, 32, 300, false, T::largeTitle},
      {MacTypeRole::title1, R, 22, 28, 600, false, T::title1},
      {MacTypeRole::title2, R, 17, 22, 600, false, T::title2},
      {MacTypeRole::title3, R, 15, 20, 600, false, T::title3},
      {MacTypeRole::headline, R, 13, 16, 600, false, T::headline},
      {MacTypeRole::body, R, 13, 18, 400, false, T::body},
      {MacTypeRole::callout, R, 12, 16, 400, false, T::callout},
      {MacTypeRole::subheadline, R, 11, 14, 400, false, T::subheadline},
      {MacTypeRole::popoverNumeral, R, 22, 26, 300, false, T::largeTitle},
      {MacTypeRole::controlXL, R, 14, 18, 600, false, T::headline},
      {MacTypeRole::veilTitle, S, 30, 36, 400, false, T::largeTitle},
      {MacTypeRole::veilContext, R, 15, 20, 400, false, T::title3},
      {MacTypeRole::veilButton, R, 15, 20, 600, false, T::title3},
      {MacTypeRole::veilCue, S, 44, 52, 400, false, T::largeTitle},
      {MacTypeRole::veilCaption, S, 18, 24, 400, true, T::title3},
      {MacTypeRole::roomTitle, S, 40, 48, 400, false, T::largeTitle},
      {MacTypeRole::roomContext, R, 16, 22, 400, false, T::title3},
      {MacTypeRole::roomTile, R, 18, 24, 600, false, T::title2},
      {MacTypeRole::roomButton, R, 16, 20, 600, false, T::title3},
      {MacTypeRole::roomCue, S, 56, 64, 400, false, T::largeTitle},
      {MacTypeRole::roomCaption, S, 20, 27, 400, true, T::title3},
  };
  // The loop indexes allCases by row number, so a difference in length has to stop the test before
  // it.
  ASSERT_EQ(rows.size(), MacTypeRoles::allCases.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(MacTypeRoles::allCases[i], r.role) << i;
    EXPECT_EQ(typeSpec(r.role), (TypeSpecValue{r.family, r.size, r.lineHeight, r.weight, r.italic, 0})) << name(r.role);
    EXPECT_EQ(textStyle(r.role), r.style) << name(r.role);
    // Comparing two booleans checks both directions: the two numeral roles have tabular digits and
    // the other roles do not.
    EXPECT_EQ(tabularDigits(r.role), r.role == MacTypeRole::numeral || r.role == MacTypeRole::popoverNumeral)
        << name(r.role);
  }
  EXPECT_EQ(typeSpec(MacTypeRole::captionSerif), Tokens::TypeSpec::macCaptionSerif);
  EXPECT_EQ(typeSpec(MacTypeRole::subheadline), Tokens::TypeSpec::macSubheadline);
}

// Values outside the range are clamped instead of refused: 7 becomes 4 and -1 becomes 0. At either
// end bigger() or smaller() returns the same step.
TEST(BiggerTextTest, StepsStayWithinZeroToFour) {
  EXPECT_EQ(BiggerText(7).steps, 4);
  EXPECT_EQ(BiggerText(-1).steps, 0);
  EXPECT_EQ(BiggerText::largest.bigger(), BiggerText::largest);
  EXPECT_EQ(BiggerText::actualSize.smaller(), BiggerText::actualSize);
  EXPECT_EQ(BiggerText(2).bigger().steps, 3);
  EXPECT_EQ(BiggerText(2).smaller().steps, 1);
  // A step is worth two points, so three steps give 6.
  EXPECT_EQ(BiggerText(3).points(), 6);
  EXPECT_FALSE(BiggerText::largest.canGrow());
  EXPECT_TRUE(BiggerText::largest.canShrink());
  EXPECT_TRUE(BiggerText::actualSize.canGrow());
  EXPECT_FALSE(BiggerText::actualSize.canShrink());
  EXPECT_LT(BiggerText(1), BiggerText(2));
}

TEST(TypeMetricsTest, BiggerTextStepsAreAddedAfterTheSystemScale) {
  // Two steps add 4 points to both the size and the line height: 13 becomes 17 and 18 becomes 22.
  const TypeMetrics body = metrics(MacTypeRole::body, BiggerText(2), 1.0);
  EXPECT_DOUBLE_EQ(body.size, 17);
  EXPECT_DOUBLE_EQ(body.lineHeight, 22);
  EXPECT_FALSE(body.tabularDigits);
  EXPECT_EQ(body.typeSpec, typeSpec(MacTypeRole::body));

  // The scale applies to the role's own values first: 26 * 1.2 = 31.2, plus 2 for the step, is
  // 33.2. Scaling the step as well would give 28 * 1.2 = 33.6.
  const TypeMetrics numeral = metrics(MacTypeRole::numeral, BiggerText(1), 1.2);
  EXPECT_DOUBLE_EQ(numeral.size, 2 + 31.2);
  EXPECT_DOUBLE_EQ(numeral.lineHeight, 2 + 38.4);
  EXPECT_TRUE(numeral.tabularDigits);

  // Four steps add 8 points: 20 becomes 28 and 27 becomes 35.
  const TypeMetrics largest = metrics(MacTypeRole::roomCaption, BiggerText::largest, 1.0);
  EXPECT_DOUBLE_EQ(largest.size, 28);
  EXPECT_DOUBLE_EQ(largest.lineHeight, 35);
}

TEST(TypeMetricsTest, WithoutAFixedScaleTheDesktopTextScaleIsMeasured) {
  // The settings are shared by the whole program, so they are saved here and put back straight
  // after the measurement, before any check.
  const SystemSettings saved = SystemSettings::current();
  SystemSettings larger = saved;
  larger.textScale = 1.5;
  SystemSettings::setCurrent(larger);
  // With no scale argument the desktop's is read during this call: 13 * 1.5 + 2 = 21.5 for the
  // size and 18 * 1.5 + 2 = 29 for the line height.
  const TypeMetrics body = metrics(MacTypeRole::body, BiggerText(1));
  SystemSettings::setCurrent(saved);
  EXPECT_DOUBLE_EQ(body.size, 2 + 19.5);
  EXPECT_DOUBLE_EQ(body.lineHeight, 2 + 27);
  EXPECT_EQ(body.font(std::nullopt, english).pixelSize(), 22);  // 21.5 to whole pixels, halves up
}

TEST(TypeMetricsTest, DefaultWeightsFollowTheRolesWeight) {
  EXPECT_EQ(defaultWeight(typeSpec(MacTypeRole::headline)), FontWeight::semibold);
  EXPECT_EQ(defaultWeight(typeSpec(MacTypeRole::numeral)), FontWeight::light);
  EXPECT_EQ(defaultWeight(typeSpec(MacTypeRole::body)), FontWeight::regular);
  // The pairs stand on either side of each limit: 350 starts regular, 500 medium and 600 semibold,
  // which also covers heavier weights such as 900.
  const std::map<int, FontWeight> bounds = {{349, FontWeight::light},  {350, FontWeight::regular},
                                            {499, FontWeight::regular}, {500, FontWeight::medium},
                                            {599, FontWeight::medium},  {600, FontWeight::semibold},
                                            {900, FontWeight::semibold}};
  for (const auto& [weight, expected] : bounds)
    EXPECT_EQ(defaultWeight(TypeSpecValue{TypeFamily::rounded, 13, 18, weight}), expected) << weight;
}

TEST(TypeMetricsTest, JapaneseLeadingAddsFifteenPercentOfTheSizeInWholePoints) {
  // The extra is 15 percent of the size, rounded with halves up: 13 gives 1.95, so 2; 22 gives
  // 3.3, so 3; 10 gives 1.5, so 2.
  const std::map<double, double> added = {{13, 2}, {11, 2}, {15, 2}, {22, 3}, {26, 4}, {40, 6}, {17, 3}, {10, 2}};
  for (const auto& [size, extra] : added) {
    // The line height stays at 30 for all sizes, which shows that the extra depends on the size
    // alone.
    const TypeMetrics m{typeSpec(MacTypeRole::body), size, 30, false};
    EXPECT_DOUBLE_EQ(m.leading(true), 30 + extra) << size;
    EXPECT_DOUBLE_EQ(m.leading(false), 30) << size;
  }
  EXPECT_DOUBLE_EQ(metrics(MacTypeRole::body, BiggerText::actualSize, 1.0).leading(true), 20);
  // The enlarged size counts, not the role's own: 17 gives 2.55, so 3, where the unscaled 13 would
  // give 2.
  EXPECT_DOUBLE_EQ(metrics(MacTypeRole::body, BiggerText(2), 1.0).leading(true), 22 + 3);
}

TEST(TypeFontTest, FontsAreSizedInPixelsWithTheSystemDesigns) {
  for (MacTypeRole role : MacTypeRoles::allCases) {
    // At scale 1 a single step keeps the sizes whole, so the cast to int below loses nothing.
    const TypeMetrics m = metrics(role, BiggerText(1), 1.0);
    for (const QFont& font : {m.font(std::nullopt, english), m.nsFont(std::nullopt, english)}) {
      EXPECT_EQ(font.pixelSize(), static_cast<int>(m.size)) << name(role);
      // Qt reports a point size of -1 for a font whose size was set in pixels.
      EXPECT_EQ(font.pointSize(), -1) << name(role);
      const QString family = m.typeSpec.family == TypeFamily::serif ? "Newsreader" : "Nunito";
      // QFontInfo names the face that was really matched, so a missing family shows here even
      // though the QFont still carries the requested name.
      EXPECT_EQ(QFontInfo(font).family(), family) << name(role);
      EXPECT_EQ(font.italic(), m.typeSpec.italic) << name(role);
      EXPECT_EQ(font.weight(), qtWeight(defaultWeight(m.typeSpec))) << name(role);
    }
  }
  const TypeMetrics body = metrics(MacTypeRole::body, BiggerText::actualSize, 1.0);
  // A weight passed in takes the place of the role's own, which is regular for body.
  EXPECT_EQ(body.font(FontWeight::bold, english).weight(), QFont::Bold);
}

// Static faces: the light, regular and semibold rounded weights set the same text at different
// widths (one variable file would give one width for all).
TEST(TypeFontTest, RoundedWeightsAreDistinctFaces) {
  const TypeMetrics m = metrics(MacTypeRole::body, BiggerText::actualSize, 1.0);
  const QString text = "Breathe before you open it 0123";
  const QFont light = m.font(FontWeight::light, english);
  const QFont regular = m.font(FontWeight::regular, english);
  const QFont semibold = m.font(FontWeight::semibold, english);
  // The style names show that three separate faces were matched, before their widths are compared.
  EXPECT_EQ(QFontInfo(light).styleName(), "Light");
  EXPECT_EQ(QFontInfo(regular).styleName(), "Regular");
  EXPECT_EQ(QFontInfo(semibold).styleName(), "SemiBold");
  EXPECT_LT(advance(light, text), advance(regular, text));
  EXPECT_LT(advance(regular, text), advance(semibold, text));
}

TEST(TypeFontTest, NumeralsHaveTabularDigits) {
  for (MacTypeRole role : {MacTypeRole::numeral, MacTypeRole::popoverNumeral}) {
    // Japanese with its bundled face available is the hardest case: other rounded text would
    // switch to that face, while numerals have to stay in the one with tabular digits.
    const QFont font = metrics(role, BiggerText::actualSize, 1.0).font(std::nullopt, japanese);
    EXPECT_EQ(QFontInfo(font).family(), "Nunito") << name(role);  // never the Japanese face
    // In proportional digits a 1 is usually narrower than a 0, so equal widths show that the
    // tabular form is in use.
    EXPECT_DOUBLE_EQ(advance(font, "1111"), advance(font, "0000")) << name(role);
    EXPECT_DOUBLE_EQ(advance(font, "7171"), advance(font, "8888")) << name(role);
  }
}

TEST(TypeFontTest, JapaneseDropsItalicsAndFallsBackToMincho) {
  const TypeMetrics caption = metrics(MacTypeRole::captionSerif, BiggerText::actualSize, 1.0);
  EXPECT_TRUE(caption.font(std::nullopt, english).italic());
  for (const QFont& font : {caption.font(std::nullopt, japanese), caption.nsFont(std::nullopt, japanese)}) {
    EXPECT_FALSE(font.italic());
    // The order matters: Latin letters come from the first family, and the second is consulted for
    // glyphs the first lacks.
    EXPECT_EQ(font.families(), (QStringList{"Newsreader", "IPAexMincho"}));
  }
  // The mincho face draws the Japanese glyphs the serif design lacks.
  QFont mincho("IPAexMincho");
  EXPECT_EQ(QFontInfo(mincho).family(), "IPAexMincho");
  EXPECT_TRUE(QFontMetricsF(mincho).inFontUcs4(0x3042));
}

TEST(TypeFontTest, AfterRegistrationJapaneseRoundedTextUsesTheBundledFace) {
  const TypeMetrics body = metrics(MacTypeRole::body, BiggerText::actualSize, 1.0);
  static bool registeredBefore = false;
  // The face can be expected missing only while nothing has supplied it. The flag is static so
  // that a repeated run in the same process, where the faces stay registered, skips this check.
  if (!registeredBefore && !QFontDatabase::families().contains("Rounded Mplus 1c")) {
    EXPECT_FALSE(LanguageType::canLoadFace("RoundedMplus1c-Regular"));
  }
  registerJapaneseFaces();
  registeredBefore = true;
  for (const auto& face : LanguageType::japaneseFaces()) EXPECT_TRUE(LanguageType::canLoadFace(face.postScriptName));

  // Light, regular and medium share one family name, while semibold resolves to the separate
  // family whose name ends in Bold.
  const std::map<FontWeight, QString> families = {{FontWeight::light, "Rounded Mplus 1c"},
                                                  {FontWeight::regular, "Rounded Mplus 1c"},
                                                  {FontWeight::medium, "Rounded Mplus 1c"},
                                                  {FontWeight::semibold, "Rounded Mplus 1c Bold"}};
  for (const auto& [weight, family] : families) {
    for (const QFont& font : {body.font(weight, japanese), body.nsFont(weight, japanese)}) {
      const QFontInfo info(font);
      EXPECT_EQ(info.family(), family) << static_cast<int>(weight);
      EXPECT_EQ(font.pixelSize(), 13);
      EXPECT_TRUE(QFontMetricsF(font).inFontUcs4(0x3042));  // HIRAGANA LETTER A
    }
  }
  // No weight is passed, so the headline's own 600 becomes semibold and selects the bold family.
  EXPECT_EQ(QFontInfo(metrics(MacTypeRole::headline, BiggerText::actualSize, 1.0).font(std::nullopt, japanese)).family(),
            "Rounded Mplus 1c Bold");
  // Japanese without the bundled face, or English: the system's rounded design.
  EXPECT_EQ(QFontInfo(body.font(std::nullopt, LanguageFaces{true, false})).family(), "Nunito");
  EXPECT_EQ(QFontInfo(body.font(std::nullopt, english)).family(), "Nunito");
}

TEST(VossaFontTest, FollowsTheEnvironmentsTextSize) {
  QWidget window;
  auto* label = new QLabel("Breathe", &window);
  vossaFont(label, MacTypeRole::body);
  // The scale is set after the role was applied, so the label has to follow a change of its
  // environment; fixing it at 1 also keeps the desktop's text scale out of the expected sizes.
  setVossaSystemTextScale(&window, 1.0);
  EXPECT_EQ(label->font().pixelSize(), 13);
  // The line height follows the program's own language, so the expected value does too: in
  // Japanese 13 pixels add 2, and the 17 used further down add 3.
  const double japaneseExtra = LanguageType::isJapanese() ? 2 : 0;
  EXPECT_EQ(vossaLineHeight(label), 18 + japaneseExtra);

  setVossaBiggerText(&window, BiggerText(2));
  EXPECT_EQ(label->font().pixelSize(), 17);
  EXPECT_EQ(vossaLineHeight(label), 22 + (LanguageType::isJapanese() ? 3 : 0));

  vossaFont(label, MacTypeRole::headline, FontWeight::bold);  // replaces the role, keeps one applier
  // Headline and body are both 13 points, so with two steps the size stays 17 and the weight is
  // what shows the new role.
  EXPECT_EQ(label->font().pixelSize(), 17);
  EXPECT_EQ(label->font().weight(), QFont::Bold);
  // The applier is a child object found by its name; a single one after two calls shows that they
  // did not pile up.
  EXPECT_EQ(label->findChildren<QObject*>("vossaFont").size(), 1);
  // The window itself was given no role, so it has no line height to report.
  EXPECT_EQ(vossaLineHeight(&window), std::nullopt);
}

TEST(WordmarkTest, SizeTrackingAndAccessibility) {
  EXPECT_DOUBLE_EQ(Wordmark::tracking(BiggerText::actualSize, 1.0), 1.56);
  const QFont font = Wordmark::wordmarkFont(BiggerText::actualSize, 1.0);
  EXPECT_EQ(font.pixelSize(), 26);
  EXPECT_EQ(font.weight(), QFont::Light);
  EXPECT_NEAR(font.letterSpacing(), 1.56, 1.0 / 64);  // Qt keeps spacing in 1/64 pixels
  EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
  // Two steps add 4 pixels to the 26 at actual size.
  EXPECT_EQ(Wordmark::wordmarkFont(BiggerText(2), 1.0).pixelSize(), 30);

  QWidget window;
  setVossaSystemTextScale(&window, 1.0);
  setColorScheme(&window, ColorScheme::dark);
  auto* mark = new Wordmark(&window);
  mark->resize(mark->sizeHint());
  EXPECT_GT(mark->sizeHint().width(), 26 * 2);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(mark);
  ASSERT_NE(accessible, nullptr);
  // The invisible state tells assistive technology to pass over the mark.
  EXPECT_TRUE(accessible->state().invisible);

  // Drawn in the dark appearance's primary text colour.
  const QImage image = mark->grab().toImage();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() > 200) ++inked;
  EXPECT_GT(inked, 20);
}

TEST(DrawTextTest, LinesAreLaidAtTheGivenLineHeight) {
  QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  const QFont font = metrics(MacTypeRole::body, BiggerText::actualSize, 1.0).font(std::nullopt, english);
  // The result is the height the text took, not that of the rectangle: one line gives 18 although
  // 200 are available.
  EXPECT_DOUBLE_EQ(drawText(painter, QRectF(0, 0, 200, 200), "one line", font, 18), 18);
  const double wrapped = drawText(painter, QRectF(0, 0, 60, 200), "several words wrapped on narrow lines", font, 25);
  EXPECT_GE(wrapped, 25 * 3);
  // At least three lines come to 75 or more; a remainder of 0 shows that each line took exactly
  // 25, whatever height the font itself would ask for.
  EXPECT_DOUBLE_EQ(std::fmod(wrapped, 25), 0);
}

TEST(DrawTextTest, AKeptLayoutDrawsWhatDrawTextDrawsAndFollowsEveryChange) {
  const QFont body = metrics(MacTypeRole::body, BiggerText::actualSize, 1.0).font(std::nullopt, english);
  const QFont headline = metrics(MacTypeRole::headline, BiggerText::actualSize, 1.0).font(std::nullopt, english);
  struct Draw {
    QString text;
    QFont font;
    double width;
    double lineHeight;
    Qt::Alignment alignment;
  };
  const QString words = QStringLiteral("several words wrapped on narrow lines");
  // Each draw changes one thing of the one before, then the first comes back.
  const std::vector<Draw> draws{
      {words, body, 120, 22, Qt::AlignLeft},   {words, body, 120, 22, Qt::AlignLeft},
      {"other words", body, 120, 22, Qt::AlignLeft}, {"other words", headline, 120, 22, Qt::AlignLeft},
      {"other words", headline, 60, 22, Qt::AlignLeft}, {"other words", headline, 60, 30, Qt::AlignLeft},
      {"other words", headline, 60, 30, Qt::AlignHCenter}, {words, body, 120, 22, Qt::AlignLeft},
  };
  // Both ways of drawing start from the same blank image at two pixels per point, so the results
  // can be compared whole.
  const auto picture = [](const std::function<double(QPainter&)>& draw, double* height) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    *height = draw(painter);
    return image;
  };
  // One layout lives through the whole loop, so each draw meets what the one before left behind.
  // The repeated second draw exercises reuse, and the last must not show anything from the changes
  // in between.
  KeptTextLayout kept;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const Draw& d = draws[i];
    // The rectangle starts away from the origin, so a kept layout that ignored the position would
    // draw in the wrong place.
    const QRectF rect(3, 4, d.width, 150);
    double keptHeight = 0, plainHeight = 0;
    const QImage fromKept = picture(
        [&](QPainter& p) { return kept.draw(p, rect, d.text, d.font, d.lineHeight, d.alignment); }, &keptHeight);
    const QImage plain =
        picture([&](QPainter& p) { return drawText(p, rect, d.text, d.font, d.lineHeight, d.alignment); }, &plainHeight);
    EXPECT_EQ(fromKept, plain) << "draw " << i;
    EXPECT_EQ(keptHeight, plainHeight) << "draw " << i;
  }
}

TEST(RoleTextTest, PaintsAndMeasuresWhatANewOneWouldAfterEveryChange) {
  using testing_support::host;
  auto window = host();
  auto* text = new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, window.get());
  text->setText(QStringLiteral("A sentence long enough to wrap onto a second line"));
  struct Change {
    const char* what;
    std::function<void(RoleText&)> apply;
  };
  // The changes add up on the same widget: when the text is centred it already has the title3 role
  // and a letter spacing of 0.6.
  const std::vector<Change> changes{
      {"nothing", [](RoleText&) {}},
      {"text", [](RoleText& t) { t.setText(QStringLiteral("Another sentence, wrapping as well at this width")); }},
      {"role", [](RoleText& t) { t.setRole(MacTypeRole::title3); }},
      {"letter spacing", [](RoleText& t) { t.setLetterSpacing(0.6); }},
      {"centred", [](RoleText& t) { t.setCentred(true); }},
      {"width", [](RoleText& t) { t.resize(120, t.heightForWidth(120)); }},
      {"text size", [](RoleText& t) { setVossaBiggerText(t.window(), BiggerText(2)); }},
  };
  window->show();
  for (const Change& change : changes) {
    // Each pass starts again at 180 wide, so the width change really goes from 180 to 120 and the
    // pass after it widens the text again. The height of 10 is corrected below.
    text->resize(180, 10);
    change.apply(*text);
    // The height is worked out after the change, because the text, role, spacing, width and text
    // size can all alter how the lines wrap.
    text->resize(text->width(), text->heightForWidth(text->width()));
    // Delivers pending events before the picture is taken, so that posted updates are included.
    QApplication::processEvents();
    (void)testing_support::picture(*text);  // laid out and kept
    // The same text as a new widget beside it.
    auto* fresh = new RoleText(text->role(), std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, window.get());
    fresh->setText(text->text());
    fresh->setLetterSpacing(text->letterSpacing());
    fresh->setCentred(text->isCentred());
    fresh->resize(text->size());
    fresh->show();
    QApplication::processEvents();
    EXPECT_EQ(text->lineCount(text->width()), fresh->lineCount(fresh->width())) << change.what;
    // 70 is a width neither widget has, so the answer must be measured for it and not taken from
    // the layout kept for painting.
    EXPECT_EQ(text->lineCount(70), fresh->lineCount(70)) << change.what;
    EXPECT_EQ(text->naturalWidth(), fresh->naturalWidth()) << change.what;
    EXPECT_EQ(text->sizeHint(), fresh->sizeHint()) << change.what;
    EXPECT_EQ(testing_support::picture(*text), testing_support::picture(*fresh)) << change.what;
    // Removed before the next pass, so that the window holds only the widget under test when the
    // next change is applied.
    delete fresh;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
