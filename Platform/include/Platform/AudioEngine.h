#pragma once
// The audio engine a session with sound plays through: three player nodes mixed to the default
// output, each with its own volume. A node plays segments of opened files and in-memory buffers
// that loop; its last render time, read as a player time, is how far it has played.
//
// Threads: every member is called on the main thread. Segment completions and configuration
// changes arrive on the engine's own thread; whoever receives them hands them over to the main
// thread itself.
//
// The live engine decodes with FFmpeg and plays through the sound server; OfflineAudioEngine is a
// virtual device on a virtual host clock for tests.

#include <Foundation/Expected.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

// The three player nodes of the engine.
enum class PlayerNode { voice, tones, ambience };

// An opened audio file: its length in frames at its processing sample rate.
struct AudioFile {
  std::string path;
  std::int64_t frameCount = 0;
  double sampleRate = 0;
  int channels = 0;
};

// A whole file decoded into memory (interleaved samples; the offline engine keeps none).
struct AudioBuffer {
  std::uint32_t frameCount = 0;
  double sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;
};

// A position on a player node's own timeline: frames played since the node last started playing
// (negative before its start time), at the node's sample rate.
struct PlayerTime {
  std::int64_t sampleTime = 0;
  double sampleRate = 0;
};

// Host clock ticks, nanoseconds.
using HostTime = std::uint64_t;
inline constexpr HostTime hostTicks(double seconds) { return static_cast<HostTime>(seconds * 1e9 + 0.5); }

class AudioEngine {
 public:
  using Completion = std::function<void()>;

  virtual ~AudioEngine() = default;

  // Opens a file for reading: its frame count and sample rate. Fails with the error's text ("No
  // such file or directory" for a missing one).
  virtual Expected<std::shared_ptr<const AudioFile>, std::string> openFile(const std::string& path) = 0;
  // Reads the whole file into a buffer of `capacity` frames at most.
  virtual Expected<std::shared_ptr<const AudioBuffer>, std::string> readAll(const AudioFile& file,
                                                                        std::uint32_t capacity) = 0;

  // Connects the node to the main mixer in the given format.
  virtual void connect(PlayerNode node, double sampleRate, int channels) = 0;
  virtual void setVolume(PlayerNode node, float volume) = 0;
  virtual float volume(PlayerNode node) const = 0;

  // Queues `frameCount` frames of `file` from `startFrame` on the node. The completion (may be
  // empty) is called on the engine's thread once its data has been played back, or when the node
  // is stopped before that.
  virtual void scheduleSegment(PlayerNode node, std::shared_ptr<const AudioFile> file, std::int64_t startFrame,
                               std::int64_t frameCount, Completion completion) = 0;
  // Queues the buffer to loop for ever, until the node is stopped.
  virtual void scheduleLoop(PlayerNode node, std::shared_ptr<const AudioBuffer> buffer) = 0;

  // Starts the node at a host time, or at once without one; a paused node goes on where it was.
  virtual void play(PlayerNode node, std::optional<HostTime> at = std::nullopt) = 0;
  // Stops rendering, keeping the queue and the player time.
  virtual void pause(PlayerNode node) = 0;
  // Drops the queue (calling pending completions) and resets the player time.
  virtual void stop(PlayerNode node) = 0;
  // The node's last render time as a player time: nothing while the node is paused or stopped,
  // or before it rendered at all; while the engine is stopped, the time it had reached.
  virtual std::optional<PlayerTime> playerTime(PlayerNode node) const = 0;

  // The host clock now.
  virtual HostTime hostTime() const = 0;

  virtual void prepare() = 0;
  // Starts the engine; fails with the error's text.
  virtual Expected<void, std::string> start() = 0;
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;

  // Called on the engine's thread when the output configuration changed (a device came or went);
  // the engine has stopped by then, its nodes keep what was scheduled. An empty handler removes it.
  virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;
};

}  // namespace vossa::platform
