/*
 * Plays scriptable browsers in memory and answers scripts from their windows, tabs, history and
 * consent. execute records the script, parses it, checks the state of the browser it names and
 * lets answer read or change the tabs. One mutex guards browsers, recorded scripts and pending
 * latches; a latch has its own, so that one script can be held midway while other calls go on.
 */
#include <Platform/SimulatedBrowsers.h>

#include <chrono>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

constexpr int syntaxError = -2741;
constexpr int invalidIndex = -1719;

ScriptHost::Outcome failure(int number, std::string message) {
  return unexpected(ScriptHost::Error{number, std::move(message)});
}

std::int32_t statusOf(SimulatedBrowsers::Consent consent) {
  switch (consent) {
    case SimulatedBrowsers::Consent::granted:
      return ScriptHost::consentGranted;
    case SimulatedBrowsers::Consent::denied:
      return ScriptHost::consentDenied;
    case SimulatedBrowsers::Consent::notAsked:
      return ScriptHost::consentNotAsked;
  }
  return ScriptHost::consentNotAsked;
}

// The front window's active tab; none without a window (or with a window that has no tabs).
SimulatedBrowsers::Tab* frontTab(SimulatedBrowsers::Browser& browser) {
  if (browser.windows.empty()) return nullptr;
  auto& window = browser.windows.front();
  if (window.tabs.empty()) return nullptr;
  // The corrected index is stored, not only used here: activeTab 5 with three tabs becomes 2. The
  // pointer returned is valid only until the tabs or the window list change.
  if (window.activeTab >= window.tabs.size()) window.activeTab = window.tabs.size() - 1;
  return &window.tabs[window.activeTab];
}

ScriptHost::Outcome noWindow() { return failure(invalidIndex, "Can't get window 1. Invalid index."); }

}  // namespace VOSSA_FILE
}  // namespace

void SimulatedBrowsers::Latch::release() {
  std::lock_guard guard(mutex_);
  released_ = true;
  changed_.notify_all();
}

// True once a script has reached hold, false if the time runs out first. The flag is checked
// before waiting, so a script that got there earlier is noticed too.
bool SimulatedBrowsers::Latch::waitUntilHolding(double realSeconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] { return holding_; });
}

void SimulatedBrowsers::Latch::hold() {
  std::unique_lock lock(mutex_);
  holding_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return released_; });
}

void SimulatedBrowsers::add(Browser browser) {
  std::lock_guard guard(mutex_);
  std::string key = browser.bundleID;
  browsers_.insert_or_assign(std::move(key), std::move(browser));
}

std::optional<SimulatedBrowsers::Browser> SimulatedBrowsers::browser(const std::string& bundleID) const {
  std::lock_guard guard(mutex_);
  auto it = browsers_.find(bundleID);
  if (it == browsers_.end()) return std::nullopt;
  return it->second;
}

bool SimulatedBrowsers::update(const std::string& bundleID, const std::function<void(Browser&)>& change) {
  std::lock_guard guard(mutex_);
  auto it = browsers_.find(bundleID);
  if (it == browsers_.end()) return false;
  change(it->second);
  return true;
}

std::vector<std::string> SimulatedBrowsers::scripts() const {
  std::lock_guard guard(mutex_);
  return scripts_;
}

std::shared_ptr<SimulatedBrowsers::Latch> SimulatedBrowsers::holdNext(const std::string& bundleID) {
  std::lock_guard guard(mutex_);
  auto latch = std::make_shared<Latch>();
  // A second call before a script arrives replaces the first latch, which execute then no longer
  // finds.
  latches_[bundleID] = latch;
  return latch;
}

SimulatedBrowsers::Window SimulatedBrowsers::windowAt(std::string url, std::string mode) {
  Window window;
  window.tabs.push_back(Tab{std::move(url), {}});
  window.mode = std::move(mode);
  return window;
}

ScriptHost::Outcome SimulatedBrowsers::execute(const std::string& source) {
  using namespace VOSSA_FILE;
  std::unique_lock lock(mutex_);
  // Recorded before parsing, so rejected scripts appear in the list as well.
  scripts_.push_back(source);
  const auto form = parseScript(source);
  if (!form) return failure(syntaxError, "Expected a script form this browser understands.");

  // extract takes the latch out of the map, so it holds one script only. The lock is let go during
  // the wait, or update and the other calls would block until release; the browser is looked up
  // afterwards because it may have changed meanwhile.
  if (auto latch = latches_.extract(form->bundleID)) {
    lock.unlock();
    latch.mapped()->hold();
    lock.lock();
  }

  auto it = browsers_.find(form->bundleID);
  if (it == browsers_.end()) return failure(processNotFound, "Application isn't running.");
  Browser& browser = it->second;
  if (browser.failure) return unexpected(*browser.failure);
  if (!browser.running) return failure(processNotFound, "Application isn't running.");
  // A browser of the Safari family knows neither the Chromium words nor their two extra scripts,
  // and the other way round.
  if (form->family != browser.family) return failure(syntaxError, "Expected end of line but found identifier.");
  // A script counts as a request for consent: the prepared answer is stored and applies to later
  // scripts too. If that answer is notAsked, the script is refused like a denied one.
  if (browser.consent == Consent::notAsked) browser.consent = browser.promptAnswer;
  if (browser.consent != Consent::granted)
    return failure(consentDenied, "Not authorized to send Apple events to " + browser.bundleID + ".");
  return answer(*form, browser);
}

ScriptHost::Outcome SimulatedBrowsers::answer(const ScriptForm& form, Browser& browser) {
  using namespace VOSSA_FILE;
  using Op = ScriptForm::Operation;
  Tab* tab = frontTab(browser);
  switch (form.operation) {
    case Op::activeTabURL:
      // Reading without a tab succeeds with no value, while the operations that change a tab fail
      // with invalidIndex.
      if (!tab) return std::optional<std::string>();
      return std::optional<std::string>(tab->url);
    case Op::frontWindowPrivacy:
      if (browser.windows.empty()) return std::optional<std::string>();
      return std::optional<std::string>(browser.windows.front().mode);
    case Op::setActiveTabURL:
      if (!tab) return noWindow();
      tab->back.push_back(std::move(tab->url));
      tab->url = form.url;
      return std::optional<std::string>();
    case Op::closeActiveTab: {
      if (!tab) return noWindow();
      auto& window = browser.windows.front();
      // From here on tab no longer points to the closed tab. With three tabs, closing index 2
      // makes index 1 active; closing index 0 keeps 0, now the next tab. Closing the last one
      // removes the window, and the window behind it becomes the front one.
      window.tabs.erase(window.tabs.begin() + static_cast<std::ptrdiff_t>(window.activeTab));
      if (window.tabs.empty())
        browser.windows.erase(browser.windows.begin());
      else if (window.activeTab >= window.tabs.size())
        window.activeTab = window.tabs.size() - 1;
      return std::optional<std::string>();
    }
    case Op::goBack:
      if (!tab) return noWindow();
      if (!tab->back.empty()) {
        tab->url = std::move(tab->back.back());
        tab->back.pop_back();
      }
      return std::optional<std::string>();
  }
  return std::optional<std::string>();
}

std::int32_t SimulatedBrowsers::consentStatus(const std::string& bundleID, bool prompt) {
  using namespace VOSSA_FILE;
  std::lock_guard guard(mutex_);
  auto it = browsers_.find(bundleID);
  if (it == browsers_.end()) return processNotFound;
  Browser& browser = it->second;
  // The override comes before the running check, so it is reported even for a browser that isn't
  // running.
  if (browser.consentStatusOverride) return *browser.consentStatusOverride;
  if (!browser.running) return processNotFound;
  // Without prompt the stored consent stays notAsked; with it, the answer is kept for execute as
  // well.
  if (browser.consent == Consent::notAsked && prompt) browser.consent = browser.promptAnswer;
  return statusOf(browser.consent);
}

}  // namespace vossa::platform
