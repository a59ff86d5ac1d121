// Sheets framed by the scaffold, written to review/sheet-scaffold.png for a person to look at, in
// the light and the dark appearance, 520 points wide: the arrival breath (subtitle, a breath frozen
// 30 s into a calm minute with its caption, one default button at the trailing end) and a scrolling
// body with a section title, a cancel and a default button. A third page shows the arrival at the
// system text scale 1.4. Run with VOSSA_LANGUAGE=de for the German texts.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/SheetScaffold.h>

#include <support/BreathKit.h>
#include <ComponentTesting.h>

#include <VossaBreathing/SessionScript.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Sheets = copy::Copy::Sheets;
namespace testing_support = design::testing_support;

QString qt(const std::string& text) { return QString::fromStdString(text); }

breathing::SessionScript minute(const domain::SessionKey& key) {
  return breathtest::calmMinute(
      key, {breathing::CaptionMarker{28, 34, "Let the breath fill you, slowly, from the belly up."}});
}

SheetScaffold* arrival(const std::shared_ptr<BreathPlayerModel>& player) {
  return new SheetScaffold(qt(Sheets::arriveTitle()), qt(Sheets::arriveDetail()), false, false,
                           std::make_unique<SheetBreath>(player, 30.0),
                           {new SheetFlexibleSpace, new SheetDefaultButton(qt(Sheets::startNow()), [] {})});
}

SheetScaffold* scrolling() {
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new SheetSectionTitle(qt(Sheets::length())));
  for (int i = 0; i < 6; ++i) {
    auto* line = new design::RoleText(design::MacTypeRole::body, std::nullopt, design::Palette::textPrimary,
                                      design::RoleText::Wrap::lines);
    line->setText(qt(Sheets::focusFirm()));
    column->addWidget(line);
  }
  column->addWidget(new SheetSectionTitle(qt(Sheets::howFirm())));
  return new SheetScaffold(qt(Sheets::focusTitle()), std::nullopt, true, false, std::move(body),
                           {new SheetFlexibleSpace, new SheetCancelButton(qt(Sheets::cancel()), [] {}),
                            new SheetDefaultButton(qt(Sheets::startFocus()), [] {})});
}

QImage page(bool dark, double textScale, const std::shared_ptr<BreathPlayerModel>& player) {
  auto root = testing_support::host(dark);
  design::setVossaSystemTextScale(root.get(), textScale);
  auto* row = new QHBoxLayout(root.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  SheetScaffold* first = arrival(player);
  SheetScaffold* second = scrolling();
  for (SheetScaffold* sheet : {first, second}) {
    sheet->setFixedWidth(520);
    row->addWidget(sheet, 0, Qt::AlignTop);
  }
  second->setFixedHeight(420);
  first->setFixedHeight(first->heightForWidth(520));
  root->adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  return testing_support::picture(*root, 2);
}

TEST(SheetScaffoldPictures, ArrivalAndAScrollingBodyInBothAppearances) {
  breathtest::BreathKit k;
  k.breathing->scriptFor = minute;
  appcore::AppModel& model = k.start();
  auto player = BreathPlayerModel::make({domain::BreathStyle::calm, domain::BreathLength::one},
                                        domain::BreathEntry::arrive, model);
  player->session().setCaptionsOn(true);
  const std::vector<QImage> pages{page(false, 1.0, player), page(true, 1.0, player), page(false, 1.4, player)};
  for (const QImage& p : pages) EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(testing_support::saveReview(pages, QStringLiteral("sheet-scaffold.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
