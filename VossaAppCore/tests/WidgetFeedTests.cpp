#include <VossaAppCore/WidgetFeed.h>

#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using shared::WidgetSnapshot;
using widget_fixtures::sampleSnapshot;

// A model that answers a settable snapshot and notes when each was built.
struct SnapshotModel final : WidgetSnapshotSource {
  explicit SnapshotModel(const ManualWidgetScheduler& clock) : clock(clock) {}

  WidgetSnapshot widgetSnapshot(bool isRunning) override {
    builtAt.push_back(clock.elapsed());
    WidgetSnapshot s = current;
    s.isRunning = isRunning;
    return s;
  }
  Signal<>& modelChanged() override { return changed; }

  // Changes the model and tells its observers.
  void change(const std::function<void(WidgetSnapshot&)>& edit) {
    edit(current);
    changed.emit();
  }

  const ManualWidgetScheduler& clock;
  WidgetSnapshot current = sampleSnapshot(1);
  Signal<> changed;
  std::vector<TimeInterval> builtAt;
};

struct FeedFixture {
  FeedFixture() : feed(std::make_unique<WidgetFeed>(model, widgets, 0.5, scheduler)) {}

  std::shared_ptr<ManualWidgetScheduler> scheduler = std::make_shared<ManualWidgetScheduler>();
  std::shared_ptr<SnapshotModel> model = std::make_shared<SnapshotModel>(*scheduler);
  std::shared_ptr<FakeWidgetPublisher> widgets = std::make_shared<FakeWidgetPublisher>();
  std::unique_ptr<WidgetFeed> feed;
};

TEST(WidgetFeed, StartPublishesOnceAndAStreamOfChangesSettlesIntoOneSnapshot) {
  FeedFixture f;
  f.model->change([](auto& s) { s.blockCount = 7; });  // before start: not heard
  EXPECT_EQ(f.scheduler->pendingCount(), 0u);

  f.feed->start();
  f.feed->start();
  ASSERT_EQ(f.widgets->published.size(), 1u);
  EXPECT_EQ(f.widgets->published[0], f.model->current);
  EXPECT_EQ(f.model->builtAt, (std::vector<TimeInterval>{0}));

  // Ten changes within 0.5 s, from 1 s on: one snapshot, built 0.5 s after the first, seeing the last.
  f.scheduler->advance(1);
  for (int i = 0; i < 10; ++i) {
    f.model->change([i](auto& s) { s.blockCount = 10 + i; });
    f.scheduler->advance(0.04);
  }
  EXPECT_EQ(f.scheduler->pendingCount(), 1u);
  f.scheduler->advance(2);
  EXPECT_EQ(f.model->builtAt, (std::vector<TimeInterval>{0, 1.5}));
  ASSERT_EQ(f.widgets->published.size(), 2u);
  EXPECT_EQ(f.widgets->published[1].blockCount, 19);

  // The step re-armed the listening: the next change is heard again.
  f.model->change([](auto& s) { s.blockCount = 3; });
  f.scheduler->advance(0.5);
  ASSERT_EQ(f.widgets->published.size(), 3u);
  EXPECT_EQ(f.widgets->published[2].blockCount, 3);
}

TEST(WidgetFeed, OnlyAChangeOfContentIsHandedOn) {
  const struct {
    const char* change;
    std::function<void(WidgetSnapshot&)> edit;
    bool published;
  } cases[] = {
      {"written later", [](auto& s) { s.writtenAt = s.writtenAt + 60; }, false},
      {"reaching further", [](auto& s) { s.horizon = s.horizon + 3600; }, false},
      {"current phase began later", [](auto& s) { s.phases[0].start = s.phases[0].start + 60; }, false},
      {"all three dates at once", [](auto& s) {
         s.writtenAt = s.writtenAt + 60;
         s.horizon = s.horizon + 60;
         s.phases[0].start = s.phases[0].start + 60;
       }, false},
      {"nothing at all", [](auto&) {}, false},
      {"a later phase moved", [](auto& s) { s.phases[1].start = s.phases[1].start + 60; }, true},
      {"one Block more", [](auto& s) { s.blockCount += 1; }, true},
      {"a phase fewer", [](auto& s) { s.phases.erase(s.phases.begin()); }, true},
  };
  for (const auto& c : cases) {
    FeedFixture f;
    f.feed->start();
    f.model->change(c.edit);
    f.scheduler->advance(0.5);
    EXPECT_EQ(f.model->builtAt.size(), 2u) << c.change;
    EXPECT_EQ(f.widgets->published.size(), c.published ? 2u : 1u) << c.change;
    if (c.published) {
      EXPECT_EQ(f.widgets->published.back(), f.model->current) << c.change;
    }

    // What was not handed on did not become the content compared against next time: a snapshot
    // equal in content to the last one handed on is still not handed on.
    f.model->change([](auto& s) { s.writtenAt = s.writtenAt + 1; });
    f.scheduler->advance(0.5);
    EXPECT_EQ(f.widgets->published.size(), c.published ? 2u : 1u) << c.change;
  }
}

TEST(WidgetFeed, PublishQuitCallsOffTheSettleAndAlwaysPublishes) {
  FeedFixture f;
  f.feed->start();
  f.model->change([](auto& s) { s.writtenAt = s.writtenAt + 1; });  // settle running, content unchanged
  f.scheduler->advance(0.2);
  ASSERT_EQ(f.scheduler->pendingCount(), 1u);

  f.feed->publishQuit();
  EXPECT_EQ(f.scheduler->pendingCount(), 0u);
  ASSERT_EQ(f.widgets->published.size(), 2u);
  EXPECT_TRUE(f.widgets->published[0].isRunning);
  EXPECT_FALSE(f.widgets->published[1].isRunning);
  EXPECT_EQ(f.widgets->published[1].writtenAt, f.model->current.writtenAt);

  // The called-off settle never builds, and the quitting model's later changes are not heard.
  f.model->change([](auto& s) { s.blockCount = 99; });
  f.scheduler->advance(5);
  EXPECT_EQ(f.model->builtAt, (std::vector<TimeInterval>{0, 0.2}));
  EXPECT_EQ(f.widgets->published.size(), 2u);
}

TEST(WidgetFeed, AFeedThatIsGoneHearsNothingAndBuildsNothing) {
  FeedFixture f;
  f.feed->start();
  f.model->change([](auto& s) { s.blockCount = 2; });
  f.feed.reset();  // during the settle
  f.model->change([](auto& s) { s.blockCount = 3; });
  f.scheduler->advance(1);
  EXPECT_EQ(f.model->builtAt.size(), 1u);
  EXPECT_EQ(f.model->changed.slotCount(), 0u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
