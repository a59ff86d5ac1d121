// The Block sheet drawn in both appearances for a person to look at (review/block-editor.png): a new
// Block after a save without a name or lists, Work while it runs firm (guarded, the chips locked),
// Work in Ultra Hard mode (read-only) and a stored Ultra Hard Block being switched off. In German at
// a text scale of 1.4 when VOSSA_LANGUAGE and VOSSA_TEXT_SCALE say so.

#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <ComponentTesting.h>
#include <support/BlockKit.h>
#include <support/InterfaceLanguage.h>
#include <support/ReviewPictures.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using domain::Block;
using domain::Mode;
using featuretest::BlockKit;

double textScale() {
  const char* scale = std::getenv("VOSSA_TEXT_SCALE");
  return scale ? std::strtod(scale, nullptr) : 1.0;
}

constexpr int sheetWidth = 560;
constexpr int sheetHeight = 820;

// The kit's model with Work (over two lists) and an Ultra Hard Block on Saturdays.
struct PictureModel {
  BlockKit kit;
  const domain::AppList reading = appcore::modeltest::siteList("Reading", {"news.example", "longreads.example"});
  const domain::AppList social = appcore::modeltest::siteList("Social", {"x.example", "y.example"});
  UUID weekend;

  explicit PictureModel(Mode workMode, bool workUltraHard) {
    Block saturday = BlockKit::saturday("Weekend", {social.id});
    saturday.mode = Mode::firm;
    saturday.ultraHard = true;
    weekend = saturday.id;
    kit.use({BlockKit::work(workMode, workUltraHard, true, {reading.id, social.id}), saturday}, {reading, social});
  }
};

class BlockEditorSheetPictures : public design::testing_support::DesignTest {};

TEST_F(BlockEditorSheetPictures, TheFourKindsInBothAppearances) {
  PictureModel guarded(Mode::firm, false);
  PictureModel readOnly(Mode::firm, true);
  RecordingAlertPresenter alerts;
  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    auto root = std::make_unique<design::VossaBackground>();
    root->setAttribute(Qt::WA_DontShowOnScreen);
    design::setColorScheme(root.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    design::setVossaSystemTextScale(root.get(), textScale());
    design::setVossaRendersNativeControls(root.get(), true);
    auto* row = new QHBoxLayout(root.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    const auto sheet = [&](appcore::AppModel& model, std::optional<UUID> block) {
      auto* made = new BlockEditorSheet(model, [] {}, std::make_unique<BlockEditorDraft>(model, block, std::nullopt),
                                        !block, &alerts, root.get());
      made->setFrame(QSize(sheetWidth, sheetHeight));
      made->setFixedSize(sheetWidth, sheetHeight);
      row->addWidget(made, 0, Qt::AlignTop);
      return made;
    };
    BlockEditorSheet* fresh = sheet(guarded.kit.model, std::nullopt);
    static_cast<void>(fresh->draft().save());
    sheet(guarded.kit.model, BlockKit::workID);
    sheet(readOnly.kit.model, BlockKit::workID);
    BlockEditorSheet* off = sheet(guarded.kit.model, guarded.weekend);
    off->draft().wantsUltraHard.set(false);
    root->resize(5 * 24 + 4 * sheetWidth, sheetHeight + 48);
    root->show();
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    pages.push_back(design::testing_support::picture(*root, 1));
  }
  EXPECT_TRUE(design::testing_support::saveReview(pages, QStringLiteral("block-editor.png")));
}

// The widest language at a larger text size: every part of the sheet's body fits the sheet's width
// (the body scrolls only down, so a part asking for more would be cut at the sheet's edge).
TEST_F(BlockEditorSheetPictures, DISABLED_EveryPartFitsTheSheetsWidthInGermanAtLargerText) {
  PictureModel guarded(Mode::firm, false);
  RecordingAlertPresenter alerts;
  for (const std::optional<UUID> block : {std::optional<UUID>(BlockKit::workID), std::optional<UUID>()}) {
    auto root = std::make_unique<design::VossaBackground>();
    root->setAttribute(Qt::WA_DontShowOnScreen);
    design::setVossaSystemTextScale(root.get(), 1.4);
    design::setVossaRendersNativeControls(root.get(), true);
    auto* sheet = new BlockEditorSheet(guarded.kit.model, [] {},
                                       std::make_unique<BlockEditorDraft>(guarded.kit.model, block, std::nullopt),
                                       false, &alerts, root.get());
    static_cast<void>(sheet->draft().save());
    sheet->setFrame(QSize(sheetWidth, sheetHeight));
    sheet->setFixedSize(sheetWidth, sheetHeight);
    root->resize(sheetWidth, sheetHeight);
    root->show();
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    featuretest::expectEveryPartWithinWidth(*sheet);
  }
}

TEST(BlockEditorSheetLanguage, EveryPartFitsTheSheetsWidthInGermanAtLargerText) {
  EXPECT_TRUE(testsupport::passInLanguage(
      "de", "BlockEditorSheetPictures.DISABLED_EveryPartFitsTheSheetsWidthInGermanAtLargerText"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
