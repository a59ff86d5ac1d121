// Screen-time recording: the sampler's facts as screen-time events, an advance on every pass and
// a save at most every five minutes, always on quitting.
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaAppCoreTestKit/SamplerKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using modeltest::AppModelKit;

// The sampler kit with Mail in front and the last input 5 s ago.
struct SamplerKit : modeltest::SamplerKit {
  SamplerKit() {
    platform::RunningApp mail;
    mail.pid = 10;
    mail.bundleIdentifier = "com.Example.Mail";
    mail.isActive = true;
    workspace.setRunningApplications({mail});
    input.idleSeconds = 5;
  }
  // Time passes with the user at the keyboard.
  void work(TimeInterval seconds) {
    kit.exec.advance(seconds);
    input.idleSeconds = 0;
    sampler->sampleInput();
  }
};

}  // namespace VOSSA_FILE
}  // namespace

TEST(AppModelScreenTime, SavesFirstThenOnlyMoreThanFiveMinutesAfterASaveAndAlwaysOnQuit) {
  modeltest::AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  EXPECT_EQ(kit.store->saves("screenTime"), 1) << "the first recording saves, the started event right after not";
  EXPECT_TRUE(model->screenTime->isRunning);

  kit.exec.advance(300);  // heartbeats up to exactly five minutes after the save
  EXPECT_EQ(kit.store->saves("screenTime"), 1);
  kit.exec.advance(1);
  model->refresh();
  EXPECT_EQ(kit.store->saves("screenTime"), 2) << "301 s after the save";

  kit.exec.advance(1);
  model->prepareToQuit();
  EXPECT_EQ(kit.store->saves("screenTime"), 3) << "stopping saves at once, and the last pass not again";
  std::optional<domain::ScreenTime> stored = kit.store->value(data::StoredKey<domain::ScreenTime>::screenTime());
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->isRunning);
  EXPECT_EQ(*stored, *model->screenTime);
}

TEST(AppModelScreenTime, SampledFactsAreRecordedAndPassesCountTheTimeBetween) {
  using namespace VOSSA_FILE;
  SamplerKit s;
  auto model = s.makeModel();
  model->start(false);

  // Start reports the frontmost application and the last input at once.
  ASSERT_TRUE(model->screenTime->frontmost);
  EXPECT_EQ(model->screenTime->frontmost->key(), "com.example.mail");
  EXPECT_EQ(model->screenTime->frontmost->bundleIdentifier(), "com.Example.Mail");
  EXPECT_EQ(model->screenTime->lastInput, s.kit.origin - 5) << "the sampler's date of the input";

  s.work(20);
  EXPECT_EQ(model->screenTime->lastInput, s.kit.wall());
  EXPECT_EQ(model->screenTime->cursor, s.kit.wall()) << "and the moment it was handled";
  s.kit.exec.advance(40);  // the heartbeat's pass counts up to the present
  EXPECT_EQ(model->screenTimeToday(), 60.0);

  s.session.lock();
  s.kit.exec.advance(120);
  EXPECT_EQ(model->screenTimeToday(), 60.0) << "locked time never counts";
  s.session.unlock();
  s.work(30);
  EXPECT_EQ(model->screenTimeToday(), 90.0);

  platform::RunningApp nobody;
  nobody.pid = 11;
  s.workspace.addApp(nobody);
  s.workspace.activate(11);
  EXPECT_EQ(model->screenTime->frontmost, std::nullopt) << "an app without identifier: no app in front";
}

TEST(AppModelScreenTime, EventsAfterTheModelIsGoneAreDropped) {
  using namespace VOSSA_FILE;
  SamplerKit s;
  auto model = s.makeModel();
  model->start(false);
  model.reset();
  s.session.lock();
  s.work(10);
  SUCCEED() << "no call reached the destroyed model";
}

}  // namespace vossa::appcore
