// Pictures for a person to look at, in the light and the dark appearance (review/insights-*.png):
// the five insights cards as the Insights section stacks them, for a week and for 30 days, and a
// narrow 30-day days-breathed card whose dots wrap. Nothing is cut: each card has the height its
// width asks for.
#include <VossaFeatures/Insights/InsightsCards.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <DomainModel/UnlockGrant.h>
#include <VossaAppCore/AppModel.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <support/TodayKit.h>

#include <ComponentTesting.h>

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using domain::InsightsRange;
using domain::InsightsSummary;
using domain::Mood;
using domain::UnlockTarget;
using featuretest::TodayKit;

// The two samples differ only in their days: the range decides how many days there are and so how
// many had a breath. The remaining figures are the same for both.
InsightsSummary sample(InsightsRange range) {
  InsightsSummary s;
  const int count = range == InsightsRange::week ? 7 : 30;
  for (int i = 0; i < count; ++i) {
    // 7 leaves remainder 1 when divided by 3, so a breath falls on each i divisible by 3: days 0,
    // 3 and 6 of the week with 1, 2 and 1 breaths, which makes breathingDays 3. Thirty days give
    // 10 such days.
    const std::int64_t breaths = (i * 7) % 3 == 0 ? 1 + i % 2 : 0;
    s.days.push_back({Date(86'400.0 * i), breaths, false});
    if (breaths > 0) ++s.breathingDays;
  }
  s.totalDays = count;
  s.reachedFor = 12;
  s.stayedOff = 9;
  s.mostReachedFor = {{UnlockTarget::app(domain::AppID("com.example.paint")), 6},
                      {UnlockTarget::website("news.example"), 3},
                      {UnlockTarget::app(domain::AppID("com.example.chat")), 2},
                      {UnlockTarget::website("video.example"), 1},
                      {UnlockTarget::website("shop.example"), 1}};
  // The shares add up to 1 and come out whole for the 8 moods counted below: 5 calmer, 2 same, 1
  // restless.
  s.moods = {{Mood::calmer, 0.625}, {Mood::same, 0.25}, {Mood::restless, 0.125}};
  s.moodCount = 8;
  s.endedEarly = 1;
  s.emergencyExits = 2;
  return s;
}

struct Page {
  // The window owns the ground, and the ground owns the layout and the boxes, so root and columns
  // are plain pointers that end with window.
  explicit Page(bool dark) : window(ts::host(dark)) {
    root = new design::VossaBackground(design::Palette::bg, window.get());
    columns = new QHBoxLayout(root);
    columns->setContentsMargins(24, 24, 24, 24);
    columns->setSpacing(24);
    columns->setAlignment(Qt::AlignTop);
  }
  QVBoxLayout* column(int width) {
    auto* box = new QWidget(root);
    // The fixed width settles how text and dots wrap, so a card's height follows from the width
    // given here.
    box->setFixedWidth(width);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->setAlignment(Qt::AlignTop);
    columns->addWidget(box, 0, Qt::AlignTop);
    return layout;
  }
  std::unique_ptr<QWidget> window;
  design::VossaBackground* root;
  QHBoxLayout* columns;
};

TEST(InsightsPictures, TheFiveCards) {
  // QImage::save does not create directories, so the folder has to exist before the first picture
  // is written.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  // The list names the same two app IDs that sample() reaches for, and the most-reached card gets
  // this model beside its summary.
  TodayKit kit(TodayKit::at(12, 0),
               {.lists = {domain::domaintest::testList(
                    {.name = "Art", .apps = {{domain::AppID("com.example.paint"), "Paint"}, {domain::AppID("com.example.chat"), "Chat"}}})}});
  for (const bool dark : {false, true}) {
    Page page(dark);
    std::vector<QWidget*> cards;
    for (const InsightsRange range : {InsightsRange::week, InsightsRange::thirtyDays}) {
      QVBoxLayout* column = page.column(380);
      const InsightsSummary s = sample(range);
      cards.push_back(new StayedOffCard({s, range}));
      cards.push_back(new DaysBreathedCard({s, range}));
      cards.push_back(new MostReachedCard(*kit.model, {s}));
      cards.push_back(new MoodsCard({s}));
      cards.push_back(new AlsoCard({s}));
      // The cards of both ranges share one vector, so the last five are the ones just made:
      // indexes 0 to 4 for the week, 5 to 9 for the 30 days. Adding them to the layout hands them
      // to the column's box.
      for (std::size_t i = cards.size() - 5; i < cards.size(); ++i) column->addWidget(cards[i]);
    }
    QVBoxLayout* narrow = page.column(200);
    cards.push_back(new DaysBreathedCard({sample(InsightsRange::thirtyDays), InsightsRange::thirtyDays}));
    narrow->addWidget(cards.back());
    page.root->show();
    QApplication::processEvents();
    // QWidget::heightForWidth gives -1 when the height does not depend on the width, and then the
    // size hint's height is used.
    page.root->resize(page.root->sizeHint().width(), page.root->heightForWidth(page.root->sizeHint().width()) > 0
                                                          ? page.root->heightForWidth(page.root->sizeHint().width())
                                                          : page.root->sizeHint().height());
    // The new size reaches the cards through their layouts, so pending events run before any
    // height is compared.
    QApplication::processEvents();
    for (QWidget* card : cards)
      EXPECT_GE(card->height(), card->heightForWidth(card->width())) << card->width();
    EXPECT_TRUE(ts::picture(*page.root, 2).save(dark ? "review/insights-cards-dark.png" : "review/insights-cards-light.png"));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
