#pragma once
// The main thread's queue and timers, as core code sees them.
//
// Core code never sleeps and never reads a clock: it posts work, arms timers, watches descriptors
// and asks now() through a MainExecutor. Live programs use an executor on their event loop
// (PollExecutor in the Qt-free programs, QtExecutor in the Qt ones); tests use ManualExecutor with
// virtual time.

#include <Foundation/Date.h>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vossa {

// Owned by an object that receives posted calls. A call posted with the token runs only while the
// token still exists, so a late call to a destroyed receiver is dropped. Destroy the token on the
// main thread (normally as a member of the receiver). Move-only.
class LifetimeToken {
 public:
  LifetimeToken() : alive_(std::make_shared<char>(0)) {}
  LifetimeToken(const LifetimeToken&) = delete;
  LifetimeToken& operator=(const LifetimeToken&) = delete;

  // A reference that can be checked later without keeping the receiver alive.
  std::weak_ptr<const void> weak() const { return alive_; }
  // Ends the token before its owner is destroyed (the first step of a destructor whose later
  // steps may call back): every call guarded by it does nothing from here on.
  void end() { alive_.reset(); }

 private:
  std::shared_ptr<const void> alive_;
};

// `fn`, to be called later (a callback handed to a timer, a signal, a service), that runs only
// while the owner of `token` lives: a call after the token ended does nothing and gives a
// value-initialised result when `fn` gives one. The check and the call happen on the calling
// thread, so call it on the owner's thread (normally the main thread); copying it is safe on any.
template <class F>
class Guarded {
 public:
  Guarded(const LifetimeToken& token, F fn) : alive_(token.weak()), fn_(std::move(fn)) {}

  template <class... Args>
    requires std::invocable<F&, Args...>
  auto operator()(Args&&... args) {
    return call(fn_, std::forward<Args>(args)...);
  }
  template <class... Args>
    requires std::invocable<const F&, Args...>
  auto operator()(Args&&... args) const {
    return call(fn_, std::forward<Args>(args)...);
  }

 private:
  template <class G, class... Args>
  auto call(G& fn, Args&&... args) const {
    using Result = std::invoke_result_t<G&, Args...>;
    if (alive_.expired()) {
      if constexpr (std::is_void_v<Result>) {
        return;
      } else {
        return Result{};
      }
    }
    return fn(std::forward<Args>(args)...);
  }

  std::weak_ptr<const void> alive_;
  F fn_;
};

template <class F>
Guarded<F> guarded(const LifetimeToken& token, F fn) {
  return Guarded<F>(token, std::move(fn));
}

// What an executor gives its TimerHandle to reach the armed timer.
class TimerControl {
 public:
  virtual ~TimerControl() = default;
  virtual void cancel() = 0;
  virtual bool isActive() const = 0;
};

// An armed timer. Destroying the handle (or assigning another to it) cancels the timer; a
// cancelled timer never fires again, even when it was already due. Use on the main thread.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<TimerControl> control) : control_(std::move(control)) {}
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  TimerHandle(TimerHandle&&) noexcept = default;
  TimerHandle& operator=(TimerHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      control_ = std::move(other.control_);
    }
    return *this;
  }
  ~TimerHandle() { cancel(); }

  void cancel() {
    if (auto control = std::move(control_)) control->cancel();
  }
  // True while the timer may still fire: a one-shot timer until it has fired, a repeating one
  // until it is cancelled.
  bool isActive() const { return control_ && control_->isActive(); }
  // Lets the timer run on without this handle (a one-shot timer that nobody needs to cancel).
  void detach() { control_.reset(); }

 private:
  std::shared_ptr<TimerControl> control_;
};

// A watch on a descriptor: ended when the handle is destroyed or cancelled, like a timer. An
// ended watch is never called again.
using WatchHandle = TimerHandle;

class MainExecutor {
 public:
  using Task = std::function<void()>;

  virtual ~MainExecutor() = default;

  // Runs `task` on the main thread later, after the calls posted before it. Callable from any
  // thread.
  virtual void post(Task task) = 0;

  // As post(task), but the call is dropped when `receiver` no longer exists by the time it runs.
  void post(const LifetimeToken& receiver, Task task) {
    post(guarded(receiver, std::move(task)));
  }

  // Fires `task` once, `delay` seconds from now. The executor may fire it up to `tolerance`
  // seconds late to coalesce wake-ups. A negative or NaN delay means "as soon as possible".
  // Main thread only.
  [[nodiscard]] virtual TimerHandle oneShot(TimeInterval delay, TimeInterval tolerance, Task task) = 0;

  // Fires `task` every `interval` seconds, first `interval` from now, until cancelled; each
  // firing may be up to `tolerance` late. Periods missed while the program could not run are
  // fired once, not caught up one by one. `interval` must be positive. Main thread only.
  [[nodiscard]] virtual TimerHandle repeating(TimeInterval interval, TimeInterval tolerance, Task task) = 0;

  // Calls `task` on the main thread whenever `fd` is readable (or at end of file or on error)
  // until the watch ends; `task` must read, or it is called again at once. The descriptor stays
  // the caller's: close it only after ending the watch. Main thread only.
  [[nodiscard]] virtual WatchHandle watchReadable(int fd, Task task) = 0;

  // The executor's monotonic clock (counting time asleep where the platform can), in seconds
  // from an arbitrary origin. Only differences mean anything.
  virtual TimeInterval now() const = 0;

  // Whether the caller runs on the executor's thread.
  virtual bool isMainThread() const = 0;
  // Stops the program when called off the executor's thread: a programming error.
  void assertMainThread() const;
};

}  // namespace vossa
