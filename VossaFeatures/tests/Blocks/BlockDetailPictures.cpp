// The Block page of a running firm Block with its lists, and of an Ultra Hard Block that does not
// run, with a pending turn-off, in the light and the dark appearance, written to
// review/block-detail.png for a person to look at.

#include <VossaFeatures/Blocks/BlockDetailView.h>

#include <support/BlockKit.h>
#include <support/ReviewPictures.h>
#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using featuretest::BlockKit;
using featuretest::caption;

// Two Blocks are put on a fixture model, their pages are set side by side once for each
// appearance, and the two renderings are saved as one picture. The kit must hold the Blocks and
// lists before a page is made, because the pages draw from its model. The only check is that
// saving succeeds, so a change in looks fails nothing here and has to be seen in the picture.
TEST(BlockDetailPictures, RunningAndIdleInBothAppearances) {
  BlockKit kit;
  // The ampersand and the tags in the name show whether the page draws a list's name as plain text
  // or reads it as markup.
  const domain::AppList chat = domain::domaintest::testList(
      {.id = UUID(),
       .name = "Chat & <b>friends</b>",
       .look = {domain::IdentityColor::sky, domain::IdentitySymbol::book},
       .apps = {domain::AppRef{domain::AppID("com.tinyspeck.slackmacgap"), "Slack"},
                domain::AppRef{domain::AppID("com.hnc.Discord"), "Discord"},
                domain::AppRef{domain::AppID("com.example.Gone"), "Gone"}},
       .websites = {"chat.example"}});
  const domain::AppList empty = domain::domaintest::testList({.id = UUID(), .name = "Nothing here", .apps = {}});
  domain::Block running = BlockKit::work(domain::Mode::firm, false, true, {chat.id, empty.id});
  running.look = {domain::IdentityColor::sage, domain::IdentitySymbol::briefcase};
  domain::Block evening = domain::domaintest::testBlock(
      {.id = UUID(),
       .name = "Evenings",
       .look = {domain::IdentityColor::mauve, domain::IdentitySymbol::moonStars},
       .lists = {chat.id},
       .schedule = domain::Schedule::range(domain::Weekdays::weekdays(), domain::TimeOfDay(19, 0), domain::TimeOfDay(23, 30)),
       .mode = domain::Mode::firm,
       .ultraHard = true});
  // A pending turn-off names the same moment on two clocks, wall time and trusted time. The kit
  // starts at 15:00, so 21:00 pairs with six hours of trusted time; change one and the other has
  // to follow.
  evening.ultraHardOff = domain::PendingTurnOff{kit.at(21), kit.model.now->trusted + 6 * 3600};
  kit.use({running, evening}, {chat, empty});

  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    auto [root, grid] = featuretest::reviewPage(dark, "Running, firm", "Not running, Ultra Hard");
    // Column 1 takes the running Block and column 2 the idle one, the same order as the captions
    // given above.
    int column = 1;
    for (const domain::Block& block : {running, evening}) {
      auto* page = new BlockDetailView(kit.model, kit.router, block, kit.state);
      page->setFixedWidth(560);
      // The page is made without a parent; adding it to the grid hands it to the widget that the
      // grid lays out, so nothing here deletes it.
      grid->addWidget(page, 1, column++, Qt::AlignTop | Qt::AlignLeft);
    }
    root->show();
    // Showing a widget only queues part of its layout work, so the events are run before the page
    // is turned into an image.
    QApplication::processEvents();
    pages.push_back(featuretest::renderPage(*root, 2));
  }
  // Both images go into one call and thus one file, light first and dark second, as the loop made
  // them.
  EXPECT_TRUE(design::testing_support::saveReview(pages, QStringLiteral("block-detail.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
