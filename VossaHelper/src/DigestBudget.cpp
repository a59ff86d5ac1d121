/*
 * Keeps two bounded maps: token buckets by user, refilled only when take() is called, and refused
 * file identities with the time their refusal ends.
 */
#include "DigestBudget.h"

#include <algorithm>

namespace vossa::helper {

bool DigestBudget::take(uid_t uid, double now) {
  auto it = buckets_.find(uid);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxEntries) {
      // A bucket that has filled up again is the same as none.
      std::erase_if(buckets_, [&](const auto& entry) {
        const Bucket& b = entry.second;
        // With 10 tokens left and 24 seconds idle, 10 + 24 / 4 reaches 16, so the entry can go.
        return b.tokens + (now - b.at) / secondsPerDigest >= burst;
      });
      // Dropping a partly used bucket instead would give its user a fresh burst.
      if (buckets_.size() >= maxEntries) return false;
    }
    it = buckets_.emplace(uid, Bucket{burst, now}).first;
  }
  Bucket& bucket = it->second;
  // A clock that went back adds nothing.
  if (now > bucket.at) bucket.tokens = std::min(burst, bucket.tokens + (now - bucket.at) / secondsPerDigest);
  bucket.at = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void DigestBudget::refuse(const FileStamp& file, double now) {
  if (refusedUntil_.size() >= maxEntries && !refusedUntil_.contains(file)) {
    std::erase_if(refusedUntil_, [&](const auto& entry) { return entry.second <= now; });
    if (refusedUntil_.size() >= maxEntries) {
      // With no refusal expired, the one closest to its end gives way.
      auto soonest = std::min_element(refusedUntil_.begin(), refusedUntil_.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; });
      refusedUntil_.erase(soonest);
    }
  }
  // Refusing the same file again restarts its 60 seconds.
  refusedUntil_[file] = now + refusalSeconds;
}

bool DigestBudget::isRefused(const FileStamp& file, double now) const {
  auto it = refusedUntil_.find(file);
  return it != refusedUntil_.end() && now < it->second;
}

}  // namespace vossa::helper
