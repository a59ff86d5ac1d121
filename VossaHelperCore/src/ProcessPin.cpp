/*
 * Owns a descriptor and its pid; a move leaves -1 and 0 behind, so the descriptor is closed once.
 */
#include <VossaHelperCore/ProcessPin.h>

#include <poll.h>
#include <unistd.h>

#include <utility>

namespace vossa::helper {

ProcessPin::~ProcessPin() {
  if (fd_ >= 0) ::close(fd_);
}

ProcessPin::ProcessPin(ProcessPin&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), fd_(std::exchange(other.fd_, -1)) {}

ProcessPin& ProcessPin::operator=(ProcessPin&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    pid_ = std::exchange(other.pid_, 0);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool ProcessPin::isAlive() const {
  if (!isValid()) return false;
  pollfd entry{fd_, POLLIN, 0};
  // Returns at once; a readable descriptor or a poll error counts as not alive.
  return ::poll(&entry, 1, 0) == 0;
}

}  // namespace vossa::helper
