// The Block sheet's form after a failed save (no name, no day) beside the form of a Block that
// overlaps another, with native and with drawn controls, in the light and the dark appearance,
// written to review/block-editor-form.png for a person to look at; and the all-day form alone at
// the largest text size (review/block-editor-form-bigger.png).

#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>

#include <support/BlockKit.h>
#include <support/ReviewPictures.h>
#include <ComponentTesting.h>
#include <VossaDomainTestKit/Blocks.h>

#include <DomainModel/Block.h>
#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <Foundation/UUID.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using domain::Schedule;
using domain::TimeOfDay;
using domain::Weekday;
using featuretest::BlockKit;

// The form's width in a 560 pt sheet with its margins.
constexpr int formWidth = 512;

// Two drafts on one model are each shown in four pages: native and drawn controls, light and dark.
// The drafts are declared outside the loops, so they outlive the forms built on them.
TEST(BlockEditorFormPictures, ProblemsAndAnOverlapInBothAppearances) {
  BlockKit kit;
  kit.use({domain::domaintest::testBlock(
      {.id = UUID(),
       .name = "Reading",
       .schedule = Schedule::range({Weekday::tuesday, Weekday::wednesday, Weekday::thursday}, TimeOfDay(7, 0),
                                   TimeOfDay(9, 0))})});
  BlockEditorDraft failed(kit.model, std::nullopt, std::nullopt);
  failed.block.modify([](domain::Block& b) { b.schedule.days.clear(); });
  // The save is meant to fail, so its result is not used. It is the attempt that makes the draft
  // show its problems; without it the form would look untouched.
  failed.save();
  BlockEditorDraft overlapping(kit.model, std::nullopt, std::nullopt);
  overlapping.setName("Early <b>mornings</b>");
  overlapping.block.modify([](domain::Block& b) {
    b.look = {domain::IdentityColor::teal, domain::IdentitySymbol::sunrise};
    // Tuesday is the only day shared with Reading, and there 08:00 to 10:00 meets 07:00 to 09:00
    // for one hour. Saturday meets nothing, so the overlap concerns one of the two days.
    b.schedule = Schedule::range({Weekday::tuesday, Weekday::saturday}, TimeOfDay(8, 0), TimeOfDay(10, 0));
  });

  for (const bool native : {true, false}) {
    std::vector<QImage> pages;
    for (const bool dark : {false, true}) {
      auto [root, grid] = featuretest::reviewPage(dark, "After a failed save", "Overlapping another Block");
      // Set on the root and not on each form, so both forms of a page are shown with the same kind
      // of controls.
      design::setVossaRendersNativeControls(root.get(), native);
      int column = 1;
      for (BlockEditorDraft* draft : {&failed, &overlapping}) {
        auto* form = new BlockEditorForm(*draft, draft == &overlapping);
        form->setFixedWidth(formWidth);
        grid->addWidget(form, 1, column++, Qt::AlignTop | Qt::AlignLeft);
      }
      // The image is taken inside the loop because the root, and the forms with it, are gone when
      // this pass ends.
      pages.push_back(featuretest::renderPage(*root, 2));
    }
    // Each kind of control has its own file with the light and the dark page in it, so the second
    // pass does not overwrite the first.
    EXPECT_TRUE(ts::saveReview(pages, native ? QStringLiteral("block-editor-form.png")
                                             : QStringLiteral("block-editor-form-drawn.png")));
  }
}

// A single form is shown here, so the second caption is empty and its column stays unused.
TEST(BlockEditorFormPictures, AllDayAtTheLargestTextSize) {
  BlockKit kit;
  BlockEditorDraft draft(kit.model, std::nullopt, std::nullopt);
  draft.setName("Weekend Off");
  draft.setIsAllDay(true);
  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    auto [root, grid] = featuretest::reviewPage(dark, "All day, largest text", QString());
    design::setVossaBiggerText(root.get(), design::BiggerText(design::BiggerText::maxSteps));
    auto* form = new BlockEditorForm(draft, false);
    // This makes 592 instead of 512, so the picture shows the large text but not how it fits the
    // width the form has in the sheet.
    form->setFixedWidth(formWidth + 80);
    grid->addWidget(form, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    pages.push_back(featuretest::renderPage(*root, 2));
  }
  EXPECT_TRUE(ts::saveReview(pages, QStringLiteral("block-editor-form-bigger.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
