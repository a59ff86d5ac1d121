#include <VossaAppCore/WidgetPublishing.h>

#include "WidgetFixtures.h"

#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using shared::SharedFile;
using shared::WidgetSnapshot;
using testsupport::TempFolder;
using widget_fixtures::sampleSnapshot;

// A publisher with a 5 s gap on a manual clock, recording when it reloads.
struct GapPublisher {
  explicit GapPublisher(const std::string& folder)
      : file(WidgetSnapshot::fileName, folder),
        publisher(std::make_unique<AppGroupWidgetPublisher>(file, 5, scheduler, [this] { reloads.push_back(scheduler->elapsed()); })) {}

  // Moves the clock to `time` and publishes a snapshot with `blockCount` Blocks there.
  void publishAt(TimeInterval time, std::int64_t blockCount) {
    scheduler->advance(time - scheduler->elapsed());
    publisher->publish(sampleSnapshot(blockCount));
  }

  SharedFile<WidgetSnapshot> file;
  std::shared_ptr<ManualWidgetScheduler> scheduler = std::make_shared<ManualWidgetScheduler>();
  std::vector<TimeInterval> reloads;
  std::unique_ptr<AppGroupWidgetPublisher> publisher;
};

TEST(AppGroupWidgetPublisher, WritesAtOnceAndReloadsAtMostOncePerGap) {
  TempFolder container;
  GapPublisher p(container.path());

  // Each write lands at once, before any reload that shows it.
  for (auto [time, count] : {std::pair{0.0, 1}, {1.0, 2}, {3.0, 3}}) {
    p.publishAt(time, count);
    ASSERT_TRUE(p.file.read());
    EXPECT_EQ(p.file.read()->blockCount, count) << "published at " << time;
  }
  EXPECT_EQ(p.reloads, (std::vector<TimeInterval>{0}));
  p.scheduler->advance(2);  // 5 s: the trailing reload, which starts a cool-down until 10 s
  EXPECT_EQ(p.reloads, (std::vector<TimeInterval>{0, 5}));

  p.publishAt(7, 4);
  EXPECT_EQ(p.reloads.size(), 2u);
  EXPECT_TRUE(p.publisher->isReloadWaiting());
  p.scheduler->advance(3);  // 10 s
  EXPECT_EQ(p.reloads, (std::vector<TimeInterval>{0, 5, 10}));

  // Quiet from 10 s to 15 s: the cool-down ends without a reload.
  p.scheduler->advance(5);
  EXPECT_EQ(p.reloads.size(), 3u);
  EXPECT_FALSE(p.publisher->isCoolingDown());
  p.publishAt(16, 5);
  EXPECT_EQ(p.reloads, (std::vector<TimeInterval>{0, 5, 10, 16}));
  EXPECT_EQ(p.file.read()->blockCount, 5);
}

TEST(AppGroupWidgetPublisher, ADroppedWriteStillReloadsOrWaits) {
  TempFolder folder;
  // A container that is a plain file: nothing can be written into it, not even by root.
  std::ofstream(folder / "container") << "not a folder";
  GapPublisher unwritable(folder / "container");
  unwritable.publishAt(0, 1);
  unwritable.publishAt(1, 2);
  EXPECT_EQ(unwritable.reloads, (std::vector<TimeInterval>{0}));
  EXPECT_TRUE(unwritable.publisher->isReloadWaiting());
  unwritable.scheduler->advance(4);
  EXPECT_EQ(unwritable.reloads, (std::vector<TimeInterval>{0, 5}));

  // A snapshot with a date that cannot be encoded leaves the last good file as it was.
  TempFolder container;
  GapPublisher p(container.path());
  p.publishAt(0, 1);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    p.publisher->publish(sampleSnapshot(9, Date(bad)));
    ASSERT_TRUE(p.file.read());
    EXPECT_EQ(p.file.read()->blockCount, 1);
  }
  EXPECT_TRUE(p.publisher->isReloadWaiting());
  p.scheduler->advance(5);
  EXPECT_EQ(p.reloads, (std::vector<TimeInterval>{0, 5}));
}

TEST(AppGroupWidgetPublisher, APublisherThatIsGoneReloadsNoMore) {
  TempFolder container;
  GapPublisher p(container.path());
  p.publishAt(0, 1);
  p.publishAt(1, 2);
  p.publisher.reset();
  EXPECT_EQ(p.scheduler->pendingCount(), 0u);
  p.scheduler->advance(10);
  EXPECT_EQ(p.reloads, (std::vector<TimeInterval>{0}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
