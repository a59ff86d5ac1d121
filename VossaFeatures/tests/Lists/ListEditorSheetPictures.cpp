// The list editor drawn in both appearances for a person to look at (review/list-editor.png): the
// ready-made social list while Deep Work holds it, Inbox after a save with a leftover that is no
// website and an app dragged over it, and a new list after a save without a name; and the app
// chooser. In German at a text scale of 1.4 when VOSSA_LANGUAGE and VOSSA_TEXT_SCALE say so.

#include <VossaFeatures/Lists/ListEditorSheet.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>
#include <support/ReviewPictures.h>
#include <support/SeededModel.h>

#include <DomainModel/ReadyMade.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

double textScale() {
  const char* scale = std::getenv("VOSSA_TEXT_SCALE");
  return scale ? std::strtod(scale, nullptr) : 1.0;
}

class ListEditorSheetPictures : public design::testing_support::DesignTest {};

TEST_F(ListEditorSheetPictures, TheSheetsAndTheChooserInBothAppearances) {
  featuretest::SeededModel seeded(appcore::Seed::firm, "UTC", 10, 48);
  appcore::AppModel& model = *seeded.model;
  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    auto root = std::make_unique<design::VossaBackground>();
    root->setAttribute(Qt::WA_DontShowOnScreen);
    design::setColorScheme(root.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    design::setVossaSystemTextScale(root.get(), textScale());
    auto* row = new QHBoxLayout(root.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    const auto sheet = [&](std::optional<UUID> list) {
      auto* made = new ListEditorSheet(
          model, [] {}, std::nullopt, std::make_unique<ListEditorDraft>(model, list, std::nullopt), false, root.get());
      made->setFrame(QSize(560, 720));
      made->setFixedSize(560, 720);
      row->addWidget(made, 0, Qt::AlignTop);
      return made;
    };
    sheet(seeded.list(domain::ReadyMadeListID::social).id);
    ListEditorSheet* inbox = sheet(seeded.list("Inbox").id);
    inbox->draft().websiteText.set("news.example word");
    static_cast<void>(inbox->draft().save());
    inbox->drop().target.set(inbox->draft().list->id);
    inbox->drop().name.set("Sketch Pad");
    ListEditorSheet* fresh = sheet(std::nullopt);
    static_cast<void>(fresh->draft().save());
    auto* chooser = new AppChooser(
        model, {}, [](const appcore::InstalledApp&) {}, root.get());
    row->addWidget(chooser, 0, Qt::AlignTop);
    root->resize(4 * 24 + 3 * 560 + 300 + 24, 768);
    root->show();
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    pages.push_back(design::testing_support::picture(*root, 1));
  }
  EXPECT_TRUE(design::testing_support::saveReview(pages, QStringLiteral("list-editor.png")));
}


// The widest language at a larger text size: every part of the sheet's body fits the sheet's width
// (a form row asking for more would be cut at the sheet's edge, as the body scrolls only down).
TEST_F(ListEditorSheetPictures, DISABLED_EveryPartFitsTheSheetsWidthInGermanAtLargerText) {
  featuretest::SeededModel seeded(appcore::Seed::firm, "UTC", 10, 48);
  appcore::AppModel& model = *seeded.model;
  for (const std::optional<UUID> list : {std::optional<UUID>(seeded.list(domain::ReadyMadeListID::social).id),
                                         std::optional<UUID>(seeded.list("Inbox").id), std::optional<UUID>()}) {
    auto root = std::make_unique<design::VossaBackground>();
    root->setAttribute(Qt::WA_DontShowOnScreen);
    design::setVossaSystemTextScale(root.get(), 1.4);
    auto* sheet = new ListEditorSheet(
        model, [] {}, std::nullopt, std::make_unique<ListEditorDraft>(model, list, std::nullopt), false, root.get());
    sheet->setFrame(QSize(560, 720));
    sheet->setFixedSize(560, 720);
    root->resize(560, 720);
    root->show();
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    featuretest::expectEveryPartWithinWidth(*sheet);
  }
}

TEST(ListEditorSheetLanguage, EveryPartFitsTheSheetsWidthInGermanAtLargerText) {
  EXPECT_TRUE(testsupport::passInLanguage(
      "de", "ListEditorSheetPictures.DISABLED_EveryPartFitsTheSheetsWidthInGermanAtLargerText"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
