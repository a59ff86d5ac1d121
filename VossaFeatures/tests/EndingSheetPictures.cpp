// The ending sheet's four variants, 520 points wide as the host shows them, written to
// review/ending-sheet.png for a person to look at: the emergency exit's breath frozen 30 s into its
// calm minute (a half ring and a still orb) and the end-early question over Deep Work, then the
// none-left and the ended notices; in the light and the dark appearance, and in the light one again
// at the system text scale 1.4. Run with VOSSA_LANGUAGE=de for the German texts.

#include <VossaFeatures/EndingSheet.h>

#include <support/EndingKit.h>
#include <ComponentTesting.h>

#include <VossaAppCore/Router.h>
#include <VossaBreathing/SessionScript.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace testing_support = design::testing_support;
using appcore::Router;

QImage page(bool dark, double textScale) {
  endingtest::EndingKit ultra(appcore::Seed::ultraHard);
  ultra.breathing->scriptFor = [](const domain::SessionKey& key) { return breathtest::calmMinute(key); };
  endingtest::EndingKit firm(appcore::Seed::firm);
  endingtest::EndingKit none(appcore::Seed::ultraHard);
  none.useExits(2);

  auto root = testing_support::host(dark);
  design::setVossaSystemTextScale(root.get(), textScale);
  auto* grid = new QGridLayout(root.get());
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setSpacing(16);
  const auto close = [] {};
  const std::vector<EndingSheet*> sheets{
      EndingSheet::make(Router::Sheet::emergencyExit(ultra.deepWork(), std::nullopt), ultra.model(), close,
                        SheetPreview::breathAt(30)),
      EndingSheet::make(Router::Sheet::endEarly(firm.deepWork(), std::nullopt), firm.model(), close,
                        SheetPreview::confirm()),
      EndingSheet::make(Router::Sheet::emergencyExit(none.deepWork(), std::nullopt), none.model(), close),
      EndingSheet::make(Router::Sheet::endEarly(std::nullopt, std::nullopt), firm.model(), close),
  };
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    grid->addWidget(sheets[i], static_cast<int>(i / 2), static_cast<int>(i % 2), Qt::AlignTop);
    sheets[i]->setFixedWidth(EndingSheet::width);
  }
  QApplication::processEvents();
  for (EndingSheet* sheet : sheets) sheet->setFixedHeight(sheet->heightForWidth(EndingSheet::width));
  root->adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  QImage image = testing_support::picture(*root, 2);
  root.reset();  // the sheets go before their models
  return image;
}

TEST(EndingSheetPictures, FourVariantsInBothAppearances) {
  const std::vector<QImage> pages{page(false, 1.0), page(true, 1.0), page(false, 1.4)};
  for (const QImage& p : pages) EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(testing_support::saveReview(pages, QStringLiteral("ending-sheet.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
