/*
 * Checks the offline engine, whose playback moves on by the seconds a test passes to advance().
 * The voice file and its connection run at 1000 frames a second, so a millisecond is one frame and
 * positions follow directly from the seconds. Completions and configuration changes run on a
 * thread other than the test's, so the tests call drain() before looking at what those have
 * written.
 */
#include <Platform/OfflineAudioEngine.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vossa::platform;

namespace {
namespace VOSSA_FILE {

struct OfflineDevice {
  OfflineDevice() {
    engine.addFile("/voice.m4a", 1000, 1000);
    engine.connect(PlayerNode::voice, 1000, 2);
    EXPECT_TRUE(engine.start());
  }
  std::shared_ptr<const AudioFile> voice() { return *engine.openFile("/voice.m4a"); }
  // A completion that records the thread it ran on.
  AudioEngine::Completion recorder() {
    // Runs away from the test's thread, which is why calls is atomic. threads is a plain vector,
    // so read it only after drain().
    return [this] {
      threads.push_back(std::this_thread::get_id());
      ++calls;
    };
  }

  OfflineAudioEngine engine;
  std::vector<std::thread::id> threads;
  std::atomic<int> calls = 0;
};


TEST(OfflineAudioEngineTests, RendersSegmentsFromTheirStartTimeAndCompletesOnItsOwnThread) {
  OfflineDevice d;
  d.engine.scheduleSegment(PlayerNode::voice, d.voice(), 0, 500, d.recorder());
  d.engine.scheduleSegment(PlayerNode::voice, d.voice(), 500, 500, d.recorder());
  // Starts 50 ms ahead, so after 20 ms the player stands at (0.02 - 0.05) * 1000 = -30 frames.
  d.engine.play(PlayerNode::voice, d.engine.hostTime() + hostTicks(0.05));

  d.engine.advance(0.02);
  EXPECT_EQ(d.engine.playerTime(PlayerNode::voice)->sampleTime, -30) << "before its start time";
  // 0.02 + 0.53 - 0.05 makes 0.5 s of playing, which is exactly the first segment's 500 frames.
  d.engine.advance(0.53);
  d.engine.drain();
  EXPECT_EQ(d.engine.playerTime(PlayerNode::voice)->sampleTime, 500);
  EXPECT_EQ(d.calls, 1) << "the first segment played to its last frame";

  d.engine.pause(PlayerNode::voice);
  EXPECT_FALSE(d.engine.playerTime(PlayerNode::voice));
  // These five seconds do not count, since the player is paused: 0.25 s more takes it from 500 to
  // 750.
  d.engine.advance(5);
  d.engine.play(PlayerNode::voice);
  d.engine.advance(0.25);
  EXPECT_EQ(d.engine.playerTime(PlayerNode::voice)->sampleTime, 750) << "a pause keeps the player time";
  d.engine.drain();
  EXPECT_EQ(d.calls, 1);

  d.engine.stop(PlayerNode::voice);
  d.engine.drain();
  // The second segment had 250 frames left when it was dropped, and its completion still runs.
  EXPECT_EQ(d.calls, 2) << "a stop calls what it dropped";
  EXPECT_EQ(d.engine.node(PlayerNode::voice).queued, 0u);
  for (const auto& id : d.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(OfflineAudioEngineTests, LoopsStartFailuresAndConfigurationChanges) {
  OfflineDevice d;
  d.engine.scheduleLoop(PlayerNode::ambience, std::make_shared<AudioBuffer>(AudioBuffer{10, 1000, 2, {}}));
  d.engine.connect(PlayerNode::ambience, 1000, 2);
  d.engine.play(PlayerNode::ambience);
  d.engine.scheduleSegment(PlayerNode::voice, d.voice(), 0, 1000, d.recorder());
  d.engine.play(PlayerNode::voice);
  d.engine.advance(0.4);
  EXPECT_TRUE(d.engine.node(PlayerNode::ambience).looping) << "a loop never runs out";

  std::atomic<int> changes = 0;
  std::thread::id changedOn;
  d.engine.setConfigurationChangeHandler([&] {
    changedOn = std::this_thread::get_id();
    ++changes;
  });
  d.engine.raiseConfigurationChange();
  d.engine.drain();
  EXPECT_EQ(changes, 1);
  EXPECT_NE(changedOn, std::this_thread::get_id());
  EXPECT_FALSE(d.engine.isRunning());
  d.engine.advance(1);
  // The 0.4 s before the change gave 400 frames; the second advanced afterwards adds none because
  // the engine has stopped. The voice segment of 1000 frames is unfinished, so its completion has
  // not run.
  EXPECT_EQ(d.engine.playerTime(PlayerNode::voice)->sampleTime, 400) << "the time reached stays readable";
  EXPECT_EQ(d.calls, 0);

  d.engine.failStarts("The device is busy");
  const auto started = d.engine.start();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "The device is busy");
  EXPECT_FALSE(d.engine.isRunning());

  EXPECT_EQ(d.engine.openFile("/nowhere/at/all.m4a").error(), "No such file or directory");
  // The file has 11 frames and the limit is 10.
  EXPECT_FALSE(d.engine.readAll(AudioFile{"/x", 11, 1000, 2}, 10)) << "a buffer too small for the file";
}

}  // namespace VOSSA_FILE
}  // namespace
