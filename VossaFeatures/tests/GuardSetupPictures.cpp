// The guard's pages and card written to review/guard-setup.png for a person to look at, 520 points
// wide in the light and the dark appearance: explain, waiting and done for an administrator, the
// same three for a standard account, failed, and the card for both accounts. A last page shows the
// standard account's pages at the system text scale 1.4. Run with VOSSA_LANGUAGE=de for German.

#include <VossaFeatures/GuardSetupSheet.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <ComponentTesting.h>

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

QImage page(appcore::AppModel& admin, appcore::AppModel& standard, bool dark, double textScale, bool onlyStandard) {
  auto root = testing_support::host(dark);
  design::setVossaSystemTextScale(root.get(), textScale);
  auto* grid = new QGridLayout(root.get());
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setSpacing(16);
  int column = 0;
  for (appcore::AppModel* model : {&admin, &standard}) {
    if (onlyStandard && model == &admin) continue;
    int row = 0;
    for (GuardSetupStep step : {GuardSetupStep::explain, GuardSetupStep::waiting, GuardSetupStep::done}) {
      auto* sheet = new GuardSetupSheet(GuardSetupModel::make(*model, step, 1), [] {}, false);
      sheet->setFixedWidth(520);
      grid->addWidget(sheet, row++, column, Qt::AlignTop);
    }
    auto* card = new GuardCard(model == &admin, [] {});
    card->setFixedWidth(472);
    grid->addWidget(card, row++, column, Qt::AlignTop);
    if (model == &standard) {
      auto* failed = new GuardSetupSheet(GuardSetupModel::make(*model, GuardSetupStep::failed, 1), [] {}, false);
      failed->setFixedWidth(520);
      grid->addWidget(failed, row++, column, Qt::AlignTop);
    }
    ++column;
  }
  root->adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  for (auto* sheet : testing_support::descendants<GuardSetupSheet>(*root)) sheet->setFixedHeight(sheet->heightForWidth(520));
  // Its whole size: adjustSize() would keep a window within the (small) offscreen screen.
  root->resize(root->layout()->totalMinimumSize().expandedTo(root->sizeHint()));
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  return testing_support::picture(*root, 2);
}

TEST(GuardSetupPictures, EveryPageAndTheCardForBothAccounts) {
  appcore::modeltest::AppModelKit adminKit;
  adminKit.setup->setAdministrator(true);
  auto admin = adminKit.makeModel();
  appcore::modeltest::AppModelKit standardKit;
  standardKit.setup->setAdministrator(false);
  auto standard = standardKit.makeModel();
  const std::vector<QImage> pages{page(*admin, *standard, false, 1.0, false), page(*admin, *standard, true, 1.0, false),
                                  page(*admin, *standard, false, 1.4, true)};
  for (const QImage& p : pages) EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(testing_support::saveReview(pages, QStringLiteral("guard-setup.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
