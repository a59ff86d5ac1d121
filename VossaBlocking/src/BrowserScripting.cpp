/*
 * Runs scripts against one browser without blocking the caller. Each request builds its script
 * text and queues it; a single worker thread runs the scripts one at a time in the order they
 * came, and posts each result to the executor, where the completion is called. The mutex guards
 * the queue and the stopping flag and is not held while a script runs. Requests that do not suit
 * the browser's family skip the queue and post a fixed answer.
 */
#include <VossaBlocking/BrowserScripting.h>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

using Text = std::optional<std::string>;

platform::ScriptFamily scriptFamily(KnownBrowser::Family family) {
  // An uncovered browser is never scripted; should a caller try, it gets the Chromium words.
  return family == KnownBrowser::Family::safari ? platform::ScriptFamily::safari : platform::ScriptFamily::chromium;
}

// A completion for scripts whose result text does not matter.
BrowserScripting::Completion<Text> ignoringText(BrowserScripting::Completion<void> done) {
  // A failure is passed on unchanged; any success, with or without text, becomes an empty one.
  return [done = std::move(done)](BrowserScripting::Result<Text> result) {
    if (!result) return done(unexpected(result.error()));
    done({});
  };
}

}  // namespace VOSSA_FILE
}  // namespace

BrowserScripting::Failure BrowserScripting::Failure::forError(const platform::ScriptHost::Error& error) {
  // An error without a number becomes 0, which matches no case and ends as a scriptError.
  const int number = error.number.value_or(0);
  switch (number) {
    case -1743:
      return notPermitted();
    case -1728:
    case -1719:
      return noWindow();
    case -609:
    case -600:
      return notRunning();
    default:
      return scriptError(number, error.message.value_or(""));
  }
}

// The thread may call work() at once, so worker_ must be initialised after the mutex, the
// condition, the queue and the flag.
BrowserScripting::BrowserScripting(KnownBrowser browser, MainExecutor& executor,
                                   std::shared_ptr<platform::ScriptHost> host)
    : browser_(std::move(browser)), executor_(executor), host_(std::move(host)), worker_([this] { work(); }) {}

// Scripts still queued are dropped and their completions are never called. A script already
// running is waited for, so destruction can take as long as that script does.
BrowserScripting::~BrowserScripting() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void BrowserScripting::work() {
  for (;;) {
    // Declared inside the loop, so a finished item and all it captured are released before the
    // next wait.
    std::function<void()> item;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Tested before the queue is touched, because after a stop the queue may be empty.
      if (stopping_) return;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    item();
  }
}

std::string BrowserScripting::script(platform::ScriptForm::Operation operation, const std::string& url) const {
  return platform::scriptText({operation, browser_.bundleID, VOSSA_FILE::scriptFamily(browser_.family), url});
}

BrowserScripting::Result<std::optional<std::string>> BrowserScripting::execute(platform::ScriptHost* host,
                                                                               const std::string& source) {
  // Without a host the request still completes, with a failure.
  if (!host) return unexpected(Failure::scriptError(-1, "compile"));
  auto outcome = host->execute(source);
  if (!outcome) return unexpected(Failure::forError(outcome.error()));
  return std::move(outcome).value();
}

void BrowserScripting::run(std::string source, Completion<std::optional<std::string>> done) {
  auto item = [this, source = std::move(source), done = std::move(done)]() mutable {
    // This part runs on the worker thread; only the posted lambda below belongs to the executor.
    // The item uses this, which is valid because the destructor joins the worker.
    auto result = execute(host_.get(), source);
    executor_.post(token_, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  };
  {
    std::lock_guard guard(mutex_);
    queue_.push_back(std::move(item));
  }
  wake_.notify_one();
}

void BrowserScripting::activeTabURL(Completion<std::optional<std::string>> done) {
  run(script(platform::ScriptForm::Operation::activeTabURL),
      [done = std::move(done)](Result<VOSSA_FILE::Text> result) {
        // An empty URL is no URL.
        if (result && *result && (*result)->empty()) return done(VOSSA_FILE::Text());
        done(std::move(result));
      });
}

void BrowserScripting::setActiveTabURL(const std::string& url, Completion<void> done) {
  run(script(platform::ScriptForm::Operation::setActiveTabURL, url), VOSSA_FILE::ignoringText(std::move(done)));
}

void BrowserScripting::closeActiveTab(Completion<void> done) {
  run(script(platform::ScriptForm::Operation::closeActiveTab), VOSSA_FILE::ignoringText(std::move(done)));
}

bool BrowserScripting::canGoBack() const { return browser_.family == KnownBrowser::Family::chromium; }

void BrowserScripting::goBack(Completion<void> done) {
  // Reports success although nothing was run, so a caller that needs to know must ask canGoBack
  // first. The answer goes through the executor, as a script's result does.
  if (!canGoBack()) {
    executor_.post(token_, [done = std::move(done)] { done({}); });
    return;
  }
  run(script(platform::ScriptForm::Operation::goBack), VOSSA_FILE::ignoringText(std::move(done)));
}

void BrowserScripting::frontWindowPrivacy(Completion<WindowPrivacy> done) {
  // Covers Safari and uncovered browsers alike: their privacy is reported as unknown, not as a
  // failure.
  if (browser_.family != KnownBrowser::Family::chromium) {
    executor_.post(token_, [done = std::move(done)] { done(WindowPrivacy::unknown); });
    return;
  }
  run(script(platform::ScriptForm::Operation::frontWindowPrivacy),
      [done = std::move(done)](Result<VOSSA_FILE::Text> result) {
        if (!result) return done(unexpected(result.error()));
        // Only the exact text incognito means private; other text, or none, counts as normal.
        done(*result == "incognito" ? WindowPrivacy::private_ : WindowPrivacy::normal);
      });
}

}  // namespace vossa::blocking
