#include <VossaAppCore/SilentBreathingFactory.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

TEST(SilentBreathingFactory, MakesAFastClockThatNeverEndsAndNoSound) {
  Date wall(1000);
  SilentBreathingFactory factory(4, [&] { return wall; });
  EXPECT_EQ(factory.makeAudio(), nullptr);
  ASSERT_NE(factory.makeAnnouncer(), nullptr);
  factory.makeAnnouncer()->announce(breathing::BreathCue::inhale);  // says nothing, fails nothing
  auto nowPlaying = factory.makeNowPlaying();
  ASSERT_NE(nowPlaying, nullptr);
  EXPECT_FALSE(nowPlaying->onCommand);

  auto clock = factory.makeClock();
  clock->start();
  wall = wall + 15;
  EXPECT_DOUBLE_EQ(clock->elapsed(), 60);
  EXPECT_FALSE(clock->hasEnded());

  // Pausing holds the count; resuming goes on at the same speed; stopping keeps the total.
  clock->pause();
  wall = wall + 100;
  EXPECT_DOUBLE_EQ(clock->elapsed(), 60);
  clock->resume();
  wall = wall + 2.5;
  EXPECT_DOUBLE_EQ(clock->elapsed(), 70);
  clock->stop();
  wall = wall + 1000;
  EXPECT_DOUBLE_EQ(clock->elapsed(), 70);
  EXPECT_FALSE(clock->hasEnded());

  // Every clock is new and counts on its own.
  auto other = factory.makeClock();
  EXPECT_NE(other, clock);
  EXPECT_DOUBLE_EQ(other->elapsed(), 0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
