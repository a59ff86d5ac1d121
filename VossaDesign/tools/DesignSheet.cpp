// vossa-design-sheet: renders the palette in both appearances with its contrast and solid
// variants, and the motion curves, to a PNG for review; every type role in English and in
// Japanese to a second PNG beside it (<output>-type.png); and the components (orbs in each pose and
// size, cards, buttons in each state, chips, symbols and the menu-bar glyph frames) in both
// appearances to a third (<output>-components.png); the switch in every size, state and form,
// in both appearances, to a fourth (<output>-switch.png); and now cards with each lead, with and
// without their optional parts, now rows, notice banners in both placements, a fix line, sidebar
// footers and toasts, in both appearances, to a fifth (<output>-now.png); and the length tiles of
// every size in each state with the three pause columns on their light and surface, in both
// appearances, to a sixth (<output>-veil.png).
//
//   QT_QPA_PLATFORM=offscreen vossa-design-sheet [output.png]

#include <Foundation/Bundle.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/MenuBarOrbGlyph.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/Typography.h>
#include <VossaDesign/VeilScale.h>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vossa::design;

// Draws still pictures of the design module's colours, curves and widgets and writes each to its
// own PNG, so that both appearances can be compared by eye. Some functions paint straight onto a
// QImage; the panel functions build a throwaway widget tree for one appearance and turn it into an
// image at two pixels per point, and a sheet function joins the light and dark results. main
// registers the fonts, paints the palette itself, then runs the sheet functions in table order and
// stops at the first file it cannot write. The QApplication and the fonts must exist before a
// sheet function runs.
QImage veilStepsSheet();  // VeilStepsPanel.cpp
// Like its neighbours, this is declared outside the unnamed namespace. Inside it the name would
// have internal linkage, and the table in main could not link to a definition in another source
// file.
QImage gallerySheet();  // GalleryPanel.cpp
QImage modeCardsSheet();  // ModeCardsPanel.cpp

namespace {

// These sizes are pixels of the palette picture, which has no device pixel ratio. drawPalettePanel
// places its rows and swatches with them and main computes the panel size from them, so a change
// here moves both together.
constexpr int rowHeight = 22;
constexpr int nameWidth = 120;
constexpr int swatchWidth = 64;
constexpr int columnGap = 8;
constexpr int headerHeight = 48;

// One line of the palette panel. The colour is kept as a function, not a value, because the same
// row is asked for six colours: three variants in each of two appearances.
struct Row {
  std::string name;
  std::function<QColor(bool dark, bool contrast, bool solid)> color;
};

// Collects the rows in drawing order: the named palette, then the identity tones, then the pressed
// capsule. main sizes the picture from the length of this list, so a row added here makes the
// panels taller without further changes.
std::vector<Row> paletteRows() {
  std::vector<Row> rows;
  // The init-capture copies the colour into the lambda, so the row stands on its own. A structured
  // binding also cannot be named in a plain capture before C++20.
  for (const auto& [name, color] : Palette::all)
    rows.push_back({std::string(name), [c = color](bool d, bool hc, bool rt) { return c.color(d, hc, rt); }});
  for (IdentityTone tone : IdentityTones::allCases) {
    // c lives for one pass of the loop only, while the lambda is called much later from
    // drawPalettePanel, so it must be captured by value.
    const VossaColor c = Palette::identity(tone);
    rows.push_back({std::string(c.name()), [c](bool d, bool hc, bool rt) { return c.color(d, hc, rt); }});
  }
  // This fill has no solid variant, so the third argument is ignored. The solid swatch is asked
  // for with contrast off and therefore comes out the same as the plain one.
  rows.push_back({"pressed-capsule",
                  [](bool d, bool hc, bool) { return toQColor(PressedCapsuleFill::rgba(d, hc)); }});
  return rows;
}

// Font for the sheet's own labels, kept apart from the type roles being shown. The size is in
// pixels, so labels fit the fixed boxes around them whatever the screen's DPI is.
QFont labelFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// One appearance: a column of names and three swatch columns (plain, high contrast, solid).
void drawPalettePanel(QPainter& p, QRect area, bool dark, const std::vector<Row>& rows) {
  // Background and label colours are the plain variant even beside the contrast and solid
  // swatches, so the three columns of a row are judged against the same ground.
  const QColor background = Palette::bg.color(dark, false, false);
  const QColor text = Palette::textPrimary.color(dark, false, false);
  const QColor secondary = Palette::textSecondary.color(dark, false, false);
  p.fillRect(area, background);

  p.setPen(text);
  p.setFont(labelFont(15, true));
  p.drawText(area.adjusted(12, 8, 0, 0), Qt::AlignLeft | Qt::AlignTop, dark ? "dusk (dark)" : "dawn (light)");
  p.setFont(labelFont(11));
  p.setPen(secondary);
  const char* columns[] = {"plain", "contrast", "solid"};
  for (int c = 0; c < 3; ++c) {
    // The same formula places the headings here and the swatches below, so both must change
    // together. With the constants above, the columns start 132, 204 and 276 pixels from the
    // panel's left edge.
    const int x = area.left() + 12 + nameWidth + c * (swatchWidth + columnGap);
    p.drawText(QRect(x, area.top() + 30, swatchWidth, 14), Qt::AlignHCenter, columns[c]);
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Rows start below the 48 pixel header and step by 22, so row 2 begins at 48 + 2 * 22 = 92
    // pixels from the top of the panel.
    const int y = area.top() + headerHeight + static_cast<int>(r) * rowHeight;
    // The pen has to be set again for each row, because the swatches of the row before leave the
    // outline colour in it.
    p.setPen(text);
    p.drawText(QRect(area.left() + 12, y, nameWidth - 4, rowHeight - 4), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(rows[r].name));
    for (int c = 0; c < 3; ++c) {
      const int x = area.left() + 12 + nameWidth + c * (swatchWidth + columnGap);
      // The swatch is 16 pixels tall in a 22 pixel row and starts 2 below its top, which leaves 6
      // pixels between one swatch and the next.
      const QRectF swatch(x, y + 2, swatchWidth, rowHeight - 6);
      QPainterPath path;
      path.addRoundedRect(swatch, 4, 4);
      // A hatch under each swatch shows how much of what lies beneath shines through.
      p.fillPath(path, QBrush(secondary, Qt::BDiagPattern));
      // Column 1 turns contrast on and column 2 turns solid on; the two are never combined. The
      // fill goes over the hatch, so an opaque colour hides the hatch and a translucent one lets
      // it through.
      p.fillPath(path, rows[r].color(dark, c == 1, c == 2));
      p.setPen(QPen(Palette::line.color(dark, false, false), 1));
      p.drawPath(path);
    }
  }
}

// A unit plot of f over 0...1 with optional sample dots of a QEasingCurve.
void drawCurve(QPainter& p, QRect area, const QString& title, const std::function<double(double)>& f,
               const QEasingCurve* dots, const QString& xLabel) {
  // The curve plots use the light appearance throughout; only the palette panels beside them are
  // drawn twice.
  const QColor text = Palette::textPrimary.color(false, false, false);
  p.fillRect(area, Palette::surface1.color(false, false, false));
  p.setPen(text);
  p.setFont(labelFont(12, true));
  p.drawText(area.adjusted(8, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, title);
  p.setFont(labelFont(10));
  p.setPen(Palette::textSecondary.color(false, false, false));
  p.drawText(area.adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom, xLabel);

  // The insets leave room for the title above and the axis label below. An area 320 pixels wide
  // gives a plot 320 - 28 - 12 = 280 pixels wide.
  const QRectF plot = QRectF(area).adjusted(28, 26, -12, -22);
  p.setPen(QPen(Palette::line.color(false, true, false), 1));
  p.drawRect(plot);
  // Grid lines at the quarters. The horizontal ones are measured up from the bottom edge, in the
  // same way as the curve, so 0.25 lies near the bottom.
  for (double g : {0.25, 0.5, 0.75}) {
    p.drawLine(QPointF(plot.left() + g * plot.width(), plot.top()), QPointF(plot.left() + g * plot.width(), plot.bottom()));
    p.drawLine(QPointF(plot.left(), plot.bottom() - g * plot.height()), QPointF(plot.right(), plot.bottom() - g * plot.height()));
  }
  // Maps unit coordinates to pixels and flips y, because painter coordinates grow downwards: (0,
  // 0) is the bottom left corner and (1, 1) the top right. Nothing is clamped, so a value of f
  // above 1 would be drawn above the frame.
  auto point = [&](double x, double y) { return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height()); };

  QPainterPath path;
  // 400 steps over a plot 280 pixels wide put a point about every 0.7 pixels, so the joined
  // segments look smooth. The loop runs to i == steps to include x = 1, which makes 401 points.
  constexpr int steps = 400;
  for (int i = 0; i <= steps; ++i) {
    const double x = static_cast<double>(i) / steps;
    if (i == 0)
      path.moveTo(point(x, f(x)));
    else
      path.lineTo(point(x, f(x)));
  }
  // Set only now, so it does not affect the grid of the first plot. It is not reset, and later
  // drawing with the same painter keeps it.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Palette::accentText.color(false, false, false), 2));
  p.drawPath(path);
  // The dots are 21 samples of the Qt easing curve at steps of 0.05, laid over the line computed
  // by f. They should sit on the line; a dot beside it means the two ways of computing the curve
  // disagree. A null pointer leaves them out.
  if (dots) {
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::noticeIcon.color(false, false, false));
    for (int i = 0; i <= 20; ++i) {
      const double x = i / 20.0;
      p.drawEllipse(point(x, dots->valueForProgress(x)), 2.5, 2.5);
    }
    // The brush must be cleared, or the next plot drawn with this painter would have its frame
    // filled with the dot colour by drawRect.
    p.setBrush(Qt::NoBrush);
  }
}

// Every type role at the actual size and a system scale of 1, with its metrics, set once in
// English and once in Japanese (the bundled rounded face, the mincho fallback, wider lines).
QImage typeSheet() {
  // The two sets of faces are passed to the same font call below, so the columns differ only in
  // language. Whether the bundled Japanese face can be loaded is asked at run time, and the column
  // heading says so when it cannot.
  const LanguageFaces english{false, false};
  const LanguageFaces japanese{true, LanguageType::canLoadFace(LanguageType::postScriptName(FontWeight::regular))};
  constexpr double margin = 16;
  constexpr double infoWidth = 240;
  constexpr double columnWidth = 760;

  // The height is summed before drawing with the same step per role as the drawing loop uses,
  // leading(true) + 10; the two must stay equal. Drawing starts at 48, so 56 here plus the 16
  // margin leaves 24 pixels below the last step.
  double height = 56;
  for (MacTypeRole role : MacTypeRoles::allCases)
    height += metrics(role, BiggerText::actualSize, 1.0).leading(true) + 10;
  // The width comes to 2 * 16 + 240 + 2 * 760 = 1792 pixels. This sheet is drawn at one pixel per
  // point, unlike the widget sheets.
  QImage image(static_cast<int>(2 * margin + infoWidth + 2 * columnWidth), static_cast<int>(height + margin),
               QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so it has to be filled before anything is painted on
  // it.
  image.fill(Palette::bg.color(false, false, false));
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const QColor text = Palette::textPrimary.color(false, false, false);
  const QColor secondary = Palette::textSecondary.color(false, false, false);

  p.setPen(text);
  p.setFont(labelFont(15, true));
  p.drawText(QPointF(margin + infoWidth, 28), "English");
  p.drawText(QPointF(margin + infoWidth + columnWidth, 28),
             japanese.bundledJapaneseFace ? "Japanese" : "Japanese (bundled face not found)");

  double y = 48;
  for (MacTypeRole role : MacTypeRoles::allCases) {
    const TypeMetrics m = metrics(role, BiggerText::actualSize, 1.0);
    // Roles with tabular digits are shown with digits, since fixed digit widths cannot be judged
    // from words. Both languages then use the same sample.
    const bool numeral = m.tabularDigits;
    // Both columns take the height of the Japanese line, so the two samples of a role stay level
    // although the English one is set with leading(false). This local hides the file's constant of
    // the same name.
    const double rowHeight = m.leading(true);
    p.setPen(secondary);
    p.setFont(labelFont(11));
    const auto& s = m.typeSpec;
    // Each arg() fills the lowest-numbered marker that is left, so the calls must stay in the
    // order of the markers. The role's name is read by pointer and length, which does not rely on
    // a terminating zero.
    const QString info = QString("%1  %2 %3/%4 w%5%6")
                             .arg(QString::fromUtf8(name(role).data(), static_cast<int>(name(role).size())))
                             .arg(s.family == TypeFamily::serif ? "serif" : "rounded")
                             .arg(m.size)
                             .arg(m.lineHeight)
                             .arg(s.weight)
                             .arg(s.italic ? " italic" : "");
    p.drawText(QRectF(margin, y, infoWidth - 8, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, info);

    p.setPen(text);
    const QString en = numeral ? "12:45 0123" : "Breathe before it opens";
    const QString ja = numeral ? "12:45 0123" : QString::fromUtf8("ひと呼吸おいて開く Vossa");
    // The rule is drawn in the middle of the 10 pixel gap below the row. It needs its own pen, and
    // the text colour goes back in before the samples are drawn.
    p.setPen(QPen(Palette::line.color(false, false, false), 1));
    p.drawLine(QPointF(margin + infoWidth, y + rowHeight + 5), QPointF(image.width() - margin, y + rowHeight + 5));
    p.setPen(text);
    drawText(p, QRectF(margin + infoWidth, y, columnWidth - 12, rowHeight), en, m.font(std::nullopt, english),
             m.leading(false));
    drawText(p, QRectF(margin + infoWidth + columnWidth, y, columnWidth - 12, rowHeight), ja,
             m.font(std::nullopt, japanese), m.leading(true));
    y += rowHeight + 10;
  }
  return image;
}


// ---- Components

void caption(QPainter& p, double x, double y, const QString& text, const QColor& color) {
  // The point given is the left end of the text's baseline, not its top corner, so the letters
  // stand above y. The pen and font set here stay on the painter afterwards.
  p.setPen(color);
  p.setFont(labelFont(11));
  p.drawText(QPointF(x, y), text);
}

// A panel of widgets laid out and drawn by Qt itself at 2x, on the appearance's background.
QImage renderPanel(QWidget& root, bool dark) {
  // Showing the root and running the event loop polishes the widgets and activates their layouts,
  // so that adjustSize works from final size hints. The second round delivers the resulting
  // resizes to the children before they are drawn. A width fixed by the caller is kept.
  root.show();
  QApplication::processEvents();
  root.adjustSize();
  QApplication::processEvents();
  // The image has twice the widget's size in pixels, and the ratio set next lets painting go on in
  // points: a root 1400 points wide gives 2800 pixels. Code that places the returned image has to
  // halve its width() and height().
  QImage image(root.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Palette::bg.color(dark, false, false));
  // With DrawChildren alone the root's own window background is left out. The default flags would
  // paint it over the palette background just filled in.
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// One appearance's widgets (buttons in each state, chips), laid out and drawn by Qt itself.
QImage widgetPanel(bool dark, int width) {
  // The root lives on the stack and owns the widgets added through its layouts, so they are all
  // destroyed on return. The returned image does not depend on them.
  QWidget root;
  // Lets show() run the full layout without a window appearing, even when a real display platform
  // is in use.
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  // Pins the text scale to 1, so the picture does not depend on the settings of the machine it is
  // made on.
  setVossaSystemTextScale(&root, 1.0);
  auto* column = new QVBoxLayout(&root);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(14);
  // Starts a new line of widgets and returns its layout for the caller to fill. The preview is set
  // once on the holder and serves the whole line; the column takes over the holder.
  auto row = [&](InteractionPreview preview) {
    auto* holder = new QWidget;
    setVossaInteractionPreview(holder, preview);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(18);
    column->addWidget(holder);
    return line;
  };
  // One line per preview state with the same set of buttons in it, so a state can be followed down
  // a column. The disabled buttons are repeated too, which shows how each preview looks when the
  // button cannot be used.
  for (InteractionPreview preview : InteractionPreviews::allCases) {
    auto* line = row(preview);
    for (CapsuleSize size : CapsuleSizes::allCases)
      line->addWidget(new CapsuleButton(QStringLiteral("Begin"), ButtonStyle::vossaCapsule(size)));
    line->addWidget(new CapsuleButton(QStringLiteral("Breathe now"), ButtonStyle::vossaCapsule(CapsuleSize::large, QStringLiteral("⌃⌥⌘B"))));
    auto* disabled = new CapsuleButton(QStringLiteral("Save"), ButtonStyle::vossaCapsule(CapsuleSize::large));
    disabled->setEnabled(false);
    line->addWidget(disabled);
    line->addWidget(new LinkButton(QStringLiteral("Stay off"), ButtonStyle::vossaLink(MacTypeRole::veilContext, QStringLiteral("esc"))));
    auto* off = new LinkButton(QStringLiteral("Learn more"), ButtonStyle::vossaLink(MacTypeRole::callout));
    off->setEnabled(false);
    line->addWidget(off);
    line->addStretch();
  }
  {
    auto* line = row(InteractionPreview::none);
    line->addWidget(new CapsuleButton(QStringLiteral("Turn it on in Privacy & Security, then come back"),
                                      ButtonStyle::vossaCapsule(CapsuleSize::regular, std::nullopt, 160.0)));
    line->addWidget(new Keycap(QStringLiteral("esc"), Keycap::Tone::quiet));
    line->addWidget(new Keycap(QStringLiteral("B"), Keycap::Tone::accent));
    line->addWidget(new ShortcutGlyph(QStringLiteral("⌘1")));
    auto* reason = new DisabledReason(QStringLiteral("Wind Down is in Ultra Hard mode until 7:00. These settings are locked until then."));
    reason->setFixedWidth(260);
    line->addWidget(reason);
    line->addStretch();
  }
  {
    auto* line = row(InteractionPreview::none);
    line->addWidget(new VossaChip(QStringLiteral("Gentle"), VossaChip::Style::mode));
    line->addWidget(new VossaChip(QStringLiteral("Running"), VossaChip::Style::status, "clock"));
    line->addWidget(new VossaChip(QStringLiteral("Needs permission"), VossaChip::Style::notice, "lock.shield"));
    line->addWidget(new VossaChip(QStringLiteral("Firm · Ultra Hard"), VossaChip::Style::quiet));
    line->addStretch();
  }
  {
    auto* line = row(InteractionPreview::none);
    // The tones and their symbols are listed by hand, not taken from IdentityTones::allCases, so a
    // new tone must be added here to appear on the sheet.
    const std::pair<IdentityTone, const char*> pairs[] = {
        {IdentityTone::lavender, "sun.max"}, {IdentityTone::periwinkle, "sunrise"}, {IdentityTone::sky, "moon"},
        {IdentityTone::teal, "moon.stars"},  {IdentityTone::sage, "book"},          {IdentityTone::sand, "leaf"},
        {IdentityTone::rose, "cup.and.saucer"}, {IdentityTone::mauve, "house"}};
    for (const auto& [tone, symbol] : pairs) line->addWidget(new BlockSymbolChip(symbol, tone, BlockSymbolChip::row));
    // A chip with no tone, next to the toned ones, followed by one symbol in four sizes.
    line->addWidget(new BlockSymbolChip("moon", std::nullopt, BlockSymbolChip::row));
    for (double size : {BlockSymbolChip::row, BlockSymbolChip::popover, BlockSymbolChip::nowCard, BlockSymbolChip::detail})
      line->addWidget(new BlockSymbolChip("book", IdentityTone::lavender, size));
    line->addStretch();
  }
  // The width is fixed before rendering, so adjustSize in renderPanel only has the height left to
  // find.
  root.setFixedWidth(width);
  return renderPanel(root, dark);
}

// Light and dark stand side by side in the upper 1300 points, painted by static paint functions,
// with the two full-width widget panels stacked below. The panels are rendered first because the
// height of the picture depends on theirs.
QImage componentsSheet() {
  constexpr int width = 1400;
  const QImage lightWidgets = widgetPanel(false, width);
  const QImage darkWidgets = widgetPanel(true, width);
  // Image heights are in pixels at a ratio of 2, while this layout counts points. Two panels of
  // 1000 pixels each would add 500 points each and give a sheet 2300 points tall.
  const int lightHeight = lightWidgets.height() / 2;
  // 1300 is the extent of the painted part and appears again where the panels are placed at the
  // end. Extending the painted part means changing it in all of these places.
  const int height = 1300 + lightHeight + darkWidgets.height() / 2;
  QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);

  for (int half = 0; half < 2; ++half) {
    const bool dark = half == 1;
    // The paint functions take their settings from this value and need no widget. Only the colour
    // scheme differs from the defaults, and each half starts from a fresh one.
    EnvironmentValues env;
    env.colorScheme = dark ? ColorScheme::dark : ColorScheme::light;
    const double x0 = half * width / 2.0;
    const QColor text = Palette::textPrimary.color(dark, false, false);
    VossaBackground::paint(p, QRectF(x0, 0, width / 2.0, height), Palette::bg, env);
    p.setFont(labelFont(15, true));
    p.setPen(text);
    p.drawText(QPointF(x0 + 16, 24), dark ? "dusk (dark)" : "dawn (light)");

    // Poses.
    const std::pair<const char*, OrbPose> poses[] = {{"rest", OrbPose::rest}, {"exhaled", OrbPose::exhaled},
                                                     {"inhaled", OrbPose::inhaled}, {"firstInhale", OrbPose::firstInhale},
                                                     {"paused", OrbPose::paused}};
    // The centres are 132 points apart, starting 70 into the half: 70, 202, 334, 466 and 598, so
    // five orbs fit in the 700 points of one half.
    for (int i = 0; i < 5; ++i) {
      const QPointF c(x0 + 70 + i * 132, 110);
      Orb::paint(p, c, OrbSize::veilCheckIn, poses[i].second, true, OrbLook::from(env));
      caption(p, c.x() - 30, 196, poses[i].first, text);
    }
    // Sizes, and the pool switched off / transparency reduced.
    double x = x0 + 30;
    // The sizes differ, so x tracks the left edge: the centre is half a size further on, and the
    // next orb starts 40 points after this one ends.
    for (double size : {OrbSize::capsule, OrbSize::resting, OrbSize::emptyState, OrbSize::floating, OrbSize::roomCheckIn}) {
      Orb::paint(p, QPointF(x + size / 2, 290), size, OrbPose::rest, true, OrbLook::from(env));
      caption(p, x, 370, QString::number(size), text);
      x += size + 40;
    }
    // After the loop x is already 40 points past the last orb. An orb of size 80 centred at x + 40
    // therefore starts exactly at x.
    Orb::paint(p, QPointF(x + 40, 290), 80, OrbPose::rest, false, OrbLook::from(env));
    caption(p, x + 10, 370, "no pool", text);
    // Blooming orb frames and progress rings.
    for (int i = 0; i < 5; ++i) {
      // The bloom is sampled at fixed times through BloomingOrb::values, so no animation has to
      // run and the frames are the same each time the sheet is made.
      const double t = std::array<double, 5>{0, 0.3, 0.64, 1.0, 1.6}[static_cast<std::size_t>(i)];
      const QPointF c(x0 + 70 + i * 132, 460);
      BloomingOrb::paint(p, c, OrbSize::resting, BloomingOrb::values(t), env);
      caption(p, c.x() - 24, 530, QString("bloom %1 s").arg(t), text);
    }
    for (int i = 0; i < 5; ++i) {
      // The first and last values lie outside 0 to 1 on purpose: the picture shows how the ring
      // handles progress below nothing and beyond complete.
      const double progress = std::array<double, 5>{-0.2, 0.25, 0.7, 1.0, 1.4}[static_cast<std::size_t>(i)];
      ProgressRing::paint(p, QRectF(x0 + 40 + i * 132, 560, 60, 60), progress, 4, env);
      caption(p, x0 + 46 + i * 132, 640, QString("ring %1").arg(progress), text);
    }
    // Cards: edges across, contrast down.
    const std::pair<const char*, LitEdge> edges[] = {{"resting", LitEdge::resting}, {"active", LitEdge::active}, {"none", LitEdge::none}};
    for (int contrast = 0; contrast < 2; ++contrast) {
      // A copy, so that raising the contrast for the second row of cards does not carry over to
      // the hairline, symbols and glyphs painted later from env.
      EnvironmentValues cardEnv = env;
      cardEnv.vossaAccessibility.increaseContrast = contrast == 1;
      for (int i = 0; i < 3; ++i) {
        // Cards 200 wide at a step of 222 start at 24, 246 and 468 and end at 668, inside the
        // half. The second row runs from 780 to 864 and clears the hairline at 900.
        const QRectF r(x0 + 24 + i * 222, 670 + contrast * 110, 200, 84);
        CardBackground::paint(p, r, Palette::surface1.resolve(cardEnv), MacRadius::tile, edges[i].second, cardEnv);
        caption(p, r.left() + 14, r.top() + 26, QString("%1%2").arg(edges[i].first, contrast ? ", contrast" : ""), text);
      }
    }
    paintHairline(p, QRectF(x0 + 24, 900, 200, 30), MacRadius::row, Palette::line.resolve(env));
    caption(p, x0 + 36, 920, "hairline", text);
    // Symbols.
    const auto names = Symbols::names();
    // Symbols fill a grid 14 across: index 15 goes to column 1 of row 1, at x0 + 72 and y 994.
    // Four rows, or 56 symbols, fit above the glyph frames at 1140; a fifth would run into them,
    // so more symbols need the lower part moved down.
    for (std::size_t i = 0; i < names.size(); ++i) {
      const double sx = x0 + 24 + static_cast<double>(i % 14) * 48;
      const double sy = 950 + static_cast<double>(i / 14) * 44;
      Symbols::paint(p, QRectF(sx, sy, 24, 24), names[i], Palette::accentText.resolve(env));
    }
    // Glyph frames, tinted for the appearance.
    const MenuBarOrbState states[] = {MenuBarOrbState::idle(), MenuBarOrbState::unlock(), MenuBarOrbState::fix(),
                                      MenuBarOrbState::focus(0.7), MenuBarOrbState::focus(0.2),
                                      MenuBarOrbState::active(0), MenuBarOrbState::active(0.5), MenuBarOrbState::active(1)};
    // The loop count and the order of the states must match the array above and the single caption
    // line below, which names them from left to right.
    for (int i = 0; i < 8; ++i) {
      const TemplateImage glyph = MenuBarOrbGlyph::image(states[i]);
      // The glyph is asked for at 22 points and a ratio of 2, then drawn into 44 points, so it
      // appears at twice its size. The source rectangle is the pixmap's own, in pixels, so it is
      // used whole whatever size came back.
      const QPixmap big = glyph.icon(text).pixmap(QSize(22, 22), 2.0);
      p.drawPixmap(QRectF(x0 + 24 + i * 80, 1140, 44, 44), big, QRectF(big.rect()));
      if (!glyph.representations.empty()) {
        // The list may be empty, hence the check before taking its first entry. This is a separate
        // QImage value; changing its ratio detaches it and leaves the glyph's own image alone.
        QImage one = glyph.representations[0];
        one.setDevicePixelRatio(1);
        p.drawImage(QRectF(x0 + 24 + i * 80, 1190, 66, 66), one);
      }
    }
    caption(p, x0 + 24, 1280, "glyph: idle, unlock, fix, focus 0.7, focus 0.2, active 0, 0.5, 1 (2x; 1x magnified)", text);
  }
  // Both panels carry a ratio of 2, so the painter lays them out at their size in points and they
  // match the sheet's width without scaling.
  p.drawImage(QPointF(0, 1300), lightWidgets);
  p.drawImage(QPointF(0, 1300 + lightHeight), darkWidgets);
  return image;
}

// ---- Switch

// One appearance: a row per size, a column per state of each form, drawn by the widgets themselves.
QImage switchPanel(bool dark) {
  // As in the other panels, the stack root owns everything added to its grid, and the tree lasts
  // only until the picture is taken.
  QWidget root;
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  const QColor text = Palette::textPrimary.color(dark, false, false);
  const QColor secondary = Palette::textSecondary.color(dark, false, false);
  auto* grid = new QGridLayout(&root);
  grid->setContentsMargins(16, 12, 16, 16);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  // Makes a label that ignores markup and takes its colour from its own palette. It has no parent
  // until the grid takes it, so the result must be added to the grid.
  const auto caption = [&](const QString& words, const QColor& color, bool bold = false) {
    auto* label = new QLabel(words);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont(11, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
  };
  grid->addWidget(caption(dark ? "dusk (dark)" : "dawn (light)", text, true), 0, 0, 1, 3);

  // One state of the switch: which of the two forms is used, its value, whether it is enabled, and
  // the interaction to imitate.
  struct Column {
    const char* name;
    bool native, on, enabled;
    InteractionPreview preview;
  };
  // The first six entries are the native form and the last four the drawn one. The group headings
  // span exactly these columns and the loops count to 10, so adding a state means changing the
  // spans and the counts as well.
  const Column columns[] = {
      {"off", true, false, true, InteractionPreview::none},
      {"on", true, true, true, InteractionPreview::none},
      {"off disabled", true, false, false, InteractionPreview::none},
      {"on disabled", true, true, false, InteractionPreview::none},
      {"on focused", true, true, true, InteractionPreview::focused},
      {"off pressed", true, false, true, InteractionPreview::pressed},
      {"off", false, false, true, InteractionPreview::none},
      {"on", false, true, true, InteractionPreview::none},
      {"off disabled", false, false, false, InteractionPreview::none},
      {"on disabled", false, true, false, InteractionPreview::none},
  };
  grid->addWidget(caption("native", text, true), 1, 1, 1, 6, Qt::AlignHCenter);
  grid->addWidget(caption("drawn", text, true), 1, 7, 1, 4, Qt::AlignHCenter);
  // Column 0 holds the size names, so state c goes into grid column c + 1.
  for (int c = 0; c < 10; ++c) grid->addWidget(caption(columns[c].name, secondary), 2, c + 1, Qt::AlignHCenter);
  // These names are matched by index to SwitchSizes::allCases, so they must have the same order
  // and at least as many entries.
  const char* sizeNames[] = {"mini", "small", "regular"};
  for (std::size_t r = 0; r < SwitchSizes::allCases.size(); ++r) {
    // Grid rows 0 to 2 hold the appearance's title, the group headings and the state names, so the
    // first size goes into row 3.
    const int row = static_cast<int>(r) + 3;
    grid->addWidget(caption(sizeNames[r], secondary), row, 0, Qt::AlignVCenter);
    for (int c = 0; c < 10; ++c) {
      const Column& col = columns[c];
      auto* holder = new QWidget;
      // A fixed cell gives the three sizes the same pitch, so they can be compared.
      holder->setFixedSize(92, 40);
      // The form, the preview and the enabled flag are set on the holder before its switch is
      // made. Disabling the holder is enough, since Qt disables the children of a disabled parent.
      setVossaRendersNativeControls(holder, col.native);
      setVossaInteractionPreview(holder, col.preview);
      holder->setEnabled(col.enabled);
      // A binding that can be written, as a caller's is (one without a setter takes no focus).
      const Binding<bool> isOn([on = col.on] { return on; }, [](const bool&) {});
      auto* sw = new VossaSwitch({isOn, QStringLiteral("Ultra Hard"), SwitchSizes::allCases[r]}, holder);
      // The holder has no layout, so the switch is centred by hand. A hint of 40 by 20, for
      // example, goes to (92 - 40) / 2 = 26 and (40 - 20) / 2 = 10.
      sw->move((holder->width() - sw->sizeHint().width()) / 2, (holder->height() - sw->sizeHint().height()) / 2);
      grid->addWidget(holder, row, c + 1);
    }
  }
  return renderPanel(root, dark);
}

// A panel drawn at 2x in the light appearance over the same in the dark one.
QImage lightOverDark(QImage (*panel)(bool dark)) {
  // The panel function is called twice and builds a new widget tree each time, so nothing of the
  // light appearance can linger in the dark picture.
  const QImage light = panel(false);
  const QImage dark = panel(true);
  // Width and height are added up in pixels, since both panels already have a ratio of 2. The
  // wider one sets the width, and the white fill shows beside the narrower.
  QImage image(std::max(light.width(), dark.width()), light.height() + dark.height(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(QPointF(0, 0), light);
  // The position is in points and the image height in pixels, hence the halving: a light panel
  // 1000 pixels tall puts the dark one at y = 500.
  p.drawImage(QPointF(0, light.height() / 2.0), dark);
  return image;
}

// ---- Now card, now row, notices and toast

// One appearance: every view in a column as wide as a Today view's content.
QImage nowPanel(bool dark) {
  // The content is laid out for this width alone. It is used again at the end to work out how tall
  // the wrapped text makes the column.
  constexpr int width = 620;
  QWidget root;
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&root, 1.0);
  const QColor text = Palette::textPrimary.color(dark, false, false);
  const QColor secondary = Palette::textSecondary.color(dark, false, false);
  auto* column = new QVBoxLayout(&root);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(12);
  // Adds the label to the column itself and returns nothing, so each call marks the place where
  // the next view goes.
  const auto caption = [&](const QString& words, bool bold = false) {
    auto* label = new QLabel(words);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont(11, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, bold ? text : secondary);
    label->setPalette(palette);
    column->addWidget(label);
  };
  caption(dark ? "dusk (dark)" : "dawn (light)", true);

  // Sample values shared by several views below. The actions do nothing, because the panel is only
  // drawn and never clicked.
  const NowAction endEarly{QStringLiteral("End early"), [] {}};
  const UnlockLine::Value slack{QStringLiteral("Slack is open"), QStringLiteral("9:58")};
  caption("now card: lead, title and detail only (resting)");
  // The empty optionals leave out the parts a card can do without; the next card fills the same
  // places, so the two show the shortest and the fullest form.
  column->addWidget(new NowCard({NowLead::block("moon.stars", IdentityTone::teal), QStringLiteral("Wind Down"),
                                 QStringLiteral("Until 22:30"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, false}));
  caption("now card: every part (active)");
  column->addWidget(new NowCard({NowLead::block("briefcase", IdentityTone::lavender), QStringLiteral("Deep Work"),
                                 QStringLiteral("Until 12:00 · 6 apps, 14 sites"), QStringLiteral("Firm"), endEarly, 0.62,
                                 slack, QStringLiteral("You've stayed off 4 times this morning."), true}));
  caption("now card: focus lead with progress and mode (active)");
  column->addWidget(new NowCard({NowLead::focus(0.35), QStringLiteral("Focus session"),
                                 QStringLiteral("18 minutes left"), QStringLiteral("Gentle"), std::nullopt, 0.65,
                                 std::nullopt, std::nullopt, true}));
  caption("now card: quiet lead, a long title wrapping, a note (resting)");
  column->addWidget(new NowCard(
      {NowLead::quiet("sun.max"),
       QStringLiteral("Nothing is holding right now, and the next Block does not begin until tomorrow morning"),
       QStringLiteral("Morning Focus begins at 8:00"), std::nullopt, NowAction{QStringLiteral("Start focus"), [] {}},
       std::nullopt, std::nullopt,
       QStringLiteral("A long note wraps onto further lines rather than being cut off at the card's edge, however "
                      "much it has to say."),
       false}));

  caption("now rows (in a popover's width)");
  // The rows get a widget of their own with a fixed width of 320, so their text wraps as it would
  // there and not at the panel's 620.
  auto* rows = new QWidget;
  rows->setFixedWidth(320);
  auto* rowColumn = new QVBoxLayout(rows);
  rowColumn->setContentsMargins(0, 0, 0, 0);
  rowColumn->setSpacing(16);
  rowColumn->addWidget(new NowRow({NowLead::block("briefcase", IdentityTone::lavender), QStringLiteral("Deep Work"),
                                   QStringLiteral("Until 12:00"), QStringLiteral("Firm"), 0.62, slack,
                                   QStringLiteral("Next: Lunch break at 12:30"),
                                   QStringLiteral("Deep Work, until 12:00")}));
  rowColumn->addWidget(new NowRow({NowLead::focus(0.8), QStringLiteral("Focus session"),
                                   QStringLiteral("24 minutes left"), std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, QStringLiteral("Focus session, 24 minutes left")}));
  rowColumn->addWidget(new NowRow({NowLead::quiet("moon"), QStringLiteral("All clear"),
                                   QStringLiteral("Nothing is blocked right now"), std::nullopt, std::nullopt,
                                   std::nullopt, QStringLiteral("Next: Wind Down at 21:00"),
                                   QStringLiteral("All clear")}));
  // In a row of their own with a stretch, so their height follows their own width.
  const auto narrowed = [&](QWidget* widget) {
    auto* line = new QHBoxLayout;
    line->addWidget(widget);
    line->addStretch();
    column->addLayout(line);
  };
  narrowed(rows);

  const NowAction fix{QStringLiteral("Open Settings"), [] {}};
  caption("banners: window, with and without a fix (long sentence)");
  column->addWidget(new NoticeBanner({"exclamationmark.circle",
                                      QStringLiteral("Vossa can't see which app is in front."), fix,
                                      NoticeStyle::window}));
  column->addWidget(new NoticeBanner(
      {"lock.shield",
       QStringLiteral("Wind Down is in Ultra Hard mode until 7:00. Its apps, sites and schedule stay as they are "
                      "until then, and this sentence goes on long enough to wrap."),
       std::nullopt, NoticeStyle::window}));
  caption("banners: settings, with and without a fix");
  column->addWidget(new NoticeBanner({"info.circle", QStringLiteral("Chromium needs the Vossa extension to pause sites."),
                                      NowAction{QStringLiteral("Install"), [] {}}, NoticeStyle::settings}));
  column->addWidget(new NoticeBanner({"bell.slash", QStringLiteral("Notifications are off for Vossa."), std::nullopt,
                                      NoticeStyle::settings}));

  caption("fix line; sidebar footers offered 300 and 180 pt; toasts");
  auto* fixLine = new FixLine({QStringLiteral("Blocking is paused: Vossa needs permission."),
                               NowAction{QStringLiteral("Fix"), [] {}}});
  fixLine->setFixedWidth(300);
  narrowed(fixLine);
  auto* footers = new QHBoxLayout;
  footers->setSpacing(24);
  // The same footer at two widths, so both the roomy and the cramped layout can be seen.
  for (int offered : {300, 180}) {
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(offered);
    auto* sidebarColumn = new QVBoxLayout(sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    sidebarColumn->addWidget(new SidebarFooter({QStringLiteral("Vossa needs permission to see apps."),
                                                NowAction{QStringLiteral("Fix"), [] {}}}));
    // The sidebar's extent, so the centring shows.
    vossaHairline(sidebar, 0, Palette::line);
    footers->addWidget(sidebar, 0, Qt::AlignTop);
  }
  footers->addStretch();
  column->addLayout(footers);
  auto* toasts = new QHBoxLayout;
  toasts->setSpacing(24);
  toasts->addWidget(new Toast({QStringLiteral("Deep Work was updated")}), 0, Qt::AlignTop);
  // A toast inside a widget 220 points wide, to show the long sentence wrapping; the one before it
  // takes the width it asks for.
  auto* narrow = new QWidget;
  narrow->setFixedWidth(220);
  auto* narrowColumn = new QVBoxLayout(narrow);
  narrowColumn->setContentsMargins(0, 0, 0, 0);
  narrowColumn->addWidget(new Toast({QStringLiteral("Wind Down has ended for today, and a long sentence wraps")}));
  toasts->addWidget(narrow, 0, Qt::AlignTop);
  toasts->addStretch();
  column->addLayout(toasts);

  // The width comes first because the height of wrapped text follows from it. Once the widgets
  // have been shown and laid out, the column is asked for its height at 620, margins included, and
  // the root is fixed to that, so no wrapped line is cut off.
  root.setFixedWidth(width);
  root.show();
  QApplication::processEvents();
  root.setFixedHeight(column->totalHeightForWidth(width));
  QApplication::processEvents();
  QImage image(root.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The background is painted by the design module's own function with the root's environment,
  // where renderPanel uses a flat fill. That is why this panel does its own rendering.
  VossaBackground::paint(p, QRectF(QPointF(0, 0), QSizeF(root.size())), Palette::bg, environment(&root));
  // The painter must be finished here: root.render opens one of its own on the same image, and a
  // paint device can have only one active painter.
  p.end();
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Places the appearances side by side, unlike lightOverDark. With panels of 620 points, each image
// is 1240 pixels wide, the sheet 2480, and the dark half starts at x = 620 points.
QImage nowSheet() {
  const QImage light = nowPanel(false);
  const QImage dark = nowPanel(true);
  QImage image(light.width() + dark.width(), std::max(light.height(), dark.height()), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(QPointF(0, 0), light);
  p.drawImage(QPointF(light.width() / 2.0, 0), dark);
  return image;
}

QImage switchSheet() { return lightOverDark(switchPanel); }

// ---- Length tiles and the pause frame

std::vector<LengthOption> sheetOptions() {
  // The order matters to callers: veilPanel takes entry 1, the three-minute one, as its sample
  // tile.
  const std::pair<int, const char*> lengths[] = {{1, "Breath"}, {3, "Reset"}, {5, "Longer calm"}};
  std::vector<LengthOption> options;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& [minutes, name] = lengths[i];
    // For i = 1 this gives 3, "3 min", "Reset", "2" and "3 minutes": the number in the fourth
    // place counts positions from 1 and has nothing to do with the minutes.
    options.push_back({minutes, QStringLiteral("%1 min").arg(minutes), QString::fromUtf8(name),
                       QString::number(i + 1), QStringLiteral("%1 minutes").arg(minutes)});
  }
  return options;
}

// The colour is worked out once, when the label is made, and does not follow the widget's scheme
// later. The flag passed in must therefore match the scheme set on the root. Plain text is set
// before the words, so they are not read as markup.
QLabel* sheetText(const QString& words, MacTypeRole role, const VossaColor& color, bool dark) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(words);
  label->setWordWrap(true);
  vossaFont(label, role);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.color(dark, false, false));
  label->setPalette(palette);
  return label;
}

// One pause surface: its backing and light behind a column with an orb, a title, a context line
// and the picker, at the scale of the surface. The orb shows no pool of its own here: the column
// would cut it off at its top edge (the veil's light carries a pool).
QWidget* pauseFrame(const VeilScale& scale, bool room, bool dark, QSize size) {
  // Returned without a parent; the layout the caller adds it to takes ownership.
  auto* frame = new QWidget;
  frame->setFixedSize(size);
  // The scale is set on the frame, above the light, surface and column it holds, so it is in place
  // before any of them is added.
  setEnvironmentEntry(frame, vossaVeilScale, scale);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  // Backing, light and column all share grid cell (0, 0) and lie over one another. Widgets added
  // later are on top, so the scrim has to come before the light, and the column after both.
  if (room) {
    grid->addWidget(new RoomScrim, 0, 0);
    grid->addWidget(new VeilLight(VeilLight::Placement::room), 0, 0);
  } else {
    grid->addWidget(new VeilSurface({Tokens::Radius::macRadiusWindow}), 0, 0);
  }
  auto* column = new VeilColumn([&](QVBoxLayout& stack) {
    stack.addWidget(new Orb(scale.pickerOrb, OrbPose::rest, false));
    stack.addWidget(sheetText(QStringLiteral("Take a breath first"), scale.titleRole, Palette::textPrimary, dark));
    stack.addWidget(sheetText(QStringLiteral("Slack is blocked by Deep Work until 12:00."), scale.contextRole,
                              Palette::textSecondary, dark));
    stack.addWidget(new LengthTilePicker({sheetOptions(), 3, scale.tile, QStringLiteral("Length"), [](int) {}}));
  });
  // Centring lets the column keep its own size; without an alignment the grid would stretch it
  // over the whole frame.
  grid->addWidget(column, 0, 0, Qt::AlignCenter);
  return frame;
}

// One appearance: every tile size in each state, then the veil, tab and room columns.
QImage veilPanel(bool dark) {
  QWidget root;
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&root, 1.0);
  const QColor text = Palette::textPrimary.color(dark, false, false);
  const QColor secondary = Palette::textSecondary.color(dark, false, false);
  // Unlike the caption helper in nowPanel, this one only returns the label, because here captions
  // go into several different layouts.
  const auto caption = [](const QString& words, const QColor& color, bool bold = false) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(words);
    label->setFont(labelFont(11, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
  };
  auto* outer = new QVBoxLayout(&root);
  outer->setContentsMargins(16, 12, 16, 24);
  outer->setSpacing(16);
  outer->addWidget(caption(dark ? "dusk (dark)" : "dawn (light)", text, true));

  auto* tiles = new QGridLayout;
  tiles->setHorizontalSpacing(8);
  tiles->setVerticalSpacing(4);
  outer->addLayout(tiles);
  // A tile's state: selected and pressed are set on the tile itself, while focus is imitated
  // through the preview on its holder.
  struct Column {
    const char* name;
    bool selected, pressed;
    InteractionPreview preview;
  };
  const Column columns[] = {{"selected", true, false, InteractionPreview::none},
                            {"selected, pressed", true, true, InteractionPreview::none},
                            {"pressed", false, true, InteractionPreview::none},
                            {"focused", false, false, InteractionPreview::focused},
                            {"at rest", false, false, InteractionPreview::none}};
  // Matched by index to LengthTileSizes::allCases, so the order must be the same and no size may
  // be without a name.
  const char* sizeNames[] = {"veil", "tab", "room", "breatheWindow"};
  for (int c = 0; c < 5; ++c) tiles->addWidget(caption(columns[c].name, secondary), 0, c + 1, Qt::AlignHCenter);
  // One option serves all the tiles, so they differ only in size and state. It is copied because
  // the list it comes from is gone at the end of this statement.
  const LengthOption option = sheetOptions()[1];
  for (std::size_t r = 0; r < LengthTileSizes::allCases.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    tiles->addWidget(caption(sizeNames[r], secondary), row, 0, Qt::AlignVCenter);
    for (int c = 0; c < 5; ++c) {
      auto* holder = new QWidget;
      holder->setFixedSize(190, 128);
      setVossaInteractionPreview(holder, columns[c].preview);
      auto* tile = new LengthTile({option, columns[c].selected, LengthTileSizes::allCases[r], [] {}}, holder);
      // The holder has no layout, so the tile gets the size it asks for, centred by hand. A hint
      // of 150 by 100 in the 190 by 128 cell would be placed at (20, 14).
      const QSize s = tile->sizeHint();
      tile->setGeometry((holder->width() - s.width()) / 2, (holder->height() - s.height()) / 2, s.width(), s.height());
      tile->setDown(columns[c].pressed);
      tiles->addWidget(holder, row, c + 1);
    }
  }
  // Columns 0 to 5 are in use. The empty sixth takes up the spare width, which keeps the tiles
  // together on the left when the frames below make the panel wider.
  tiles->setColumnStretch(6, 1);

  auto* frames = new QHBoxLayout;
  frames->setSpacing(24);
  outer->addLayout(frames);
  const std::tuple<const char*, VeilScale, bool, QSize> surfaces[] = {
      {"veil", VeilScale::veil, false, {600, 560}},
      {"tab", VeilScale::tab, false, {600, 560}},
      {"room", VeilScale::room, true, {720, 640}}};
  for (const auto& [name, scale, room, size] : surfaces) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(6);
    stack->addWidget(caption(name, secondary));
    stack->addWidget(pauseFrame(scale, room, dark, size));
    // The room frame is 640 tall and the other two 560, so the stretch keeps the shorter ones and
    // their captions at the top.
    stack->addStretch();
    frames->addLayout(stack);
  }
  frames->addStretch();
  return renderPanel(root, dark);
}

QImage veilSheet() { return lightOverDark(veilPanel); }

// ---- Popover parts, numbers and settings rows

// One appearance: Breathe Now buttons in both placements and every preview, popover rows, a
// popover with a footer, numbers in both styles, and a settings section unlocked and locked.
QImage partsPanel(bool dark) {
  QWidget root;
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&root, 1.0);
  const QColor text = Palette::textPrimary.color(dark, false, false);
  const QColor secondary = Palette::textSecondary.color(dark, false, false);
  const auto caption = [&](const QString& words, const QColor& color, bool bold = false) {
    auto* label = new QLabel(words);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont(11, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
  };
  const auto previewed = [](QWidget* part, InteractionPreview preview) {
    // Wraps a part so that a preview applies to it alone, and returns the holder, which owns the
    // part. Callers set the width on the holder: at 300, the margins of 6 on each side leave 288
    // for the part.
    auto* holder = new QWidget;
    setVossaInteractionPreview(holder, preview);
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(6, 6, 6, 6);
    box->addWidget(part);
    return holder;
  };
  // Indexed together with InteractionPreviews::allCases in the loop below, so it must follow the
  // same order and cover every case.
  const char* previewNames[] = {"none", "hover", "pressed", "focused"};

  auto* grid = new QGridLayout(&root);
  grid->setContentsMargins(16, 12, 16, 16);
  grid->setHorizontalSpacing(28);
  grid->setVerticalSpacing(8);
  grid->addWidget(caption(dark ? "dusk (dark)" : "dawn (light)", text, true), 0, 0, 1, 3);

  // Breathe Now: popover placement (300 pt wide) and window placement, one row per preview.
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(4);
  for (std::size_t i = 0; i < InteractionPreviews::allCases.size(); ++i) {
    const InteractionPreview preview = InteractionPreviews::allCases[i];
    buttons->addWidget(caption(QStringLiteral("Breathe Now, preview %1").arg(previewNames[i]), secondary));
    auto* popover = previewed(new BreatheNowButton({QStringLiteral("Breathe now"), QStringLiteral("1 min"),
                                                    QStringLiteral("⌃⌥⌘B"), BreatheNowPlacement::popover, [] {}}),
                              preview);
    popover->setFixedWidth(300);
    buttons->addWidget(popover);
    // Aligned left, so the button keeps its own width and is not stretched to the width of the
    // column like the popover form.
    buttons->addWidget(previewed(new BreatheNowButton({QStringLiteral("Breathe now"), std::nullopt, std::nullopt,
                                                       BreatheNowPlacement::window, [] {}}),
                                 preview),
                       0, Qt::AlignLeft);
  }
  buttons->addWidget(caption("popover, wrapping", secondary));
  auto* wrapping = previewed(new BreatheNowButton({QStringLiteral("Breathe now"),
                                                   QStringLiteral("three calm minutes before Evening starts"),
                                                   QStringLiteral("⌃⌥⌘B"), BreatheNowPlacement::popover, [] {}}),
                             InteractionPreview::none);
  wrapping->setFixedWidth(300);
  buttons->addWidget(wrapping);
  buttons->addWidget(caption("popover rows: none, hover, pressed, focused", secondary));
  for (std::size_t i = 0; i < InteractionPreviews::allCases.size(); ++i) {
    // Shortcuts alternate: even entries have one and odd entries have none, so both layouts appear
    // among the four states. The empty optional is written with its type because nullopt and a
    // QString have no common type for the conditional.
    auto* row = previewed(new PopoverRow({QStringLiteral("Open Vossa"), i % 2 ? std::optional<QString>() : QStringLiteral("⌘O"), [] {}}),
                          InteractionPreviews::allCases[i]);
    row->setFixedWidth(300);
    buttons->addWidget(row);
  }
  buttons->addStretch();
  grid->addLayout(buttons, 1, 0);

  // A popover with every part and a footer.
  auto* popover = new QVBoxLayout;
  popover->addWidget(caption("popover content with a footer", secondary));
  popover->addWidget(new PopoverContent({
      new BreatheNowButton({QStringLiteral("Breathe now"), QStringLiteral("1 min"), QStringLiteral("⌃⌥⌘B"),
                            BreatheNowPlacement::popover, [] {}}),
      new TodayNumbers({{{QStringLiteral("min"), QStringLiteral("12"), QStringLiteral("min breathed")},
                         {QStringLiteral("breaths"), QStringLiteral("84"), QStringLiteral("breaths")},
                         {QStringLiteral("stayed"), std::nullopt, QStringLiteral("times you stayed off")}},
                        NumbersStyle::popover, QStringLiteral("12 minutes breathed, 84 breaths")}),
      new Hairline,
      new PopoverRow({QStringLiteral("Start a focus session"), QStringLiteral("⌘F"), [] {}}),
      new PopoverRow({QStringLiteral("Pause blocking for 5 minutes"), std::nullopt, [] {}}),
      new PopoverRow({QStringLiteral("Open Vossa"), QStringLiteral("⌘O"), [] {}}),
      new PopoverRow({QStringLiteral("Quit"), QStringLiteral("⌘Q"), [] {}}),
      new PopoverFooter({QStringLiteral("Vossa keeps blocking while this popover is closed.")}),
  }));
  popover->addStretch();
  grid->addLayout(popover, 1, 1);

  // Numbers in a window, and a settings section unlocked and locked.
  auto* right = new QVBoxLayout;
  right->setSpacing(8);
  right->addWidget(caption("numbers, window style", secondary));
  // The last number has no value, so the sheet also shows how a missing figure looks next to
  // filled ones.
  auto* numbers = new TodayNumbers({{{QStringLiteral("min"), QStringLiteral("12"), QStringLiteral("minutes breathed")},
                                     {QStringLiteral("breaths"), QStringLiteral("1,204"), QStringLiteral("breaths")},
                                     {QStringLiteral("stayed"), std::nullopt, QStringLiteral("times you stayed off your apps")}},
                                    NumbersStyle::window, QStringLiteral("12 minutes breathed, 1,204 breaths")});
  numbers->setFixedWidth(440);
  right->addWidget(numbers);
  for (const bool locked : {false, true}) {
    right->addSpacing(8);
    right->addWidget(caption(locked ? "settings, locked" : "settings", secondary));
    // A binding with no storage: it always reads as true and drops what is written, which is
    // enough for a picture. Its lambdas capture nothing, so the switch may outlive this pass of
    // the loop.
    const Binding<bool> on([] { return true; }, [](const bool&) {});
    auto* section = new SettingsSection(
        {QStringLiteral("Blocking")},
        {new SettingsRow({QStringLiteral("Block in private windows"), std::nullopt, false},
                         new VossaSwitch({on, QStringLiteral("Block in private windows"), SwitchSize::small})),
         new SettingsRow({QStringLiteral("Ultra Hard"), QStringLiteral("Needs the helper to be allowed in Settings"), true},
                         new VossaSwitch({Binding<bool>::constant(false), QStringLiteral("Ultra Hard"), SwitchSize::small})),
         new SettingsRow({QStringLiteral("Grace before a Block starts"), QStringLiteral("A gentle nudge first"), false},
                         new SettingsValue({QStringLiteral("5 minutes")})),
         new SettingsRow(QStringLiteral("Version"), QStringLiteral("1.0 (1)"))});
    section->setFixedWidth(440);
    // The lock is set on the section, not on its rows, so one entry covers the whole group. Both
    // sections are otherwise built from the same code and differ only in this.
    if (locked) setEnvironmentEntry(section, vossaSettingsLocked, true);
    right->addWidget(section);
  }
  right->addStretch();
  grid->addLayout(right, 1, 2);

  // Let the rows' highlights finish fading in before the picture is taken.
  root.show();
  // The event loop is run for 400 ms of real time, since the fades need time to pass; the two
  // short rounds of events in renderPanel would not wait for them. The root is already visible
  // when renderPanel shows it again, which does no harm.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return renderPanel(root, dark);
}

QImage partsSheet() { return lightOverDark(partsPanel); }
#include "RowsSheet.inc"

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform while it is constructed. The
  // last argument of 0 keeps a value already set by the caller.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  registerSystemFonts();
  // Only the first candidate folder that has font files is used. This needs the QApplication and
  // must be done before the first sheet is drawn; if no folder matches, the program carries on
  // with the fonts it has.
  for (const auto& resources : vossa::resourceFolderCandidates()) {
    if (!LanguageType::fontFiles(resources + "/Fonts").empty()) {
      LanguageType::registerFonts(resources + "/Fonts");
      break;
    }
  }
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("design-sheet.png");

  const auto rows = paletteRows();
  // Name column, three swatch steps and the margins: 12 + 120 + 3 * 72 + 8 = 356 pixels. The
  // picture is then 2 * 356 + 320 = 1032 pixels wide.
  const int panelWidth = 12 + nameWidth + 3 * (swatchWidth + columnGap) + 8;
  const int panelHeight = headerHeight + static_cast<int>(rows.size()) * rowHeight + 12;
  const int curveWidth = 320;
  // Whole-number division may leave up to three pixels over, which the last plot takes. With 31
  // rows the panel is 48 + 682 + 12 = 742 tall, giving three plots of 185 and one of 187.
  const int curveHeight = panelHeight / 4;

  QImage image(2 * panelWidth + curveWidth, panelHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The braces end the painter before the image is saved, since an image must not still be being
    // painted when it is copied or written.
    QPainter p(&image);
    drawPalettePanel(p, QRect(0, 0, panelWidth, panelHeight), true, rows);
    drawPalettePanel(p, QRect(panelWidth, 0, panelWidth, panelHeight), false, rows);

    const QRect column(2 * panelWidth, 0, curveWidth, panelHeight);
    // These have to be named variables: drawCurve takes a pointer to the curve, and both stay
    // alive until the plots are done.
    const QEasingCurve breath = VossaMotion::breathCurve.easingCurve();
    const QEasingCurve fade = VossaMotion::fadeCurve.easingCurve();
    // The plots run over 0 to 1, so the curves that depend on time scale x themselves: for the
    // cue, x = 0.5 stands for 2 of 4 seconds. Those two have no Qt curve to compare with and pass
    // a null pointer.
    drawCurve(p, QRect(column.left(), 0, curveWidth, curveHeight), "breath curve (dots: QEasingCurve)",
              [](double x) { return VossaMotion::breathCurve.value(x); }, &breath, "progress");
    drawCurve(p, QRect(column.left(), curveHeight, curveWidth, curveHeight), "fade curve (dots: QEasingCurve)",
              [](double x) { return VossaMotion::fadeCurve.value(x); }, &fade, "progress");
    drawCurve(p, QRect(column.left(), 2 * curveHeight, curveWidth, curveHeight), "cue opacity, 4 s phase",
              [](double x) { return VossaMotion::cueOpacity(x * 4, 4); }, nullptr, "0 ... 4 s");
    drawCurve(p, QRect(column.left(), 3 * curveHeight, curveWidth, panelHeight - 3 * curveHeight),
              "menu-bar breath, 22 s", [](double x) { return VossaMotion::menuBarBreath(x * 22, false); }, nullptr,
              "0 ... 22 s");
  }
  // Pairs each file suffix with the function that makes its picture. The entries are called one by
  // one in the loop below, so a later sheet is not built if an earlier one fails. The first only
  // hands back the image painted above, by reference, and has an empty suffix.
  const std::pair<const char*, std::function<QImage()>> sheets[] = {
      {"", [&image] { return image; }},
      {"-type", typeSheet},
      {"-components", componentsSheet},
      {"-switch", switchSheet},
      {"-now", nowSheet},
      {"-veil", veilSheet},
      {"-parts", partsSheet},
      {"-rows", rowsSheet},
      {"-steps", veilStepsSheet},
      {"-gallery", gallerySheet},
      {"-modes", modeCardsSheet},
  };
  QString stem = output;
  // Only a .png ending is removed, in upper or lower case. For out.PNG the palette is written to
  // out.PNG as given and the others to out-type.png and so on; a name with another ending is used
  // whole as the stem.
  if (stem.endsWith(".png", Qt::CaseInsensitive)) stem.chop(4);
  for (const auto& [suffix, sheet] : sheets) {
    const QString file = suffix[0] ? stem + suffix + ".png" : output;
    // The picture is drawn, saved and dropped in one step, so the large images are not all held at
    // once. A failed save ends the run with exit code 1 and leaves the files already written; a
    // path is printed only after its save succeeded.
    if (!sheet().save(file)) {
      std::fprintf(stderr, "vossa-design-sheet: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  return 0;
}
