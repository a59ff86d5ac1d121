#pragma once
// The peer check of accepted connections, on a thread of its own: hashing an executable never
// holds up the daemon's loop, which goes on serving the connections already admitted. At most
// `capacity` connections wait for or are in their check at a time, and at most `perProcess` of
// one connecting process, so that a process connecting in a loop leaves room for the others;
// any further one is closed at once, unchecked.
//
// The verifier lives on the checking thread from then on. Each verdict is handed back to the
// main thread, in the order the connections were submitted.

#include <VossaHelperCore/PeerVerifier.h>

#include <Foundation/MainExecutor.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vossa::helper {

class AdmissionQueue {
 public:
  // Receives, on the main thread, each submitted connection (now the receiver's to close) and
  // its verdict.
  using Verdict = std::function<void(int fd, std::optional<Admission> admission)>;

  AdmissionQueue(MainExecutor& executor, std::unique_ptr<PeerVerifier> verifier, std::size_t capacity,
                 std::size_t perProcess, Verdict verdict);
  // Stops the thread once the check under way is over; connections still waiting are closed.
  ~AdmissionQueue();
  AdmissionQueue(const AdmissionQueue&) = delete;
  AdmissionQueue& operator=(const AdmissionQueue&) = delete;

  // Takes over the accepted connection `credentials.socket`. False when the queue is full, or
  // holds as many of `credentials.pid` as it may: the connection is closed. Main thread.
  bool submit(const PeerCredentials& credentials);
  // Connections submitted whose verdict has not been handed over yet. Main thread.
  std::size_t pending() const { return pending_; }

 private:
  void work();

  MainExecutor& executor_;
  std::unique_ptr<PeerVerifier> verifier_;
  std::size_t capacity_;
  std::size_t perProcess_;
  Verdict verdict_;
  std::size_t pending_ = 0;
  std::map<pid_t, std::size_t> pendingByProcess_;
  LifetimeToken lifetime_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<PeerCredentials> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vossa::helper
