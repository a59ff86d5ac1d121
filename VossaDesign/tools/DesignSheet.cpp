// vossa-design-sheet: renders the palette in both appearances with its contrast and solid
// variants, and the motion curves, to a PNG for review; and every type role in English and in
// Japanese to a second PNG beside it (<output>-type.png).
//
//   QT_QPA_PLATFORM=offscreen vossa-design-sheet [output.png]

#include <VossaDesign/Motion.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace vossa::design;

namespace {

constexpr int rowHeight = 22;
constexpr int nameWidth = 120;
constexpr int swatchWidth = 64;
constexpr int columnGap = 8;
constexpr int headerHeight = 48;

struct Row {
  std::string name;
  std::function<QColor(bool dark, bool contrast, bool solid)> color;
};

std::vector<Row> paletteRows() {
  std::vector<Row> rows;
  for (const auto& [name, color] : Palette::all)
    rows.push_back({std::string(name), [c = color](bool d, bool hc, bool rt) { return c.color(d, hc, rt); }});
  for (IdentityTone tone : IdentityTones::allCases) {
    const VossaColor c = Palette::identity(tone);
    rows.push_back({std::string(c.name()), [c](bool d, bool hc, bool rt) { return c.color(d, hc, rt); }});
  }
  rows.push_back({"pressed-capsule",
                  [](bool d, bool hc, bool) { return toQColor(PressedCapsuleFill::rgba(d, hc)); }});
  return rows;
}

QFont labelFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// One appearance: a column of names and three swatch columns (plain, high contrast, solid).
void drawPalettePanel(QPainter& p, QRect area, bool dark, const std::vector<Row>& rows) {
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
    const int x = area.left() + 12 + nameWidth + c * (swatchWidth + columnGap);
    p.drawText(QRect(x, area.top() + 30, swatchWidth, 14), Qt::AlignHCenter, columns[c]);
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = area.top() + headerHeight + static_cast<int>(r) * rowHeight;
    p.setPen(text);
    p.drawText(QRect(area.left() + 12, y, nameWidth - 4, rowHeight - 4), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(rows[r].name));
    for (int c = 0; c < 3; ++c) {
      const int x = area.left() + 12 + nameWidth + c * (swatchWidth + columnGap);
      const QRectF swatch(x, y + 2, swatchWidth, rowHeight - 6);
      QPainterPath path;
      path.addRoundedRect(swatch, 4, 4);
      // A hatch under each swatch shows how much of what lies beneath shines through.
      p.fillPath(path, QBrush(secondary, Qt::BDiagPattern));
      p.fillPath(path, rows[r].color(dark, c == 1, c == 2));
      p.setPen(QPen(Palette::line.color(dark, false, false), 1));
      p.drawPath(path);
    }
  }
}

// A unit plot of f over 0...1 with optional sample dots of a QEasingCurve.
void drawCurve(QPainter& p, QRect area, const QString& title, const std::function<double(double)>& f,
               const QEasingCurve* dots, const QString& xLabel) {
  const QColor text = Palette::textPrimary.color(false, false, false);
  p.fillRect(area, Palette::surface1.color(false, false, false));
  p.setPen(text);
  p.setFont(labelFont(12, true));
  p.drawText(area.adjusted(8, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, title);
  p.setFont(labelFont(10));
  p.setPen(Palette::textSecondary.color(false, false, false));
  p.drawText(area.adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom, xLabel);

  const QRectF plot = QRectF(area).adjusted(28, 26, -12, -22);
  p.setPen(QPen(Palette::line.color(false, true, false), 1));
  p.drawRect(plot);
  for (double g : {0.25, 0.5, 0.75}) {
    p.drawLine(QPointF(plot.left() + g * plot.width(), plot.top()), QPointF(plot.left() + g * plot.width(), plot.bottom()));
    p.drawLine(QPointF(plot.left(), plot.bottom() - g * plot.height()), QPointF(plot.right(), plot.bottom() - g * plot.height()));
  }
  auto point = [&](double x, double y) { return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height()); };

  QPainterPath path;
  constexpr int steps = 400;
  for (int i = 0; i <= steps; ++i) {
    const double x = static_cast<double>(i) / steps;
    if (i == 0)
      path.moveTo(point(x, f(x)));
    else
      path.lineTo(point(x, f(x)));
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Palette::accentText.color(false, false, false), 2));
  p.drawPath(path);
  if (dots) {
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::noticeIcon.color(false, false, false));
    for (int i = 0; i <= 20; ++i) {
      const double x = i / 20.0;
      p.drawEllipse(point(x, dots->valueForProgress(x)), 2.5, 2.5);
    }
    p.setBrush(Qt::NoBrush);
  }
}

// Every type role at the actual size and a system scale of 1, with its metrics, set once in
// English and once in Japanese (the bundled rounded face, the mincho fallback, wider lines).
QImage typeSheet() {
  const LanguageFaces english{false, false};
  const LanguageFaces japanese{true, LanguageType::canLoadFace(LanguageType::postScriptName(FontWeight::regular))};
  constexpr double margin = 16;
  constexpr double infoWidth = 240;
  constexpr double columnWidth = 760;

  double height = 56;
  for (MacTypeRole role : MacTypeRoles::allCases)
    height += metrics(role, BiggerText::actualSize, 1.0).leading(true) + 10;
  QImage image(static_cast<int>(2 * margin + infoWidth + 2 * columnWidth), static_cast<int>(height + margin),
               QImage::Format_ARGB32_Premultiplied);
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
    const bool numeral = m.tabularDigits;
    const double rowHeight = m.leading(true);
    p.setPen(secondary);
    p.setFont(labelFont(11));
    const auto& s = m.spec;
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  registerSystemFonts();
  for (const auto& resources : resourceFolderCandidates()) {
    if (!LanguageType::fontFiles(resources + "/Fonts").empty()) {
      LanguageType::registerFonts(resources + "/Fonts");
      break;
    }
  }
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("design-sheet.png");

  const auto rows = paletteRows();
  const int panelWidth = 12 + nameWidth + 3 * (swatchWidth + columnGap) + 8;
  const int panelHeight = headerHeight + static_cast<int>(rows.size()) * rowHeight + 12;
  const int curveWidth = 320;
  const int curveHeight = panelHeight / 4;

  QImage image(2 * panelWidth + curveWidth, panelHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    drawPalettePanel(p, QRect(0, 0, panelWidth, panelHeight), true, rows);
    drawPalettePanel(p, QRect(panelWidth, 0, panelWidth, panelHeight), false, rows);

    const QRect column(2 * panelWidth, 0, curveWidth, panelHeight);
    const QEasingCurve breath = VossaMotion::breathCurve.easingCurve();
    const QEasingCurve fade = VossaMotion::fadeCurve.easingCurve();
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
  if (!image.save(output)) {
    std::fprintf(stderr, "vossa-design-sheet: cannot write %s\n", output.toLocal8Bit().constData());
    return 1;
  }
  std::printf("%s\n", output.toLocal8Bit().constData());

  QString typeOutput = output;
  if (typeOutput.endsWith(".png", Qt::CaseInsensitive)) typeOutput.chop(4);
  typeOutput += "-type.png";
  if (!typeSheet().save(typeOutput)) {
    std::fprintf(stderr, "vossa-design-sheet: cannot write %s\n", typeOutput.toLocal8Bit().constData());
    return 1;
  }
  std::printf("%s\n", typeOutput.toLocal8Bit().constData());
  return 0;
}
