// The Focus filter handed in from the system's Focus, and the words of a refused quit.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::AppList;
using domain::Block;
using domain::FocusFilter;
using domain::Mode;
using modeltest::AppModelKit;
using modeltest::siteList;
using modeltest::workBlock;

std::optional<FocusFilter> storedFilter(AppModelKit& kit) {
  return kit.store->value(data::StoredKey<FocusFilter>("focusFilter"));
}

// A started model over three lists A, B and C.
struct FilterFixture {
  AppModelKit kit;
  AppList a = siteList("A", {"a.example"});
  AppList b = siteList("B", {"b.example"});
  AppList c = siteList("C", {"c.example"});
  std::unique_ptr<AppModel> model;

  FilterFixture() {
    for (const AppList& l : {a, b, c}) kit.store->save(l);
    model = kit.makeModel();
    model->start(false);
    kit.store->resetCounts();
  }
  // Passes run since the counts were reset: every pass stores the trusted checkpoint once.
  int passes() const { return kit.store->saves("trustedCheckpoint"); }
};

TEST(AppModelFocusFilter, AFirmFilterGainsListsButNeverLosesThemOrItsStart) {
  FilterFixture f;
  f.model->setFocusFilter({f.a.id, f.b.id}, Mode::firm);
  const Date started = f.kit.wall();
  f.kit.exec.advance(600);

  f.model->setFocusFilter({f.b.id, f.c.id}, Mode::gentle);

  const FocusFilter expected{{f.a.id, f.b.id, f.c.id}, Mode::firm, started};
  EXPECT_EQ(*f.model->focusFilter, expected);
  EXPECT_EQ(storedFilter(f.kit), expected);
  ASSERT_FALSE(f.model->plan->sources().empty());
  EXPECT_TRUE(f.model->plan->sources().front().kind.isFocusFilter());
  EXPECT_TRUE(f.model->plan->sources().front().blocks("c.example")) << "the pass plans the added list";
}

TEST(AppModelFocusFilter, AGentleFilterMadeFirmKeepsItsStartAndTakesTheNewLists) {
  FilterFixture f;
  f.model->setFocusFilter({f.a.id, f.b.id}, Mode::gentle);
  const Date started = f.kit.wall();
  f.kit.exec.advance(600);

  f.model->setFocusFilter({f.c.id}, Mode::firm);

  EXPECT_EQ(*f.model->focusFilter, (FocusFilter{{f.c.id}, Mode::firm, started}));
}

TEST(AppModelFocusFilter, ListsThatNoLongerExistAreDroppedAndNoneLeftClearsTheFilter) {
  FilterFixture f;
  const UUID gone;
  f.model->setFocusFilter({gone, f.b.id, f.a.id}, Mode::gentle);
  EXPECT_EQ(f.model->focusFilter->value().listIDs, (std::vector<UUID>{f.b.id, f.a.id}));

  // Even a firm filter goes when the system's value names no list the model has.
  f.model->setFocusFilter({f.a.id}, Mode::firm);
  f.kit.store->resetCounts();
  f.model->setFocusFilter({gone}, Mode::firm);

  EXPECT_FALSE(f.model->focusFilter->has_value());
  EXPECT_FALSE(f.kit.store->raw("focusFilter").has_value()) << "the keyed value is removed";
  EXPECT_EQ(f.kit.store->saves("focusFilter"), 1);
  EXPECT_EQ(f.passes(), 1);
  EXPECT_TRUE(f.model->plan->sources().empty());

  // Clearing what is not there changes nothing.
  f.model->clearFocusFilter();
  f.model->setFocusFilter({}, Mode::gentle);
  EXPECT_EQ(f.kit.store->saves("focusFilter"), 1);
  EXPECT_EQ(f.passes(), 1);
}

TEST(AppModelFocusFilter, TheSameValueTwiceStoresAndReconcilesOnce) {
  FilterFixture f;
  f.model->setFocusFilter({f.a.id}, Mode::gentle);
  f.kit.exec.advance(30);  // before the heartbeat's pass
  f.model->setFocusFilter({f.a.id}, Mode::gentle);
  EXPECT_EQ(f.kit.store->saves("focusFilter"), 1);
  EXPECT_EQ(f.passes(), 1);

  // A firm filter asked to become gentle, or to drop a list, is already what it would become.
  f.model->setFocusFilter({f.a.id, f.b.id}, Mode::firm);
  f.model->setFocusFilter({f.a.id, f.b.id}, Mode::gentle);
  f.model->setFocusFilter({f.b.id}, Mode::firm);
  EXPECT_EQ(f.kit.store->saves("focusFilter"), 1 + 1);
  EXPECT_EQ(f.passes(), 1 + 1);
}

TEST(AppModelQuitRefusalText, NamesWhatHoldsTheApplicationOpen) {
  struct Case {
    const char* what;
    std::optional<Mode> filter;
    std::optional<Block> block;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"a firm filter alone", Mode::firm, std::nullopt,
       "Your Focus is Firm while it’s on. Vossa has to keep running to block."},
      {"a firm Block beside a firm filter", Mode::firm, workBlock(Mode::firm),
       "Work is Firm until 17:00. Vossa has to keep running to block."},
      {"an Ultra Hard Block", std::nullopt, workBlock(Mode::firm, true),
       "Work is in Ultra Hard mode until 17:00. Vossa has to keep running to block."},
      {"a gentle filter and a gentle Block", Mode::gentle, workBlock(Mode::gentle), std::nullopt},
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    AppModelKit kit;
    const AppList list = siteList("A", {"a.example"});
    kit.store->save(list);
    if (c.block) kit.store->save(*c.block);
    kit.clocks->advance(60);  // 09:00:30, inside the Block's hours
    auto model = kit.makeModel();
    model->start(false);
    if (c.filter) model->setFocusFilter({list.id}, *c.filter);

    EXPECT_EQ(model->quitRefusalText(), c.text) << c.what;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
