#pragma once
// Browsers simulated in-process, as a ScriptHost for tests and seeded demonstration runs.
//
// Each browser has a family, may be running or not, holds the user's automation consent and a
// list of windows (front first), each with tabs, their URLs and back history, and a mode
// ("normal", "incognito"). Scripts are read with ScriptForms and answered as a browser would:
// a text that is no known form, or a form the browser's family does not speak, answers -2741;
// a browser that is not running (or was never added) -600; a browser the user did not allow
// -1743; with no window the URL and mode reads give none, setting, closing and going back -1719.
// A test can make every script of a browser fail with any error, hold the next script of a
// browser on a latch, and read every script received. Thread-safe.

#include <Platform/ScriptForms.h>
#include <Platform/ScriptHost.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

class SimulatedBrowsers final : public ScriptHost {
 public:
  struct Tab {
    std::string url;
    std::vector<std::string> back;  // earlier URLs, the most recent last
    bool operator==(const Tab&) const = default;
  };
  struct Window {
    std::vector<Tab> tabs;
    std::size_t activeTab = 0;
    std::string mode = "normal";  // the Chromium family's window mode: "normal" or "incognito"
    bool operator==(const Window&) const = default;
  };
  enum class Consent { granted, denied, notAsked };
  struct Browser {
    std::string bundleID;
    ScriptFamily family = ScriptFamily::chromium;
    bool running = true;
    Consent consent = Consent::granted;
    // What the user answers when asked for consent.
    Consent promptAnswer = Consent::granted;
    // A status that consentStatus answers instead of the consent (another answer of the system).
    std::optional<std::int32_t> consentStatusOverride;
    // An error every script of this browser answers while set.
    std::optional<Error> failure;
    std::vector<Window> windows;  // front window first
    bool operator==(const Browser&) const = default;
  };

  // Makes the next script of one browser wait before it is answered, until released. The script
  // is recorded as received before it waits.
  class Latch {
   public:
    // Lets the held script go on (also when it has not arrived yet).
    void release();
    // Waits up to `realSeconds` until a script is held here; true when one is.
    bool waitUntilHolding(double realSeconds);

   private:
    friend class SimulatedBrowsers;
    void hold();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool released_ = false;
  };

  // Adds a browser, or replaces the one with its bundle identifier.
  void add(Browser browser);
  // A copy of a browser's state; none when it was never added.
  std::optional<Browser> browser(const std::string& bundleID) const;
  // Changes a browser's state under the lock; false when it was never added.
  bool update(const std::string& bundleID, const std::function<void(Browser&)>& change);
  // Every script text received, in order, whether or not it was understood.
  std::vector<std::string> scripts() const;
  // Holds the next script for this browser (as its form names it) on the returned latch.
  std::shared_ptr<Latch> holdNext(const std::string& bundleID);

  Outcome execute(const std::string& source) override;
  std::int32_t consentStatus(const std::string& bundleID, bool prompt) override;

  // One window with one tab at `url` (an empty back history).
  static Window windowAt(std::string url, std::string mode = "normal");

 private:
  Outcome answer(const ScriptForm& form, Browser& browser);

  mutable std::mutex mutex_;
  std::map<std::string, Browser> browsers_;
  std::vector<std::string> scripts_;
  std::map<std::string, std::shared_ptr<Latch>> latches_;
};

}  // namespace vossa::platform
