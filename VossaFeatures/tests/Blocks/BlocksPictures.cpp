// The Blocks section as the main window's detail column shows it, in the light and the dark
// appearance: a wide window (1280 pt: the table and the first Block's page beside it, a list
// dragged over a row), a narrow one (1100 pt: the table alone, one row selected) and the empty
// state, written to review/blocks-*.png for a person to look at.

#include <VossaFeatures/Blocks/BlocksView.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <ComponentTesting.h>
#include <support/BlockKit.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using featuretest::BlockKit;
namespace dt = domain::domaintest;

// The section in the detail column of a window `width` x 800 (its sidebar 220 pt wide).
QImage section(BlockKit& kit, double width, bool dark) {
  design::VossaBackground root(design::Palette::bg);
  root.setAttribute(Qt::WA_DontShowOnScreen);
  design::setColorScheme(&root, dark ? design::ColorScheme::dark : design::ColorScheme::light);
  design::setVossaSystemTextScale(&root, 1.0);
  design::setEnvironmentEntry(&root, mainWindowMetrics, MainWindowMetrics{{width, 800}});
  RecordingAlertPresenter alerts;
  auto* column = new QVBoxLayout(&root);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new BlocksView(kit.model, kit.router, kit.state, &alerts));
  root.resize(static_cast<int>(width) - 220, 748);
  root.show();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  QImage image(root.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(BlocksPictures, WideNarrowAndEmptyInBothAppearances) {
  BlockKit kit;
  const domain::AppList chat = dt::testList({.id = UUID(), .name = "Chat & <b>friends</b>",
                                             .look = {domain::IdentityColor::sky, domain::IdentitySymbol::book},
                                             .websites = {"chat.example", "talk.example"}});
  domain::Block work = BlockKit::work(domain::Mode::firm, false, true, {chat.id});
  work.look = {domain::IdentityColor::sage, domain::IdentitySymbol::briefcase};
  const domain::Block evenings = dt::testBlock(
      {.id = UUID(), .name = "Evenings", .look = {domain::IdentityColor::mauve, domain::IdentitySymbol::moonStars},
       .lists = {chat.id},
       .schedule = domain::Schedule::range(domain::Weekdays::weekdays(), domain::TimeOfDay(19, 0), domain::TimeOfDay(23, 30)),
       .mode = domain::Mode::firm, .ultraHard = true});
  const domain::Block weekend = dt::testBlock(
      {.id = UUID(), .name = "A rather long name here", .look = {domain::IdentityColor::rose, domain::IdentitySymbol::games},
       .websites = {"games.example"},
       .schedule = domain::Schedule::allDay(domain::Weekdays::weekend()), .mode = domain::Mode::gentle, .enabled = false});
  kit.use({evenings, work, weekend}, {chat});

  std::vector<QImage> wide, narrow, empty;
  for (const bool dark : {false, true}) {
    kit.router.selectedBlock.set(std::nullopt);
    kit.state.draggedList.set(chat.id);
    kit.state.blockDropTarget.set(weekend.id);
    wide.push_back(section(kit, 1280, dark));
    kit.state.draggedList.set(std::nullopt);
    kit.state.blockDropTarget.set(std::nullopt);
    kit.router.selectedBlock.set(evenings.id);
    narrow.push_back(section(kit, 1100, dark));
  }
  kit.use({});
  for (const bool dark : {false, true}) empty.push_back(section(kit, 1100, dark));
  EXPECT_TRUE(design::testing_support::saveReview(wide, QStringLiteral("blocks-wide.png")));
  EXPECT_TRUE(design::testing_support::saveReview(narrow, QStringLiteral("blocks-narrow.png")));
  EXPECT_TRUE(design::testing_support::saveReview(empty, QStringLiteral("blocks-empty.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
