#include "QuitSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace vossa::app {

static_assert(quitSignals[0] == SIGTERM && quitSignals[1] == SIGINT && quitSignals[2] == SIGHUP);

void blockQuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : quitSignals) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void endAsKilledBy(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(signal, &plain, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Raised while blocked, then let through: the pending signal is delivered as the mask opens.
  ::raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + signal);
}

QuitSignalWatch::QuitSignalWatch(MainExecutor& executor, std::function<void(int)> received)
    : received_(std::move(received)) {
  executor.assertMainThread();
  sigset_t blocked, watched;
  sigemptyset(&watched);
  if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) return;
  bool any = false;
  for (int signal : quitSignals) {
    if (sigismember(&blocked, signal) == 1) {
      sigaddset(&watched, signal);
      any = true;
    }
  }
  if (!any) return;
  fd_ = ::signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) return;
  watch_ = executor.watchReadable(fd_, [this] { readAll(); });
}

QuitSignalWatch::~QuitSignalWatch() {
  watch_.cancel();
  if (fd_ >= 0) ::close(fd_);
}

void QuitSignalWatch::readAll() {
  for (;;) {
    signalfd_siginfo info{};
    const ssize_t n = ::read(fd_, &info, sizeof info);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof info)) return;  // nothing more pending
    // The handler may end the process or the event loop; each signal is answered in turn.
    if (received_) received_(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace vossa::app
