// Pictures for a person to look at: a Block editor's form rows built from the editor controls (a
// caption column, the colour swatches, the day toggles, the list chips with their add control, a
// problem line under a field), in the light and the dark appearance and at the largest text size
// (review/editor-controls-*.png). Nothing may be cut off or out of line.
#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/Phrasing.h>

#include "../support/SeededModel.h"

#include <DomainModel/AppList.h>
#include <DomainModel/Look.h>
#include <DomainModel/Weekday.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <ComponentTesting.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using featuretest::SeededModel;

struct EditorControlsPictures : ts::DesignTest {};

// The test itself can only tell whether the pictures were written; their content is for the eye.
// Each round builds the whole form afresh, so no size or colour carries over from the round
// before.
TEST_F(EditorControlsPictures, AFormOfEveryControl) {
  // The path is relative to the working directory. Saving a picture does not create folders, so
  // the test stops here if this one cannot be made; an existing folder counts as success.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 0);
  appcore::AppModel& model = *seeded.model;
  // The three values stand outside the loop because the bindings capture them by reference: they
  // must outlive the window of each round.
  domain::IdentityColor colour = domain::IdentityColor::teal;
  domain::WeekdaySet days{domain::Weekday::monday, domain::Weekday::tuesday, domain::Weekday::thursday};
  std::vector<UUID> lists;
  for (const domain::AppList& list : *model.lists) lists.push_back(list.id);
  // One list stays unchosen, so the add control still has a list to offer. With all of them chosen
  // and a new-list action given, the field would show its new-list capsule instead of the menu.
  lists.pop_back();

  struct Shot {
    const char* name;
    bool dark;
    int steps;
  };
  for (const Shot shot : {Shot{"light", false, 0}, Shot{"dark", true, 0}, Shot{"bigger", false, design::BiggerText::maxSteps}}) {
    std::unique_ptr<QWidget> window = ts::host(shot.dark);
    // The text size is set before the form is built, so the controls find it in the window from
    // the start.
    design::setVossaBiggerText(window.get(), design::BiggerText(shot.steps));
    auto* page = new design::VossaBackground(design::Palette::bg, window.get());
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 20, 24, 24);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    grid->addWidget(new FormLabel("Colour", page), 0, 0);
    grid->addWidget(new ColourSwatches(ColourSwatches::Value{design::Binding<domain::IdentityColor>(
                                           [&] { return colour; }, [&](const domain::IdentityColor& c) { colour = c; })},
                                       page),
                    0, 1);
    grid->addWidget(new FormLabel("Days", page), 1, 0);
    grid->addWidget(new DayToggles(DayToggles::Value{Phrasing(model),
                                                     design::Binding<domain::WeekdaySet>(
                                                         [&] { return days; },
                                                         [&](const domain::WeekdaySet& d) { days = d; })},
                                   page),
                    1, 1);
    // The chips can wrap onto several lines and make this row taller than its caption; aligned to
    // the top, the caption stays beside the first line.
    grid->addWidget(new FormLabel("What to block", page), 2, 0, Qt::AlignTop);
    grid->addWidget(new ListChipsField(ListChipsField::Value{&model,
                                                             design::Binding<std::vector<UUID>>(
                                                                 [&] { return lists; },
                                                                 [&](const std::vector<UUID>& l) { lists = l; }),
                                                             false, [] {}},
                                       page),
                    2, 1);
    grid->addWidget(new ProblemLine("Choose at least one day, or the Block never starts. A long problem wraps "
                                    "onto a second line and is never cut off.",
                                    page),
                    3, 1);
    // Larger text gets a wider page: 460 at step 0, and 40 more for each step, so 3 steps would
    // give 580.
    const int width = 460 + 40 * shot.steps;
    page->show();
    QApplication::processEvents();
    // The height depends on the width because the problem line wraps. A widget whose layout has no
    // such dependence answers -1, and then the size hint's height is used. Events are processed
    // before and after, so that the layout has settled when it is asked and again when the picture
    // is taken.
    page->resize(width, page->heightForWidth(width) > 0 ? page->heightForWidth(width) : page->sizeHint().height());
    QApplication::processEvents();
    EXPECT_TRUE(ts::picture(*page, 2).save(QStringLiteral("review/editor-controls-%1.png").arg(shot.name)));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
