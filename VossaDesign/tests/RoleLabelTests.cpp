/*
 * Draws the same text twice, once through RoleLabel and once through a stock QLabel, and compares
 * the two pictures pixel by pixel. Each case builds the pair in a fresh window, then changes text,
 * opacity and width on that one pair, so a picture left over from an earlier step would show as a
 * difference from the QLabel.
 */
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include "../src/RoleLabel.h"
#include "ComponentTesting.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>


using namespace vossa::design;
using namespace vossa::design::role_label_detail;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

class RoleLabelTest : public DesignTest {};

// A label that keeps its drawn text as a picture (large glyphs, or asked to) looks as the plain
// label of its font, colour and alignment, and follows its text, colour and size.
TEST_F(RoleLabelTest, ATextDrawnFromItsPictureLooksAsTheLabelDrawsIt) {
  struct Case {
    const char* name;
    MacTypeRole role;
    bool keeps;
    Qt::Alignment alignment;
    bool wrap;
    int pixelsPerPoint;
  };
  const Case cases[] = {
      {"large glyphs, centred and wrapped", MacTypeRole::veilCue, false, Qt::AlignHCenter | Qt::AlignTop, true, 2},
      {"small text kept, at the left", MacTypeRole::callout, true, Qt::AlignLeft | Qt::AlignVCenter, false, 2},
      {"large glyphs at 4x, at the right", MacTypeRole::title3, false, Qt::AlignRight | Qt::AlignVCenter, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = host();
    auto* label = new RoleLabel(c.role, std::nullopt, Palette::textPrimary, window.get());
    label->setKeepsPicture(c.keeps);
    label->setAlignment(c.alignment);
    label->setWordWrap(c.wrap);
    auto* plain = new QLabel(window.get());
    plain->setTextFormat(Qt::PlainText);
    plain->setAlignment(c.alignment);
    plain->setWordWrap(c.wrap);
    const auto compare = [&](const QString& text, double opacity, int width) {
      label->setPlainText(text);
      label->setColor(Palette::textPrimary, opacity);
      plain->setText(text);
      // Font and colour are read back from the label under test, after its text and colour are
      // set, so the comparison judges only how the text is drawn and not which font or colour the
      // role gives.
      plain->setFont(label->font());
      QPalette palette = plain->palette();
      palette.setColor(QPalette::WindowText, label->shownColor());
      plain->setPalette(palette);
      label->setGeometry(0, 0, width, 140);
      plain->setGeometry(0, 0, width, 140);
      QApplication::processEvents();
      const QImage own = picture(*label, c.pixelsPerPoint);
      // Drawn over a clear picture and then blended, a pixel may round one level apart.
      EXPECT_LE(largestDifference(own, picture(*plain, c.pixelsPerPoint)), 1)
          << text.toStdString() << ", opacity " << opacity << ", width " << width;
      return own;
    };
    const QImage first = compare(QStringLiteral("Breathe in"), 1, 300);
    // The new text must also change the picture: two blank drawings would agree with each other
    // and pass the comparison above.
    EXPECT_NE(compare(QStringLiteral("Breathe out slowly, and again"), 1, 300), first);
    compare(QStringLiteral("Breathe out slowly, and again"), 0.4, 300);
    // From here one thing changes at a time: first the opacity, 1 to 0.4, then the width, 300 to
    // 180, with the text left alone.
    compare(QStringLiteral("Breathe out slowly, and again"), 0.4, 180);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
