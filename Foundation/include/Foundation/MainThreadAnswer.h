#pragma once
// The one way a worker thread waits for the main thread: work posted to the executor gives its
// answer here, and the worker waits for it, with a limit in real time or until it comes. The main
// thread itself never waits (a call on it that would wait answers at once instead).
//
//   auto answer = std::make_shared<MainThreadAnswer<int>>();
//   executor.post([answer] { answer->give(42); });
//   std::optional<int> got = answer->wait(2.0);  // on the worker thread
//
// The first answer counts; later ones are dropped. Whoever can no longer answer (an owner that
// shuts down) gives the answer that says so, so no waiter is left behind.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace vossa {

template <class T>
class MainThreadAnswer {
 public:
  // Any thread.
  void give(T value) {
    std::lock_guard guard(mutex_);
    if (value_) return;
    value_.emplace(std::move(value));
    given_.notify_all();
  }

  // The answer, or none when `realSeconds` passed first.
  std::optional<T> wait(double realSeconds) {
    std::unique_lock lock(mutex_);
    given_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] { return value_.has_value(); });
    return value_;
  }
  // The answer, however long it takes.
  T wait() {
    std::unique_lock lock(mutex_);
    given_.wait(lock, [&] { return value_.has_value(); });
    return *value_;
  }
  // The answer when it has come, without waiting.
  std::optional<T> peek() const {
    std::lock_guard guard(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable given_;
  std::optional<T> value_;
};

}  // namespace vossa
