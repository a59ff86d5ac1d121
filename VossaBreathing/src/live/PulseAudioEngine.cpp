/*
 * Plays up to three player nodes through one PulseAudio stream, each a queue of file segments
 * followed by an optional endless loop. A worker thread decodes segments into rings, and
 * PulseAudio's write callback mixes from them. Output frames are counted from the start of the
 * stream: written_ is what was handed over, heardFrames what has been played, and node times and
 * completions follow the latter. PulseAudio's main-loop lock guards the nodes and the stream. When
 * the output changes, the stream closes, the nodes keep their time, and the worker tells the
 * configuration handler, which can call start again.
 */
#include <VossaBreathing/LiveAudio.h>

#include <VossaBreathing/AudioDecoder.h>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace vossa::breathing {

// Adds to what is in out, so the caller clears the buffer first; that is how several nodes sound
// together. Both sides are interleaved with liveOutputChannels samples per frame, and nothing is
// clipped here.
void mixFrames(float* out, const float* in, std::size_t frames, float volume) {
  for (std::size_t i = 0; i < frames * liveOutputChannels; ++i) out[i] += in[i] * volume;
}

void mixLoop(float* out, std::size_t frames, const float* samples, std::size_t sourceFrames, int sourceChannels,
             double sourceRate, double& position, float volume) {
  if (sourceFrames == 0 || sourceChannels <= 0) return;
  const double step = sourceRate / liveOutputRate;
  const double length = static_cast<double>(sourceFrames);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto index = static_cast<std::size_t>(position);
    const float weight = static_cast<float>(position - static_cast<double>(index));
    // The last frame blends into the first, so the loop's seam is interpolated like every other
    // place.
    const std::size_t next = index + 1 < sourceFrames ? index + 1 : 0;
    const float* a = samples + index * sourceChannels;
    const float* b = samples + next * sourceChannels;
    const float left = a[0] + (b[0] - a[0]) * weight;
    // A mono source goes to both sides; channels beyond the second are ignored.
    const float right = sourceChannels > 1 ? a[1] + (b[1] - a[1]) * weight : left;
    out[2 * i] += left * volume;
    out[2 * i + 1] += right * volume;
    position += step;
    if (position >= length) position -= length;
  }
}

namespace {
namespace VOSSA_FILE {

using platform::AudioBuffer;
using platform::AudioFile;
using platform::HostTime;
using platform::PlayerNode;
using platform::PlayerTime;

// Nanoseconds on the monotonic clock, so changes to the wall clock do not move planned starts: 5 s
// and 20 ns give 5000000020.
HostTime monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<HostTime>(now.tv_sec) * 1000000000ull + static_cast<HostTime>(now.tv_nsec);
}

// Output frames decoded ahead of the write callback for each streamed segment.
constexpr std::size_t aheadFrames = liveOutputRate * 2;
// How often the engine's thread decodes ahead and looks for finished segments.
constexpr auto workerPeriod = std::chrono::milliseconds(5);

// A segment of a file on a node: decoded ahead on the engine's thread into a ring the write
// callback reads from. Both sides only move their own counter.
struct Segment {
  // May be null; the segment then plays as silence for its whole length.
  std::shared_ptr<const AudioFile> file;
  std::int64_t startFrame = 0;
  std::int64_t outFrames = 0;  // its length at the output rate
  platform::AudioEngine::Completion completion;
  std::vector<float> ring = std::vector<float>(aheadFrames * liveOutputChannels);
  // Running totals, not ring positions: the slot is the total modulo aheadFrames, and produced
  // minus consumed is what can be read. The worker alone writes produced and the write callback
  // alone writes consumed.
  std::atomic<std::int64_t> produced{0};
  std::atomic<std::int64_t> consumed{0};
  std::atomic<bool> decodeDone{false};
  // Set under the lock when the node is reset, and read by the worker, which may still hold this
  // segment from its last pass.
  std::atomic<bool> cancelled{false};
  std::unique_ptr<AudioDecoder> decoder;  // the engine's thread only
  std::int64_t endOut = -1;               // output index after its last frame (set by the callback)
};

// Everything here is guarded by the main-loop lock. A playing node with neither plannedOut nor
// startOut begins in the next write callback, which then sets startOut.
struct Node {
  double sampleRate = 0;
  float volume = 1;
  std::deque<std::shared_ptr<Segment>> queue;  // changed only by other threads under the lock
  // Segments before this index are fully written but perhaps not yet heard; they stay queued until
  // the worker calls their completion.
  std::size_t current = 0;                     // the segment the callback is on
  std::shared_ptr<const AudioBuffer> loop;
  double loopPosition = 0;
  bool playing = false;
  std::optional<std::int64_t> plannedOut;  // output index to start at
  std::optional<std::int64_t> startOut;    // output index the node resumed rendering at
  std::int64_t anchor = 0;                 // node frames played before startOut
  // Lets playerTime keep answering for a node that was playing when the stream closed.
  std::optional<std::int64_t> frozen;      // the time reached when the engine stopped
};

// The main-loop lock guards the playback state, and workerMutex_ only the quit flag and the
// handler. The two are never held together, and completions and the handler are called with
// neither, so they may call back into the engine.
class PulseAudioEngine final : public platform::AudioEngine {
 public:
  // The main loop has to run before the worker starts, because the worker takes its lock on each
  // pass.
  PulseAudioEngine() : mainloop_(pa_threaded_mainloop_new()) {
    pa_threaded_mainloop_start(mainloop_);
    worker_ = std::thread([this] { runWorker(); });
  }

  // The worker goes first, since it uses the main loop; then the stream, then the context it
  // belongs to. The lock is released before the loop is stopped, as stopping waits for the loop's
  // thread. Completions still pending are not called. Must not run on the worker itself, which it
  // joins.
  ~PulseAudioEngine() override {
    {
      std::lock_guard lock(workerMutex_);
      quit_ = true;
    }
    workerWake_.notify_all();
    worker_.join();
    pa_threaded_mainloop_lock(mainloop_);
    closeStream();
    closeContext();
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
  }

  Expected<std::shared_ptr<const AudioFile>, std::string> openFile(const std::string& path) override {
    // Checked ahead of the decoder so that a missing or unreadable file gives the system's own
    // message.
    if (::access(path.c_str(), R_OK) != 0) return unexpected(std::error_code(errno, std::generic_category()).message());
    auto decoder = AudioDecoder::open(path);
    if (!decoder) return unexpected(decoder.error());
    // Only the format is kept; the decoder closes here, and each segment opens its own later.
    return std::shared_ptr<const AudioFile>(std::make_shared<AudioFile>(
        AudioFile{path, (*decoder)->frameCount(), (*decoder)->sampleRate(), (*decoder)->channels()}));
  }

  Expected<std::shared_ptr<const AudioBuffer>, std::string> readAll(const AudioFile& file,
                                                                    std::uint32_t capacity) override {
    // The capacity is in frames. Negative counts are refused here, before the conversion to an
    // unsigned size below.
    if (file.frameCount < 0 || file.frameCount > static_cast<std::int64_t>(capacity))
      return unexpected(std::string("The buffer is too small for the file"));
    auto decoder = AudioDecoder::open(file.path);
    if (!decoder) return unexpected(decoder.error());
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->sampleRate = (*decoder)->sampleRate();
    buffer->channels = (*decoder)->channels();
    buffer->samples.resize(static_cast<std::size_t>(file.frameCount) * buffer->channels);
    buffer->frameCount =
        static_cast<std::uint32_t>((*decoder)->read(buffer->samples.data(), static_cast<std::size_t>(file.frameCount)));
    // A file may hold fewer frames than it declares, which is accepted, but none at all is an
    // error. With 1000 declared and 990 read in stereo, the samples are cut to 1980.
    if ((*decoder)->failed() || buffer->frameCount == 0) return unexpected(std::string("The file's audio does not decode"));
    buffer->samples.resize(static_cast<std::size_t>(buffer->frameCount) * buffer->channels);
    return std::shared_ptr<const AudioBuffer>(std::move(buffer));
  }

  void connect(PlayerNode which, double sampleRate, int /*channels*/) override {
    Locked lock(*this);
    // Needed for node times: until a rate is set, playerTime returns nothing. The channel count
    // has no use here because the mixer writes the output format.
    node(which).sampleRate = sampleRate;
  }

  void setVolume(PlayerNode which, float volume) override {
    Locked lock(*this);
    // Takes effect with the next write callback; frames already handed to the stream keep the old
    // volume.
    node(which).volume = volume;
  }

  float volume(PlayerNode which) const override {
    Locked lock(*this);
    return node(which).volume;
  }

  void scheduleSegment(PlayerNode which, std::shared_ptr<const AudioFile> file, std::int64_t startFrame,
                       std::int64_t frameCount, Completion completion) override {
    // The ring is allocated before the lock is taken, so the write callback is not held up by it.
    auto segment = std::make_shared<Segment>();
    segment->startFrame = startFrame;
    const double rate = file && file->sampleRate > 0 ? file->sampleRate : liveOutputRate;
    // Rounds up so that no part of the segment is cut: 1001 frames at twice the output rate make
    // 500.5, so 501. The small subtraction keeps a floating-point excess over a whole number from
    // adding a frame. A negative count becomes 0, and such a segment finishes as soon as the
    // callback reaches it.
    segment->outFrames =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(std::max<std::int64_t>(frameCount, 0)) *
                                            liveOutputRate / rate - 1e-9));
    segment->file = std::move(file);
    segment->completion = std::move(completion);
    {
      Locked lock(*this);
      node(which).queue.push_back(segment);
    }
    workerWake_.notify_all();
  }

  void scheduleLoop(PlayerNode which, std::shared_ptr<const AudioBuffer> buffer) override {
    Locked lock(*this);
    Node& n = node(which);
    // Replaces an earlier loop and starts from its first frame. It is heard only once the node's
    // queue has run out, and it has no completion.
    n.loop = std::move(buffer);
    n.loopPosition = 0;
  }

  void play(PlayerNode which, std::optional<HostTime> at) override {
    Locked lock(*this);
    Node& n = node(which);
    if (n.playing) return;
    n.playing = true;
    n.frozen.reset();
    n.startOut.reset();
    n.plannedOut.reset();
    // Turns a host time into an output frame counted from what is heard now: half a second ahead
    // adds half of liveOutputRate. A time in the past counts as now. Without a stream the time is
    // dropped, and the node begins with the first callback after start.
    if (at && stream_) {
      const std::int64_t now = heardFrames();
      const double ahead = (static_cast<double>(*at) - static_cast<double>(monotonicNow())) / 1e9;
      n.plannedOut = now + static_cast<std::int64_t>(std::max(ahead, 0.0) * liveOutputRate);
    }
  }

  void pause(PlayerNode which) override {
    Locked lock(*this);
    Node& n = node(which);
    if (!n.playing) return;
    // Counts up to what was written, not heard, because those frames have left the queue and will
    // still sound. With anchor 1000, startOut 4800 and written_ 9600 at equal rates, the anchor
    // becomes 5800. A node that has not begun rendering keeps its anchor.
    if (n.startOut) n.anchor += toNodeFrames(n, written_ - *n.startOut);
    n.startOut.reset();
    n.plannedOut.reset();
    n.playing = false;
  }

  void stop(PlayerNode which) override {
    Locked lock(*this);
    resetNode(node(which));
  }

  std::optional<PlayerTime> playerTime(PlayerNode which) const override {
    Locked lock(*this);
    const Node& n = node(which);
    if (!n.playing || n.sampleRate <= 0) return std::nullopt;
    // With the stream closed there is no live position, so the time kept by halt is returned, if
    // there is one.
    if (!stream_) {
      if (!n.frozen) return std::nullopt;
      return PlayerTime{*n.frozen, n.sampleRate};
    }
    const auto time = liveTime(n);
    if (!time) return std::nullopt;
    return PlayerTime{*time, n.sampleRate};
  }

  // The same clock that play compares its start time with.
  HostTime hostTime() const override { return monotonicNow(); }

  void prepare() override {}

  // Connects and blocks until the stream is ready, so it must not be called on the main loop's own
  // thread, whose callbacks it waits for. Returns at once when already running. A context that is
  // still ready from an earlier run is used again.
  Expected<void, std::string> start() override {
    Locked lock(*this);
    if (stream_) return {};
    if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) {
      closeContext();
      context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Vossa");
      pa_context_set_state_callback(context_, &PulseAudioEngine::contextState, this);
      if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The text is copied before closeContext, which lets go of the context it is asked from.
        std::string error = pa_strerror(pa_context_errno(context_));
        closeContext();
        return unexpected(error);
      }
      for (;;) {
        const auto state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
          std::string error = pa_strerror(pa_context_errno(context_));
          closeContext();
          return unexpected(error);
        }
        // Releases the lock while waiting, and contextState signals it. A signal means only that
        // the state moved on, hence the loop that checks again.
        pa_threaded_mainloop_wait(mainloop_);
      }
      pa_context_set_subscribe_callback(context_, &PulseAudioEngine::subscription, this);
      pa_operation_unref(pa_context_subscribe(
          context_, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
          nullptr, nullptr));
    }
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, liveOutputRate, liveOutputChannels};
    stream_ = pa_stream_new(context_, "Breathing session", &format, nullptr);
    if (!stream_) return unexpected(std::string(pa_strerror(pa_context_errno(context_))));
    pa_stream_set_state_callback(stream_, &PulseAudioEngine::streamState, this);
    pa_stream_set_write_callback(stream_, &PulseAudioEngine::writeRequested, this);
    pa_stream_set_moved_callback(stream_, &PulseAudioEngine::streamMoved, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    // Asks for about 40 ms of buffered audio, which keeps the delay of volume changes and pauses
    // short. The fields set to -1 leave the choice to the server.
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(40000, &format));
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    // Output indexes belong to one stream and restart at 0, so those left from the last one are
    // cleared. The anchors, queues and playing flags stay, so nodes that were playing go on by
    // themselves.
    written_ = 0;
    for (auto& n : nodes_) {
      n.frozen.reset();
      n.startOut.reset();
      n.plannedOut.reset();
    }
    // The timing flags keep the stream's clock up to date and interpolated between the server's
    // reports; heardFrames, and so every node time, depends on that.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
      std::string error = pa_strerror(pa_context_errno(context_));
      closeStream();
      return unexpected(error);
    }
    for (;;) {
      const auto state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) {
        std::string error = pa_strerror(pa_context_errno(context_));
        closeStream();
        return unexpected(error);
      }
      pa_threaded_mainloop_wait(mainloop_);
    }
    sinkIndex_ = pa_stream_get_device_index(stream_);
    // Emptied so that the reply to the request below is stored as the sink to compare later ones
    // with.
    defaultSink_.clear();
    pa_operation_unref(pa_context_get_server_info(context_, &PulseAudioEngine::serverInfo, this));
    return {};
  }

  void stop() override {
    Locked lock(*this);
    // Ends the stream only: the nodes keep their queues and stay playing for the next start.
    halt();
  }

  bool isRunning() const override {
    Locked lock(*this);
    return stream_ != nullptr;
  }

  void setConfigurationChangeHandler(std::function<void()> handler) override {
    std::lock_guard lock(workerMutex_);
    configurationHandler_ = std::move(handler);
  }

 private:
  // Holds the main loop's lock: the write callback runs under it, so the other threads change the
  // nodes only between two callbacks, and the callback itself never waits.
  struct Locked {
    explicit Locked(const PulseAudioEngine& engine) : loop(engine.mainloop_) { pa_threaded_mainloop_lock(loop); }
    ~Locked() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
  };

  // The enumerator is used directly as an index, so its values must stay within the three nodes.
  Node& node(PlayerNode which) { return nodes_[static_cast<std::size_t>(which)]; }
  const Node& node(PlayerNode which) const { return nodes_[static_cast<std::size_t>(which)]; }

  // At a node rate of half the output rate, 4800 output frames are 2400 node frames. The small
  // addition keeps a product just below a whole number from losing a frame. Negative counts round
  // down too: -3 gives -2.
  static std::int64_t toNodeFrames(const Node& n, std::int64_t outFrames) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(outFrames) * n.sampleRate / liveOutputRate + 1e-6));
  }

  // Output frames heard so far on the stream (its read position).
  std::int64_t heardFrames() const {
    pa_usec_t usec = 0;
    // PulseAudio has no time to give before its first timing report; until then nothing counts as
    // heard.
    if (!stream_ || pa_stream_get_time(stream_, &usec) < 0) return 0;
    return static_cast<std::int64_t>(static_cast<double>(usec) * liveOutputRate / 1e6);
  }

  // The result can be below the anchor, even negative: until the planned or first rendered frame
  // is heard, the difference is a countdown to it.
  std::optional<std::int64_t> liveTime(const Node& n) const {
    const std::int64_t heard = heardFrames();
    if (n.startOut) return n.anchor + toNodeFrames(n, heard - *n.startOut);
    if (n.plannedOut) return n.anchor + toNodeFrames(n, heard - *n.plannedOut);
    return std::nullopt;
  }

  // Moves the completions to dropped_ instead of calling them, because the lock is held here; the
  // worker calls them later, so a stopped segment still reports back. The sample rate and volume
  // survive a reset.
  void resetNode(Node& n) {
    for (auto& segment : n.queue) {
      segment->cancelled = true;
      if (segment->completion) dropped_.push_back(std::move(segment->completion));
    }
    n.queue.clear();
    n.current = 0;
    n.loop.reset();
    n.loopPosition = 0;
    n.playing = false;
    n.plannedOut.reset();
    n.startOut.reset();
    n.anchor = 0;
    n.frozen.reset();
    if (!dropped_.empty()) workerWake_.notify_all();
  }

  // Stops the stream, keeping each playing node's time where it was heard. Under the lock.
  void halt() {
    if (!stream_) return;
    for (auto& n : nodes_) {
      if (!n.playing || n.sampleRate <= 0) continue;
      if (const auto time = liveTime(n)) {
        // Read before the stream closes, since the time comes from it. A node still waiting for
        // its planned start has a negative time and is kept at 0.
        n.anchor = std::max<std::int64_t>(*time, 0);
        n.frozen = n.anchor;
      }
      n.startOut.reset();
      n.plannedOut.reset();
    }
    closeStream();
  }

  void closeStream() {
    if (!stream_) return;
    // The callbacks go first, so that disconnecting on purpose is not taken for a change of the
    // output.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  void closeContext() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }

  // The output changed under a running stream: stop, and tell the handler on the engine's thread.
  void configurationChanged() {
    // One change often brings several events. The first closes the stream, and the rest find none
    // and end here, so the handler hears of it once. It is not called from here because this is
    // the main loop's thread, where start could not wait.
    if (!stream_) return;
    halt();
    changePending_ = true;
    workerWake_.notify_all();
  }

  static void contextState(pa_context* context, void* self) {
    auto* engine = static_cast<PulseAudioEngine*>(self);
    // Without a stream this changes nothing, so a failed connection attempt is reported by start
    // alone.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) engine->configurationChanged();
    pa_threaded_mainloop_signal(engine->mainloop_, 0);
  }

  static void streamState(pa_stream* stream, void* self) {
    auto* engine = static_cast<PulseAudioEngine*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && engine->stream_ == stream) engine->configurationChanged();
    pa_threaded_mainloop_signal(engine->mainloop_, 0);
  }

  static void streamMoved(pa_stream* stream, void* self) {
    auto* engine = static_cast<PulseAudioEngine*>(self);
    // PulseAudio would play on at the new sink, but a move counts as a change of the output, so
    // the stream is stopped.
    if (engine->stream_ == stream) engine->configurationChanged();
  }

  static void serverInfo(pa_context*, const pa_server_info* info, void* self) {
    auto* engine = static_cast<PulseAudioEngine*>(self);
    if (!info || !engine->stream_) return;
    const std::string name = info->default_sink_name ? info->default_sink_name : "";
    // The first answer after start is stored; later ones, asked for by subscription, are compared
    // with it.
    if (engine->defaultSink_.empty()) {
      engine->defaultSink_ = name.empty() ? " " : name;
    } else if (name != engine->defaultSink_) {
      engine->configurationChanged();
    }
  }

  static void subscription(pa_context* context, pa_subscription_event_type_t event, std::uint32_t index, void* self) {
    auto* engine = static_cast<PulseAudioEngine*>(self);
    if (!engine->stream_) return;
    const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_REMOVE && index == engine->sinkIndex_) {
      engine->configurationChanged();
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      // The default sink may have changed: compare it with the one the stream started under.
      pa_operation_unref(pa_context_get_server_info(context, &PulseAudioEngine::serverInfo, self));
    }
  }

  static void writeRequested(pa_stream* stream, std::size_t bytes, void* self) {
    static_cast<PulseAudioEngine*>(self)->render(stream, bytes);
  }

  // The mixer, on the main loop's thread with its lock held: no allocation, no waiting.
  void render(pa_stream* stream, std::size_t bytes) {
    void* data = nullptr;
    // The call may lower bytes to what the buffer holds, so the frames are counted only
    // afterwards.
    if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data) return;
    constexpr std::size_t frameBytes = sizeof(float) * liveOutputChannels;
    const std::size_t frames = bytes / frameBytes;
    auto* out = static_cast<float*>(data);
    // The mixing functions add, so the buffer starts as silence. It is written even when no node
    // plays, which keeps the stream and its clock running.
    std::memset(out, 0, frames * frameBytes);
    for (auto& n : nodes_) renderNode(n, out, frames);
    pa_stream_write(stream, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    // Moved on only after the nodes are mixed, as renderNode takes written_ for the index of this
    // buffer's first frame.
    written_ += static_cast<std::int64_t>(frames);
  }

  void renderNode(Node& n, float* out, std::size_t frames) {
    if (!n.playing) return;
    std::size_t offset = 0;
    if (!n.startOut) {
      // With written_ at 9600 and 480 frames asked for, a plan of 9700 begins at offset 100, one
      // of 10080 waits for the next callback, and one of 9000 begins at once, at 9600.
      const std::int64_t begin = std::max(n.plannedOut.value_or(written_), written_);
      if (begin >= written_ + static_cast<std::int64_t>(frames)) return;
      offset = static_cast<std::size_t>(begin - written_);
      n.startOut = begin;
      n.plannedOut.reset();
    }
    // Goes on to the next segment within the same buffer, so queued segments join without a gap.
    while (offset < frames && n.current < n.queue.size()) {
      Segment& segment = *n.queue[n.current];
      const std::int64_t consumed = segment.consumed.load(std::memory_order_relaxed);
      const std::int64_t left = segment.outFrames - consumed;
      std::int64_t available = segment.produced.load(std::memory_order_acquire) - consumed;
      // What a failed or short decode never delivers plays as silence.
      const bool done = segment.decodeDone.load(std::memory_order_acquire);
      std::int64_t take = std::min<std::int64_t>(static_cast<std::int64_t>(frames - offset), left);
      if (!done) take = std::min(take, available);
      if (take <= 0 && left > 0) break;  // decoding fell behind: silence until it catches up
      // With 480 frames to fill and 200 in the ring, a segment still decoding takes 200 and leaves
      // the rest for later. One whose decoding has ended takes all 480, if it is that long, and
      // the last 280 stay silent, so its length in time holds.
      std::int64_t fromRing = std::min(take, std::max<std::int64_t>(available, 0));
      std::int64_t position = consumed;
      for (std::int64_t copied = 0; copied < fromRing;) {
        const auto slot = static_cast<std::size_t>(position % static_cast<std::int64_t>(aheadFrames));
        // A run stops at the ring's end: 300 frames starting 100 before it are mixed as 100 and
        // then 200.
        const std::size_t run = std::min<std::size_t>(aheadFrames - slot, static_cast<std::size_t>(fromRing - copied));
        mixFrames(out + (offset + static_cast<std::size_t>(copied)) * liveOutputChannels,
                  segment.ring.data() + slot * liveOutputChannels, run, n.volume);
        copied += static_cast<std::int64_t>(run);
        position += static_cast<std::int64_t>(run);
      }
      // Stored only after mixing, since it hands these slots back to the decoder to overwrite.
      segment.consumed.store(consumed + take, std::memory_order_release);
      offset += static_cast<std::size_t>(take);
      if (consumed + take >= segment.outFrames) {
        segment.endOut = written_ + static_cast<std::int64_t>(offset);
        ++n.current;
      }
    }
    // Starts right at the frame where the last segment ended. A segment waiting for its decoder
    // still counts as queued, so the loop does not cut in.
    if (offset < frames && n.current >= n.queue.size() && n.loop && !n.loop->samples.empty()) {
      mixLoop(out + offset * liveOutputChannels, frames - offset, n.loop->samples.data(), n.loop->frameCount,
              n.loop->channels, n.loop->sampleRate, n.loopPosition, n.volume);
    }
  }

  // The engine's thread: decodes segments ahead, calls the completions of segments that have been
  // heard to their end and of dropped ones, and tells of configuration changes.
  void runWorker() {
    std::vector<std::shared_ptr<Segment>> toDecode;
    std::vector<Completion> calls;
    for (;;) {
      {
        std::unique_lock lock(workerMutex_);
        // Only quitting cuts the wait short; otherwise a pass follows each period.
        workerWake_.wait_for(lock, workerPeriod, [this] { return quit_; });
        if (quit_) return;
      }
      bool changed = false;
      {
        // Takes a snapshot under the lock and does the slow work after it, so decoding never holds
        // up the write callback. The shared pointers keep a segment alive if its node is stopped
        // meanwhile.
        Locked lock(*this);
        toDecode.clear();
        const std::int64_t heard = heardFrames();
        for (auto& n : nodes_) {
          for (const auto& segment : n.queue)
            if (!segment->decodeDone) toDecode.push_back(segment);
          // Segments written to their end are done once they have been heard to it.
          while (n.current > 0 && stream_ && n.queue.front()->endOut >= 0 && heard >= n.queue.front()->endOut) {
            if (n.queue.front()->completion) calls.push_back(std::move(n.queue.front()->completion));
            n.queue.pop_front();
            // The index moves with the queue: if current was 2, it is 1 after the pop and names
            // the same segment.
            --n.current;
          }
        }
        for (auto& call : dropped_) calls.push_back(std::move(call));
        dropped_.clear();
        changed = std::exchange(changePending_, false);
      }
      // Decoding comes before the completions, so a slow one does not delay this pass's audio.
      for (const auto& segment : toDecode) decodeAhead(*segment);
      toDecode.clear();
      for (auto& call : calls)
        if (call) call();
      calls.clear();
      if (changed) {
        std::function<void()> handler;
        {
          std::lock_guard lock(workerMutex_);
          // Copied so that the call happens without the mutex and the handler may set another one.
          handler = configurationHandler_;
        }
        if (handler) handler();
      }
    }
  }

  // Fills the ring as far as there is room and the segment needs. The decoder is opened here on
  // first use, so scheduling does no file work, and it delivers the output's rate and channels,
  // ready for mixFrames.
  static void decodeAhead(Segment& segment) {
    if (segment.cancelled || segment.decodeDone) return;
    if (!segment.decoder) {
      auto decoder = segment.file ? AudioDecoder::open(segment.file->path, liveOutputRate, liveOutputChannels)
                                  : unexpected(std::string("No file"));
      if (!decoder || !(*decoder)->seek(segment.startFrame)) {
        // With nothing produced and decoding marked as ended, the callback plays the full length
        // as silence and the completion still comes.
        segment.decodeDone = true;
        return;
      }
      segment.decoder = std::move(*decoder);
    }
    std::int64_t produced = segment.produced.load(std::memory_order_relaxed);
    for (;;) {
      // The unread frames are what the ring cannot give up: with 5000 produced and 3000 consumed,
      // 2000 slots are taken. Frames past outFrames are not decoded even if the file goes on.
      const std::int64_t room =
          static_cast<std::int64_t>(aheadFrames) - (produced - segment.consumed.load(std::memory_order_acquire));
      const std::int64_t wanted = std::min(room, segment.outFrames - produced);
      if (wanted <= 0) break;
      const auto slot = static_cast<std::size_t>(produced % static_cast<std::int64_t>(aheadFrames));
      const std::size_t run = std::min<std::size_t>(aheadFrames - slot, static_cast<std::size_t>(wanted));
      const std::size_t got = segment.decoder->read(segment.ring.data() + slot * liveOutputChannels, run);
      produced += static_cast<std::int64_t>(got);
      // Published after the samples are in the ring; the callback's acquiring load of this counter
      // makes them visible to it.
      segment.produced.store(produced, std::memory_order_release);
      // A short read means the file's end or a failure; both end the decoding.
      if (got < run) {
        segment.decodeDone = true;
        break;
      }
    }
    if (produced >= segment.outFrames) segment.decodeDone = true;
    if (segment.decodeDone) segment.decoder.reset();
  }

  pa_threaded_mainloop* mainloop_;
  pa_context* context_ = nullptr;
  // Null means stopped; isRunning, playerTime and the PulseAudio callbacks go by it.
  pa_stream* stream_ = nullptr;
  std::uint32_t sinkIndex_ = PA_INVALID_INDEX;
  std::string defaultSink_;
  std::array<Node, 3> nodes_;
  std::int64_t written_ = 0;  // output frames handed to the stream
  std::vector<Completion> dropped_;
  bool changePending_ = false;

  std::mutex workerMutex_;
  std::condition_variable workerWake_;
  bool quit_ = false;
  std::function<void()> configurationHandler_;
  std::thread worker_;
};

}  // namespace VOSSA_FILE
}  // namespace

// The returned engine already runs both of its threads but does not contact the sound server
// before start.
std::shared_ptr<platform::AudioEngine> makePulseAudioEngine() { return std::make_shared<VOSSA_FILE::PulseAudioEngine>(); }

}  // namespace vossa::breathing
