#pragma once
// The main loop of the Qt-free programs (the helper daemon and the keep-alive agent), on epoll.
//
// Timers run on one timerfd on CLOCK_BOOTTIME (the clock keeps counting while the machine
// sleeps), armed for the latest moment the armed timers' tolerances allow, so timers that fall
// due close together fire in one wake-up. Signals are watched through signalfd, process exits
// through a pidfd, and file descriptors for readability, writability or a hang-up. post() may be
// called from any thread; it wakes the loop through an eventfd.
//
// The thread that creates the executor is its main thread; run(), timers and watches belong to
// it. Create the executor before starting other threads, so they inherit the signal mask that
// signal watches set.

#include <Foundation/MainExecutor.h>
#include <Foundation/WatchList.h>

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vossa {

namespace timer_queue {
class TimerQueue;
}

class PollExecutor final : public MainExecutor {
 public:
  // Stops the program when the system gives no descriptors for the loop.
  PollExecutor();
  // The same for a loop a program can do without: none (errno set) when the descriptors cannot be
  // made.
  static std::unique_ptr<PollExecutor> make();
  ~PollExecutor() override;
  PollExecutor(const PollExecutor&) = delete;
  PollExecutor& operator=(const PollExecutor&) = delete;

  using MainExecutor::post;
  void post(Task task) override;
  [[nodiscard]] TimerHandle oneShot(TimeInterval delay, TimeInterval tolerance, Task task) override;
  [[nodiscard]] TimerHandle repeating(TimeInterval interval, TimeInterval tolerance, Task task) override;
  // Seconds on CLOCK_BOOTTIME.
  TimeInterval now() const override;
  bool isMainThread() const override { return std::this_thread::get_id() == owner_; }

  // Calls `task` each time `signo` arrives. The signal is blocked in the calling (main) thread's
  // mask, so it no longer takes its default action, and stays blocked when the watch ends.
  // One watch per signal: watching a signal twice is a programming error.
  [[nodiscard]] WatchHandle watchSignal(int signo, Task task);

  // Calls `task` once when process `pid` has exited (child or not). When the process is already
  // gone, `task` is called soon from the loop. When the watch cannot be set up for another reason
  // (no pidfd support, no descriptors left), returns an inactive handle and never calls `task`.
  [[nodiscard]] WatchHandle watchProcessExit(pid_t pid, Task task);

  [[nodiscard]] WatchHandle watchReadable(int fd, Task task) override;
  // Calls `task` whenever `fd` can be written to (or on error or hang-up) until the watch ends;
  // `task` must write or end the watch, or it is called again at once.
  [[nodiscard]] WatchHandle watchWritable(int fd, Task task);
  // Calls `task` when `fd` reports an error or a hang-up (a socket's peer closed, or ended its
  // writing), and for nothing else (a connection that waits with nothing to read or write). One watch per descriptor at a time: end a watch before
  // watching the same descriptor for something else.
  [[nodiscard]] WatchHandle watchHangUp(int fd, Task task);

  // Runs the loop until stop() is requested. A stop requested while the loop is not running
  // makes the next run() return at once. Calls still posted when the loop stops run in the next
  // run().
  void run();
  // Asks run() to return once the current callback is over. Callable from any thread.
  void stop();

 private:
  struct Unopened {};
  explicit PollExecutor(Unopened);
  // Makes the loop's descriptors; the name of the call that failed (errno set), or null.
  const char* open();

  // What the loop keeps per watch besides the descriptor and the task.
  struct PollWatch {
    bool ownsFd = false;  // a signalfd or pidfd the executor made, closed when the watch ends
    bool once = false;    // ends with its first call (a process exit)
    int signo = 0;        // for a signal watch: the signal, read from the descriptor before the call
    std::uint32_t events = 0;  // the epoll events asked for besides error and hang-up (0: EPOLLIN)
  };
  WatchHandle addWatch(int fd, PollWatch kind, Task task);
  void dispatch(std::uint64_t id, std::uint32_t events);
  void runPosted();
  void fireTimers();
  void rearmTimerfd();

  std::thread::id owner_;
  int epoll_ = -1;
  int wakeFd_ = -1;
  int timerFd_ = -1;
  std::unique_ptr<timer_queue::TimerQueue> timers_;
  WatchList<PollWatch> watches_;  // ids from 2: 0 and 1 mark the eventfd and the timerfd
  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::deque<Task> posted_;
};

}  // namespace vossa
