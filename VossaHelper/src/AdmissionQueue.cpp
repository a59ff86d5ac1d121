/*
 * Carries each accepted connection from the main thread through a deque to one checking thread,
 * which posts the verdict back to the main thread. The counts change only on the main thread and
 * so need no lock; the mutex guards just the deque and the stop flag. A connection counts as
 * pending until its verdict is about to be handed over, not merely until its check ends.
 */
#include "AdmissionQueue.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// A checked connection on its way to the main thread; closed when the verdict is dropped
// (the queue went away first).
struct Checked {
  int fd = -1;
  std::optional<Admission> admission;

  Checked(int fd, std::optional<Admission> admission) : fd(fd), admission(std::move(admission)) {}
  ~Checked() {
    if (fd >= 0) ::close(fd);
  }
  Checked(const Checked&) = delete;
  Checked& operator=(const Checked&) = delete;
};

}  // namespace VOSSA_FILE
}  // namespace

AdmissionQueue::AdmissionQueue(MainExecutor& executor, std::unique_ptr<PeerVerifier> verifier, std::size_t capacity,
                               std::size_t perProcess, Verdict verdict)
    : executor_(executor),
      verifier_(std::move(verifier)),
      capacity_(capacity),
      perProcess_(perProcess),
      verdict_(std::move(verdict)) {
  // Started in the body, once every member that work() uses has been built.
  thread_ = std::thread([this] { work(); });
}

AdmissionQueue::~AdmissionQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // After the join nobody else touches the deque, so no lock is needed.
  for (const auto& credentials : waiting_) ::close(credentials.socket);
}

bool AdmissionQueue::submit(const PeerCredentials& credentials) {
  executor_.assertMainThread();
  auto& ofProcess = pendingByProcess_[credentials.pid];
  if (pending_ >= capacity_ || ofProcess >= perProcess_) {
    // The lookup above may have just inserted a zero count; left there, refused processes would
    // pile up in the map.
    if (ofProcess == 0) pendingByProcess_.erase(credentials.pid);
    ::close(credentials.socket);
    return false;
  }
  ++pending_;
  ++ofProcess;
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(credentials);
  }
  wake_.notify_one();
  return true;
}

void AdmissionQueue::work() {
  // Signals are the loop's: the daemon reads SIGTERM through a signalfd, which only works while
  // no thread takes the signal itself.
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    PeerCredentials credentials;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Stopping wins over waiting work: what is still queued is left for the destructor to close.
      if (stopping_) return;
      credentials = waiting_.front();
      waiting_.pop_front();
    }
    // Runs with the mutex released, so a long check never blocks submit().
    auto checked = std::make_shared<VOSSA_FILE::Checked>(credentials.socket, verifier_->admit(credentials));
    executor_.post(lifetime_, [this, checked, pid = credentials.pid] {
      --pending_;
      if (auto it = pendingByProcess_.find(pid); it != pendingByProcess_.end() && --it->second == 0)
        pendingByProcess_.erase(it);
      // Leaves -1 behind, so that Checked does not close a descriptor that now belongs to the
      // receiver.
      verdict_(std::exchange(checked->fd, -1), std::move(checked->admission));
    });
  }
}

}  // namespace vossa::helper
