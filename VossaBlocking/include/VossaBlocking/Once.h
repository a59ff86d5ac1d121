#pragma once
// A flag that lets exactly one of several racing callers go on: the first to claim it.

#include <mutex>

namespace vossa::blocking {

class Once {
 public:
  // True for the first call only, whichever thread makes it.
  bool claim() {
    std::lock_guard lock(mutex_);
    if (done_) return false;
    done_ = true;
    return true;
  }

 private:
  std::mutex mutex_;
  bool done_ = false;
};

}  // namespace vossa::blocking
