#pragma once
// The meeting point between the controls' intents and the running application: the application
// registers one intent host, which does the intents' work on its model and windows; an intent asks
// for it, waiting a little for the application to register it, and opens a deep link when none
// comes.
//
// The host is the one process-wide registry of the program: intents are performed by the system
// (here the intents' bus service), which holds no reference to the application's objects, so they
// reach the application only through it. Everything else is handed what it uses.
//
// Names: IntentHosting.register(_:) is registerHost (register is a keyword in C++);
// current(waitingUpTo:) takes the main executor, whose monotonic clock measures the wait, and
// hands its result to a completion on the main thread.

#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::shared {

// The object through which intents performed inside the application reach its model and windows.
// All operations run on the main thread.
class VossaIntentHost {
 public:
  virtual ~VossaIntentHost() = default;
  // Opens the breathe window for the session of that style and length; an absent or unknown style,
  // or a length other than 1, 3 or 5, is replaced by the user's setting.
  virtual void openBreathe(std::optional<std::string> style, std::optional<std::int64_t> minutes) = 0;
  // Opens the main window on Today with the focus sheet.
  virtual void showFocus() = 0;
  // Ends a running gentle focus and gives absent; a firm focus is not ended: its reason is shown
  // as a toast and given back. Absent when no focus runs.
  virtual std::optional<std::string> endFocus() = 0;
  // Opens the main window on Today without a sheet.
  virtual void showToday() = 0;
};

namespace IntentHosting {

using Completion = std::function<void(std::shared_ptr<VossaIntentHost>)>;

// The registered host; absent until the application registers one. Main thread only.
std::shared_ptr<VossaIntentHost> host();
void setHost(std::shared_ptr<VossaIntentHost> host);
// Makes `host` the host, replacing any earlier one; it is held for the rest of the process.
void registerHost(std::shared_ptr<VossaIntentHost> host);

// Whether the running program is an application bundle: the main bundle's folder name ends in
// ".app" exactly (the widget host's bundle is a ".appex").
bool isAppProcess();
// The same rule for a given main-bundle folder.
bool isAppProcess(std::string_view mainBundlePath);
// The main bundle of a program at `executablePath`: <bundle>/Contents/MacOS/<name> gives
// <bundle>; any other executable gives its own folder.
std::string mainBundlePath(std::string_view executablePath);

// The host, waiting up to `seconds` for one to be registered. Continues on the main thread;
// outside an application process it completes with absent at once. Otherwise it looks at the host
// now and then every 50 ms until the deadline, measured on the executor's monotonic clock (so a
// wall clock set back cannot stretch the wait), and completes with the first host it sees or with
// absent once the deadline has passed. `completion` runs exactly once, on the main thread.
void current(MainExecutor& executor, double seconds, Completion completion);
// The same with the process kind given.
void current(MainExecutor& executor, double seconds, bool inAppProcess, Completion completion);

// The pause between two looks, in seconds.
inline constexpr double lookInterval = 0.05;

// How a wait started by lookFor ended.
enum class LookOutcome { found, timedOut, cancelled };

// One wait started by lookFor. Whoever keeps it may cancel the wait; nobody needs to keep it for
// the wait to go on. Main thread only.
class Looking : public std::enable_shared_from_this<Looking> {
 public:
  using Found = std::function<bool()>;
  using Done = std::function<void(LookOutcome)>;

  Looking(MainExecutor& executor, Found found, Done done)
      : executor_(executor), found_(std::move(found)), done_(std::move(done)) {}
  Looking(const Looking&) = delete;
  Looking& operator=(const Looking&) = delete;

  // Ends the wait at once with `cancelled`, unless it has ended already.
  void cancel() { finish(LookOutcome::cancelled); }
  bool hasEnded() const { return ended_; }

 private:
  friend std::shared_ptr<Looking> lookFor(MainExecutor&, double, Found, Done);
  void start(double seconds);
  void look();
  void finish(LookOutcome outcome);

  MainExecutor& executor_;
  Found found_;
  Done done_;
  double deadline_ = 0;
  bool ended_ = false;
};

// The wait behind current(), for anything that appears on the main thread: continues on the main
// thread, then asks `found` at once and every lookInterval until it answers true or `seconds` have
// passed on the executor's monotonic clock (a wall clock set back cannot stretch the wait), and
// tells `done` how the wait ended, exactly once, on the main thread. A wait of zero, less or NaN
// asks once.
std::shared_ptr<Looking> lookFor(MainExecutor& executor, double seconds, Looking::Found found, Looking::Done done);

}  // namespace IntentHosting

}  // namespace vossa::shared
