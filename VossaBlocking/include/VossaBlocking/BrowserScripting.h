#pragma once
// Drives one browser's front tab through scripts: reads and sets its URL, closes it, goes back,
// and reads whether the front window is private.
//
// Each BrowserScripting owns one worker thread on which its scripts run one after another, in the
// order asked, through the installed script host; scripts of different browsers run at the same
// time. Every operation answers exactly once, on the main thread, through the executor. An object
// destroyed before an answer arrives gets none: its queued scripts are dropped, the running one
// is waited for and its answer is dropped.
//
// Names: WindowPrivacy's case `private` is `private_` (a C++ keyword).

#include <VossaBlocking/KnownBrowser.h>

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <Platform/ScriptForms.h>
#include <Platform/ScriptHost.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace vossa::blocking {

class BrowserScripting {
 public:
  // Why a script failed. Cases in order: scriptError (with the script error number and message),
  // notPermitted, notRunning, noWindow.
  class Failure {
   public:
    struct ScriptError {
      int number = 0;
      std::string message;
      bool operator==(const ScriptError&) const = default;
    };
    struct NotPermitted {
      bool operator==(const NotPermitted&) const = default;
    };
    struct NotRunning {
      bool operator==(const NotRunning&) const = default;
    };
    struct NoWindow {
      bool operator==(const NoWindow&) const = default;
    };
    using Value = std::variant<ScriptError, NotPermitted, NotRunning, NoWindow>;

    Failure() : value_(ScriptError{}) {}
    Failure(ScriptError e) : value_(std::move(e)) {}
    Failure(NotPermitted n) : value_(n) {}
    Failure(NotRunning n) : value_(n) {}
    Failure(NoWindow n) : value_(n) {}
    static Failure scriptError(int number, std::string message) { return ScriptError{number, std::move(message)}; }
    static Failure notPermitted() { return NotPermitted{}; }
    static Failure notRunning() { return NotRunning{}; }
    static Failure noWindow() { return NoWindow{}; }

    const Value& value() const { return value_; }

    // The failure a host's error stands for: -1743 not permitted; -1728 and -1719 no window;
    // -609 and -600 not running; any other number (0 when the error has none) a script error
    // with its message (empty when it has none).
    static Failure forError(const platform::ScriptHost::Error& error);

    bool operator==(const Failure&) const = default;

   private:
    Value value_;
  };

  enum class WindowPrivacy { normal, private_, unknown };

  template <class T>
  using Result = Expected<T, Failure>;
  template <class T>
  using Completion = std::function<void(Result<T>)>;

  // Starts the browser's worker thread. `executor` outlives this object; scripts run through
  // `host` (none: every script fails as one that cannot be made).
  BrowserScripting(KnownBrowser browser, MainExecutor& executor, std::shared_ptr<platform::ScriptHost> host);
  // Drops queued scripts and answers, waits for a running script to end and joins the worker.
  // Main thread only.
  ~BrowserScripting();
  BrowserScripting(const BrowserScripting&) = delete;
  BrowserScripting& operator=(const BrowserScripting&) = delete;

  const KnownBrowser& browser() const { return browser_; }

  // The front window's front tab's URL; none when the browser has no window or the URL is empty.
  void activeTabURL(Completion<std::optional<std::string>> done);
  // Loads `url` in the front window's front tab.
  void setActiveTabURL(const std::string& url, Completion<void> done);
  // Closes the front window's front tab.
  void closeActiveTab(Completion<void> done);
  // True exactly for the Chromium family.
  bool canGoBack() const;
  // The front tab one step back in its history (Chromium family); any other family answers
  // success without running a script.
  void goBack(Completion<void> done);
  // Chromium family: private when the front window's mode is exactly "incognito", else (also
  // without a window) normal. Any other family answers unknown without running a script.
  void frontWindowPrivacy(Completion<WindowPrivacy> done);

  // For this module and its tests: runs a script text on the worker thread and answers its result
  // text or none.
  void run(std::string source, Completion<std::optional<std::string>> done);
  // Executes a script text on the calling thread through `host`. Without a host the script cannot
  // be made: a script error -1 "compile".
  static Result<std::optional<std::string>> execute(platform::ScriptHost* host, const std::string& source);

 private:
  std::string script(platform::ScriptForm::Operation operation, const std::string& url = {}) const;
  void work();

  KnownBrowser browser_;
  MainExecutor& executor_;
  std::shared_ptr<platform::ScriptHost> host_;
  LifetimeToken token_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread worker_;  // last: started once everything it uses exists
};

}  // namespace vossa::blocking
