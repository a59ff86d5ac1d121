// The focus sheet, 520 points wide as the host shows it, written to review/focus-sheet.png for a
// person to look at: the form over two lists in firm mode with Ultra Hard mode on and the arrival
// breath chosen, the form with no list (Start waiting, the reason shown) in gentle mode, and the
// arriving variant a few seconds into its breath; in the light and the dark appearance, and in the
// light one again at the system text scale 1.4. Run with VOSSA_LANGUAGE=de for the German texts.

#include <VossaFeatures/FocusSheet.h>

#include <support/FocusKit.h>
#include <ComponentTesting.h>

#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace testing_support = design::testing_support;
using domain::FocusSetup;
using domain::Mode;
using Duration = domain::FocusSession::Duration;

QImage page(bool dark, double textScale) {
  focustest::FocusKit k;
  k.breathing->scriptFor = [](const domain::SessionKey& key) { return breathtest::calmMinute(key); };
  const std::vector<UUID> two{k.seeded.list(domain::ReadyMadeListID::social).id, k.oneApp.id};

  auto root = testing_support::host(dark);
  design::setVossaSystemTextScale(root.get(), textScale);
  auto* row = new QHBoxLayout(root.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  const auto close = [] {};
  const std::vector<FocusSheet*> sheets{
      new FocusSheet(k.model(), close, FocusSetup(Duration::medium, two, Mode::firm, true, true)),
      new FocusSheet(k.model(), close, FocusSetup(Duration::short_, {}, Mode::gentle, false, false)),
      new FocusSheet(k.model(), close, FocusSetup(Duration::short_, {k.oneApp.id}, Mode::firm, false, true)),
  };
  for (FocusSheet* sheet : sheets) {
    row->addWidget(sheet, 0, Qt::AlignTop);
    sheet->setFixedWidth(FocusSheet::width);
  }
  QApplication::processEvents();
  sheets[2]->start();
  k.advance(12);
  QApplication::processEvents();
  for (FocusSheet* sheet : sheets) sheet->setFixedHeight(sheet->heightForWidth(FocusSheet::width));
  root->adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  QImage image = testing_support::picture(*root, 2);
  root.reset();  // the sheets go before their model
  return image;
}

TEST(FocusSheetPictures, FormAndArrivalInBothAppearances) {
  const std::vector<QImage> pages{page(false, 1.0), page(true, 1.0), page(false, 1.4)};
  for (const QImage& p : pages) EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(testing_support::saveReview(pages, QStringLiteral("focus-sheet.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
