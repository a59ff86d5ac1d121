#pragma once
// A virtual audio device for tests: a host clock that moves only when the test advances it, and
// player nodes that render what is scheduled on them frame by frame as it moves. Files are what
// the test registers (a frame count and a sample rate per path); a path that exists on disk but
// was not registered reads as a broken file. Completions and configuration changes are called on
// a thread of the engine's own, as a real device calls them; ManualExecutor::waitAndRun picks up
// what they post.

#include <Platform/AudioEngine.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace vossa::platform {

class OfflineAudioEngine final : public AudioEngine {
 public:
  OfflineAudioEngine();
  ~OfflineAudioEngine() override;

  // Test controls.
  void addFile(const std::string& path, std::int64_t frameCount, double sampleRate, int channels = 2);
  void addBrokenFile(const std::string& path, std::string error);
  // Every later start fails with this text; nothing makes starts succeed again.
  void failStarts(std::optional<std::string> error);
  // Moves the host clock forward, rendering every playing node on the way.
  void advance(double seconds);
  // The output changed: the engine stops (nodes keep their queues and player times) and the
  // handler is called.
  void raiseConfigurationChange();
  // Blocks until every completion handed to the engine's thread so far has been called.
  void drain();

  // What a test may look at.
  struct NodeState {
    bool connected = false;
    bool playing = false;  // play() called and not paused or stopped since
    std::optional<HostTime> startTime;  // the host time the current play began (or begins)
    std::size_t queued = 0;  // scheduled segments not yet played, plus a loop
    bool looping = false;
  };
  NodeState node(PlayerNode node) const;
  int startCount() const;

  // AudioEngine
  Expected<std::shared_ptr<const AudioFile>, std::string> openFile(const std::string& path) override;
  Expected<std::shared_ptr<const AudioBuffer>, std::string> readAll(const AudioFile& file,
                                                                std::uint32_t capacity) override;
  void connect(PlayerNode node, double sampleRate, int channels) override;
  void setVolume(PlayerNode node, float volume) override;
  float volume(PlayerNode node) const override;
  void scheduleSegment(PlayerNode node, std::shared_ptr<const AudioFile> file, std::int64_t startFrame,
                       std::int64_t frameCount, Completion completion) override;
  void scheduleLoop(PlayerNode node, std::shared_ptr<const AudioBuffer> buffer) override;
  void play(PlayerNode node, std::optional<HostTime> at = std::nullopt) override;
  void pause(PlayerNode node) override;
  void stop(PlayerNode node) override;
  std::optional<PlayerTime> playerTime(PlayerNode node) const override;
  HostTime hostTime() const override;
  void prepare() override;
  Expected<void, std::string> start() override;
  void stop() override;
  bool isRunning() const override;
  void setConfigurationChangeHandler(std::function<void()> handler) override;

 private:
  struct Segment {
    std::int64_t remaining = 0;
    Completion completion;
  };
  struct Node {
    bool connected = false;
    double sampleRate = 0;
    float volume = 1;
    bool playing = false;
    std::optional<HostTime> startTime;
    HostTime anchorHost = 0;  // host time at which anchorFrame renders
    std::int64_t anchorFrame = 0;  // player time kept over a pause
    std::int64_t rendered = 0;  // frames rendered since the last stop
    std::optional<std::int64_t> frozenAt;  // the player time reached when the engine stopped
    std::deque<Segment> queue;
    std::shared_ptr<const AudioBuffer> loop;
  };
  struct File {
    std::int64_t frameCount = 0;
    double sampleRate = 0;
    int channels = 0;
    std::optional<std::string> error;
  };

  Node& at(PlayerNode node) { return nodes_[static_cast<std::size_t>(node)]; }
  const Node& at(PlayerNode node) const { return nodes_[static_cast<std::size_t>(node)]; }
  std::int64_t frameAt(const Node& node, HostTime time) const;
  void render(HostTime until);
  void resetNode(Node& node);
  void freeze();
  void handOver(Completion completion);
  void runThread();

  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::optional<std::string> startError_;
  std::array<Node, 3> nodes_;
  HostTime host_ = hostTicks(1000);  // an arbitrary origin, as a real host clock has
  bool prepared_ = false;
  bool running_ = false;
  int starts_ = 0;
  std::function<void()> configurationHandler_;

  // The engine's own thread and what it has to call.
  std::mutex threadMutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Completion> calls_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace vossa::platform
