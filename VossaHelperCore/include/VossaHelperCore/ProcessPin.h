#pragma once
// A process held through a pidfd. While the pin is held and the process has not exited, its pid
// names this one process: the kernel hands a pid out again only after its process was reaped.

#include <sys/types.h>

namespace vossa::helper {

class ProcessPin {
 public:
  ProcessPin() = default;
  // Takes over `pidfd`, a pidfd of the process `pid`.
  ProcessPin(pid_t pid, int pidfd) : pid_(pid), fd_(pidfd) {}
  ~ProcessPin();
  ProcessPin(ProcessPin&& other) noexcept;
  ProcessPin& operator=(ProcessPin&& other) noexcept;
  ProcessPin(const ProcessPin&) = delete;
  ProcessPin& operator=(const ProcessPin&) = delete;

  bool isValid() const { return pid_ > 0 && fd_ >= 0; }
  pid_t pid() const { return pid_; }
  // The pidfd: readable once the process has exited. Stays the pin's.
  int fd() const { return fd_; }
  // True while the pinned process has not exited.
  bool isAlive() const;

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
};

}  // namespace vossa::helper
