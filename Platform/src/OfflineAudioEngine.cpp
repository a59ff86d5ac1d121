/*
 * Simulates audio playback on a clock that moves only through advance; no sound is made. Rendering
 * turns elapsed host time into frames for each node and uses up its queued segments, whose
 * completions go to a worker thread. mutex_ guards the engine and its nodes, threadMutex_ the
 * queue of calls, and where both are held mutex_ is taken first. The worker holds neither during a
 * call, so a completion may use the engine again.
 */
#include <Platform/OfflineAudioEngine.h>

#include <cerrno>
#include <cmath>
#include <system_error>
#include <unistd.h>

namespace vossa::platform {

// The worker uses the call queue, its mutex and its flags at once, so those members must be
// constructed before thread_.
OfflineAudioEngine::OfflineAudioEngine() : thread_([this] { runThread(); }) {}

// The worker still makes the calls already queued before join returns. Must not run on the worker
// itself, which would then wait for its own end.
OfflineAudioEngine::~OfflineAudioEngine() {
  {
    std::lock_guard lock(threadMutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void OfflineAudioEngine::addFile(const std::string& path, std::int64_t frameCount, double sampleRate, int channels) {
  std::lock_guard lock(mutex_);
  files_[path] = File{frameCount, sampleRate, channels, std::nullopt};
}

void OfflineAudioEngine::addBrokenFile(const std::string& path, std::string error) {
  std::lock_guard lock(mutex_);
  files_[path] = File{0, 0, 0, std::move(error)};
}

void OfflineAudioEngine::failStarts(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  startError_ = std::move(error);
}

void OfflineAudioEngine::advance(double seconds) {
  std::lock_guard lock(mutex_);
  if (seconds <= 0) return;
  // The clock moves on even while the engine is stopped; only rendering needs it running.
  host_ += hostTicks(seconds);
  if (running_) render(host_);
}

void OfflineAudioEngine::raiseConfigurationChange() {
  std::lock_guard lock(mutex_);
  // Must come before running_ is cleared, as freeze does nothing on a stopped engine.
  freeze();
  running_ = false;
  // Hands over a copy, so the stored handler remains for the next change.
  if (auto handler = configurationHandler_) handOver(std::move(handler));
}

void OfflineAudioEngine::drain() {
  std::unique_lock lock(threadMutex_);
  // busy_ covers the call already taken off the queue but not finished. Waiting here from within a
  // completion would never end.
  idle_.wait(lock, [this] { return calls_.empty() && !busy_; });
}

OfflineAudioEngine::NodeState OfflineAudioEngine::node(PlayerNode which) const {
  std::lock_guard lock(mutex_);
  const Node& node = at(which);
  // A loop counts as one queued item: two segments and a loop give 3.
  return NodeState{node.connected, node.playing, node.startTime, node.queue.size() + (node.loop ? 1 : 0),
                   node.loop != nullptr};
}

int OfflineAudioEngine::startCount() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

Expected<std::shared_ptr<const AudioFile>, std::string> OfflineAudioEngine::openFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(path);
  if (found == files_.end()) {
    // Only registered files hold audio; anything else on disk is not an audio file.
    if (::access(path.c_str(), F_OK) == 0) return unexpected(std::string("The file is not an audio file"));
    return unexpected(std::error_code(ENOENT, std::generic_category()).message());
  }
  if (found->second.error) return unexpected(*found->second.error);
  return std::shared_ptr<const AudioFile>(std::make_shared<AudioFile>(
      AudioFile{path, found->second.frameCount, found->second.sampleRate, found->second.channels}));
}

Expected<std::shared_ptr<const AudioBuffer>, std::string> OfflineAudioEngine::readAll(const AudioFile& file,
                                                                                   std::uint32_t capacity) {
  // Also keeps the cast below from cutting off a length beyond 32 bits.
  if (file.frameCount < 0 || file.frameCount > static_cast<std::int64_t>(capacity))
    return unexpected(std::string("The buffer is too small for the file"));
  return std::shared_ptr<const AudioBuffer>(std::make_shared<AudioBuffer>(
      AudioBuffer{static_cast<std::uint32_t>(file.frameCount), file.sampleRate, file.channels, {}}));
}

void OfflineAudioEngine::connect(PlayerNode which, double sampleRate, int /*channels*/) {
  std::lock_guard lock(mutex_);
  Node& node = at(which);
  node.connected = true;
  node.sampleRate = sampleRate;
}

void OfflineAudioEngine::setVolume(PlayerNode which, float volume) {
  std::lock_guard lock(mutex_);
  at(which).volume = volume;
}

float OfflineAudioEngine::volume(PlayerNode which) const {
  std::lock_guard lock(mutex_);
  return at(which).volume;
}

void OfflineAudioEngine::scheduleSegment(PlayerNode which, std::shared_ptr<const AudioFile> /*file*/,
                                         std::int64_t /*startFrame*/, std::int64_t frameCount, Completion completion) {
  std::lock_guard lock(mutex_);
  at(which).queue.push_back(Segment{frameCount, std::move(completion)});
}

void OfflineAudioEngine::scheduleLoop(PlayerNode which, std::shared_ptr<const AudioBuffer> buffer) {
  std::lock_guard lock(mutex_);
  at(which).loop = std::move(buffer);
}

void OfflineAudioEngine::play(PlayerNode which, std::optional<HostTime> time) {
  std::lock_guard lock(mutex_);
  Node& node = at(which);
  // A node already playing keeps its start, and the new time is ignored.
  if (node.playing) return;
  node.playing = true;
  node.frozenAt.reset();
  // A time ahead of the clock is allowed: the node renders nothing until the clock gets there.
  node.anchorHost = time.value_or(host_);
  node.startTime = node.anchorHost;
}

void OfflineAudioEngine::pause(PlayerNode which) {
  std::lock_guard lock(mutex_);
  Node& node = at(which);
  if (!node.playing) return;
  // Keeps the frame reached for the next play: 0.5 s at 48000 Hz from frame 0 stores 24000. On a
  // stopped engine freeze has stored it already.
  if (running_ && host_ >= node.anchorHost) node.anchorFrame = frameAt(node, host_);
  node.playing = false;
}

void OfflineAudioEngine::stop(PlayerNode which) {
  std::lock_guard lock(mutex_);
  resetNode(at(which));
}

std::optional<PlayerTime> OfflineAudioEngine::playerTime(PlayerNode which) const {
  std::lock_guard lock(mutex_);
  const Node& node = at(which);
  if (!node.playing || node.sampleRate <= 0) return std::nullopt;
  if (!running_) {
    // While the engine is stopped, only a position kept by freeze can be told.
    if (!node.frozenAt) return std::nullopt;
    return PlayerTime{*node.frozenAt, node.sampleRate};
  }
  // Negative before a start that lies ahead: 0.01 s early at 48000 Hz gives -480.
  return PlayerTime{frameAt(node, host_), node.sampleRate};
}

HostTime OfflineAudioEngine::hostTime() const {
  std::lock_guard lock(mutex_);
  return host_;
}

void OfflineAudioEngine::prepare() {
  std::lock_guard lock(mutex_);
  prepared_ = true;
}

Expected<void, std::string> OfflineAudioEngine::start() {
  std::lock_guard lock(mutex_);
  // Counts failed attempts and starts of a running engine too.
  ++starts_;
  if (startError_) return unexpected(*startError_);
  if (running_) return {};
  running_ = true;
  prepared_ = true;
  // Nothing rendered while the engine was stopped: playing nodes go on from now.
  for (auto& node : nodes_) {
    node.frozenAt.reset();
    // Leaves out the time spent stopped; a start still ahead keeps its time.
    if (node.playing && node.anchorHost < host_) node.anchorHost = host_;
  }
  return {};
}

void OfflineAudioEngine::stop() {
  std::lock_guard lock(mutex_);
  freeze();
  running_ = false;
}

bool OfflineAudioEngine::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void OfflineAudioEngine::setConfigurationChangeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  configurationHandler_ = std::move(handler);
}

std::int64_t OfflineAudioEngine::frameAt(const Node& node, HostTime time) const {
  // Host time is in nanoseconds.
  const double seconds = (static_cast<double>(time) - static_cast<double>(node.anchorHost)) / 1e9;
  // The small addend makes up for rounding, so 4409.9999999 counts as frame 4410 and not 4409.
  return node.anchorFrame + static_cast<std::int64_t>(std::floor(seconds * node.sampleRate + 1e-6));
}

// The caller holds mutex_. With 1000 frames due and segments of 600 and 500 queued, the first
// completes and the second keeps 100.
void OfflineAudioEngine::render(HostTime until) {
  for (auto& node : nodes_) {
    if (!node.playing || node.sampleRate <= 0 || until < node.anchorHost) continue;
    const std::int64_t target = frameAt(node, until);
    std::int64_t frames = target - node.rendered;
    if (frames <= 0) continue;
    // Moves on even if the queue runs dry, so a segment queued later isn't charged for frames that
    // passed in silence.
    node.rendered = target;
    while (frames > 0 && !node.queue.empty()) {
      Segment& segment = node.queue.front();
      const std::int64_t taken = std::min(frames, segment.remaining);
      segment.remaining -= taken;
      frames -= taken;
      if (segment.remaining > 0) break;
      if (segment.completion) handOver(std::move(segment.completion));
      node.queue.pop_front();
    }
    // A loop takes whatever frames are left; it never runs out.
  }
}

// Completions of segments not yet played are handed over too, so stopping a node drops none. The
// connection, sample rate and volume stay.
void OfflineAudioEngine::resetNode(Node& node) {
  for (auto& segment : node.queue)
    if (segment.completion) handOver(std::move(segment.completion));
  node.queue.clear();
  node.loop.reset();
  node.playing = false;
  node.startTime.reset();
  node.frozenAt.reset();
  node.anchorFrame = 0;
  node.rendered = 0;
}

void OfflineAudioEngine::freeze() {
  if (!running_) return;
  for (auto& node : nodes_) {
    // A node whose start lies ahead has no position to keep, and its start time must survive.
    if (!node.playing || host_ < node.anchorHost) continue;
    node.anchorFrame = frameAt(node, host_);
    node.anchorHost = host_;
    node.frozenAt = node.anchorFrame;
  }
}

// Callers hold mutex_, so the completion must not be called here: one that used the engine would
// lock up.
void OfflineAudioEngine::handOver(Completion completion) {
  {
    std::lock_guard lock(threadMutex_);
    calls_.push_back(std::move(completion));
  }
  wake_.notify_all();
}

void OfflineAudioEngine::runThread() {
  std::unique_lock lock(threadMutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !calls_.empty(); });
    if (calls_.empty()) return;  // quitting with nothing left to call
    Completion call = std::move(calls_.front());
    calls_.pop_front();
    busy_ = true;
    lock.unlock();
    call();
    // Frees what the completion captured while unlocked and still busy, so it is gone before drain
    // returns.
    call = nullptr;
    lock.lock();
    busy_ = false;
    if (calls_.empty()) idle_.notify_all();
  }
}

}  // namespace vossa::platform
