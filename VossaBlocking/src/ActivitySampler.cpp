/*
 * Merges workspace, session and input activity into one stream of dated events for a single
 * handler. Signals are passed on as they come, while input is polled by a repeating timer. All
 * events leave through send, which must run on the main thread and drops them when no handler is
 * set.
 */
#include <VossaBlocking/ActivitySampler.h>

#include <cmath>

namespace vossa::blocking {

Date ActivitySampler::Event::date() const {
  return std::visit([](const auto& e) { return e.date; }, value_);
}

ActivitySampler::ActivitySampler(TimeInterval inputInterval, MainExecutor& executor, platform::Workspace& workspace,
                                 platform::SessionEvents& session, platform::Input& input, Clock now)
    : inputInterval_(inputInterval),
      executor_(executor),
      workspace_(workspace),
      session_(session),
      input_(input),
      now_(std::move(now)) {}

void ActivitySampler::send(const Event& event) {
  executor_.assertMainThread();
  // A copy: the handler may stop or restart the sampler.
  if (Handler handler = handler_) handler(event);
}

void ActivitySampler::start(Handler handler) {
  // Clears the earlier connections and timer, so a restart does not deliver each event twice.
  stop();
  handler_ = std::move(handler);

  observers_.push_back(workspace_.didActivate.connect([this](const platform::RunningApp& app) {
    send(Event::Frontmost{app.bundleIdentifier, now_()});
  }));
  observers_.push_back(workspace_.willSleep.connect([this] { send(Event::Sleep{now_()}); }));
  observers_.push_back(workspace_.screensDidSleep.connect([this] { send(Event::Sleep{now_()}); }));
  observers_.push_back(workspace_.didWake.connect([this] { send(Event::Wake{now_()}); }));
  observers_.push_back(workspace_.screensDidWake.connect([this] { send(Event::Wake{now_()}); }));
  observers_.push_back(session_.locked.connect([this] { send(Event::Locked{now_()}); }));
  observers_.push_back(session_.unlocked.connect([this] { send(Event::Unlocked{now_()}); }));

  // The signal tells only of later changes, so the current application is sent once here, with no
  // identifier if none is frontmost.
  std::optional<std::string> front;
  if (auto app = workspace_.frontmostApplication()) front = app->bundleIdentifier;
  send(Event::Frontmost{front, now_()});
  sampleInput();
  // The handler may have stopped the sampler already.
  if (handler_) timer_ = executor_.repeating(inputInterval_, inputInterval_ / 4, [this] { sampleInput(); });
}

void ActivitySampler::stop() {
  observers_.clear();
  timer_.cancel();
  handler_ = nullptr;
}

void ActivitySampler::sampleInput() {
  TimeInterval idle = secondsSinceInput();
  // An unusable idle time counts as input right now.
  if (!std::isfinite(idle) || idle < 0) idle = 0;
  Date lastInput = now_() - idle;
  // The same input gives nearly the same moment at every poll: idle 5 at time 100 and idle 15 at
  // 110 both give 95, so the second is not sent. Idle 12 at 110 gives 98 and is.
  if (lastInputReported_ && std::fabs(lastInput - *lastInputReported_) < 1.0) return;
  lastInputReported_ = lastInput;
  send(Event::Input{lastInput});
}

}  // namespace vossa::blocking
