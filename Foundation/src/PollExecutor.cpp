#include <Foundation/Fatal.h>
#include <Foundation/PollExecutor.h>

#include "TimerQueue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {

constexpr std::uint64_t wakeId = 0;
constexpr std::uint64_t timerId = 1;

// An absolute CLOCK_BOOTTIME time; `t` is finite and at most a century past the clock's origin
// (timer deadlines are cut to TimerQueue's maximum delay).
timespec toTimespec(TimeInterval t) {
  if (!(t > 0)) t = 0;
  timespec ts{};
  double whole = std::floor(t);
  ts.tv_sec = static_cast<time_t>(whole);
  long nanos = static_cast<long>((t - whole) * 1e9);
  ts.tv_nsec = nanos < 0 ? 0 : (nanos > 999999999 ? 999999999 : nanos);
  if (ts.tv_sec == 0 && ts.tv_nsec == 0) ts.tv_nsec = 1;  // zero would disarm the timer
  return ts;
}

[[noreturn]] void fail(const char* what) {
  fatal(std::string("PollExecutor: ") + what + " failed: " + std::to_string(errno));
}

}  // namespace VOSSA_FILE
}  // namespace

PollExecutor::PollExecutor() : PollExecutor(Unopened{}) {
  if (const char* failed = open()) VOSSA_FILE::fail(failed);
}

std::unique_ptr<PollExecutor> PollExecutor::make() {
  std::unique_ptr<PollExecutor> executor(new PollExecutor(Unopened{}));
  if (!executor->open()) return executor;
  const int error = errno;  // closing what was made keeps the reason
  executor.reset();
  errno = error;
  return nullptr;
}

PollExecutor::PollExecutor(Unopened)
    : owner_(std::this_thread::get_id()),
      timers_(std::make_unique<timer_queue::TimerQueue>()),
      watches_([this](WatchList<PollWatch>::Entry& watch) {
        if (watch.fd < 0) return;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, watch.fd, nullptr);
        if (watch.extra.ownsFd) ::close(watch.fd);
        watch.fd = -1;
      }) {}

const char* PollExecutor::open() {
  using namespace VOSSA_FILE;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return "epoll_create1";
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return "eventfd";
  timerFd_ = timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  if (timerFd_ < 0) return "timerfd_create";
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = wakeId;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &ev) != 0) return "epoll_ctl";
  ev.data.u64 = timerId;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, timerFd_, &ev) != 0) return "epoll_ctl";
  return nullptr;
}

PollExecutor::~PollExecutor() {
  watches_.endAll();
  timers_.reset();
  for (int fd : {timerFd_, wakeFd_, epoll_})
    if (fd >= 0) ::close(fd);
}

void PollExecutor::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  std::uint64_t one = 1;
  // A full counter (never in practice) still leaves the eventfd readable, so the loop wakes.
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

TimeInterval PollExecutor::now() const {
  return continuousTime();
}

TimerHandle PollExecutor::oneShot(TimeInterval delay, TimeInterval tolerance, Task task) {
  assertMainThread();
  auto entry = timers_->arm(now() + timer_queue::clampDelay(delay), 0, tolerance, std::move(task));
  rearmTimerfd();
  return TimerHandle(entry);
}

TimerHandle PollExecutor::repeating(TimeInterval interval, TimeInterval tolerance, Task task) {
  assertMainThread();
  if (!(interval > 0) || !std::isfinite(interval)) fatal("A repeating timer needs a positive interval");
  interval = timer_queue::clampDelay(interval);
  auto entry = timers_->arm(now() + interval, interval, tolerance, std::move(task));
  rearmTimerfd();
  return TimerHandle(entry);
}

WatchHandle PollExecutor::watchSignal(int signo, Task task) {
  assertMainThread();
  watches_.forEach([&](const auto& watch) {
    if (watch.extra.signo == signo) fatal("PollExecutor: a signal may have only one watch");
  });
  sigset_t set;
  sigemptyset(&set);
  if (sigaddset(&set, signo) != 0) fatal("PollExecutor: not a signal number");
  // Blocked, the signal stays pending for the signalfd instead of taking its action (even when
  // its disposition is "ignore").
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) VOSSA_FILE::fail("signalfd");
  return addWatch(fd, {.ownsFd = true, .signo = signo}, std::move(task));
}

WatchHandle PollExecutor::watchProcessExit(pid_t pid, Task task) {
  assertMainThread();
  if (pid <= 0) return {};
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) return addWatch(fd, {.ownsFd = true, .once = true}, std::move(task));
  if (errno != ESRCH) return {};
  // The process has already ended: report it from the loop, still cancellable by the handle.
  return oneShot(0, 0, std::move(task));
}

WatchHandle PollExecutor::watchReadable(int fd, Task task) {
  assertMainThread();
  if (fd < 0) fatal("PollExecutor: watching an invalid descriptor");
  return addWatch(fd, {}, std::move(task));
}

WatchHandle PollExecutor::watchWritable(int fd, Task task) {
  assertMainThread();
  if (fd < 0) fatal("PollExecutor: watching an invalid descriptor");
  return addWatch(fd, {.events = EPOLLOUT}, std::move(task));
}

WatchHandle PollExecutor::watchHangUp(int fd, Task task) {
  assertMainThread();
  if (fd < 0) fatal("PollExecutor: watching an invalid descriptor");
  // Error and hang-up are reported whatever is asked for. A TCP peer that closes only ends its own
  // direction, which the socket reports as EPOLLRDHUP, not as a hang-up: that is asked for too.
  return addWatch(fd, {.events = EPOLLERR | EPOLLRDHUP}, std::move(task));
}

WatchHandle PollExecutor::addWatch(int fd, PollWatch kind, Task task) {
  const std::uint32_t wanted = kind.events != 0 ? kind.events : EPOLLIN;
  auto watch = watches_.add(fd, std::move(task), kind);
  epoll_event ev{};
  ev.events = wanted;
  ev.data.u64 = watch->id;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    watches_.end(*watch);
    return {};
  }
  return WatchHandle(watch);
}

void PollExecutor::dispatch(std::uint64_t id, std::uint32_t events) {
  auto watch = watches_.find(id);
  if (!watch) return;  // ended by an earlier callback of this round
  const std::uint32_t wanted = watch->extra.events != 0 ? watch->extra.events : EPOLLIN;
  if (!(events & (wanted | EPOLLHUP | EPOLLERR))) return;
  if (watch->extra.signo != 0) {
    signalfd_siginfo info{};
    bool any = false;
    while (::read(watch->fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    if (!any) return;
  }
  watches_.call(id, [this](WatchList<PollWatch>::Entry& entry) {
    if (entry.extra.once) watches_.end(entry);
  });
}

void PollExecutor::runPosted() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(posted_);
  }
  while (!batch.empty()) {
    Task task = std::move(batch.front());
    batch.pop_front();
    task();
    if (stopRequested_.load()) {
      // Keep what is left for the next run(), ahead of anything posted meanwhile.
      std::lock_guard lock(mutex_);
      for (auto it = batch.rbegin(); it != batch.rend(); ++it) posted_.push_front(std::move(*it));
      return;
    }
  }
}

void PollExecutor::fireTimers() {
  TimeInterval t = now();
  while (!stopRequested_.load() && timers_->fireNext(t)) {
  }
}

void PollExecutor::rearmTimerfd() {
  itimerspec timerSpec{};
  if (auto wake = timers_->nextWake()) timerSpec.it_value = VOSSA_FILE::toTimespec(*wake);
  timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &timerSpec, nullptr);
}

void PollExecutor::run() {
  assertMainThread();
  using namespace VOSSA_FILE;
  constexpr int maxEvents = 16;
  epoll_event events[maxEvents];
  for (;;) {
    // Posted calls and due timers are looked at on every pass, so work left by an earlier stop()
    // runs when the loop starts again.
    if (stopRequested_.load()) break;
    runPosted();
    if (stopRequested_.load()) break;
    fireTimers();
    if (stopRequested_.load()) break;
    rearmTimerfd();
    int n = epoll_wait(epoll_, events, maxEvents, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("epoll_wait");
    }
    for (int i = 0; i < n && !stopRequested_.load(); ++i) {
      std::uint64_t id = events[i].data.u64;
      if (id == wakeId) {
        std::uint64_t count;
        [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
      } else if (id == timerId) {
        std::uint64_t expirations;
        [[maybe_unused]] auto r = ::read(timerFd_, &expirations, sizeof expirations);
      } else {
        dispatch(id, events[i].events);
      }
    }
  }
  stopRequested_.store(false);
}

void PollExecutor::stop() {
  stopRequested_.store(true);
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace vossa
