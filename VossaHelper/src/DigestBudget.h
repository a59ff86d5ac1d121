#pragma once
// How much hashing the peer check may do. Hashing an executable of the trusted size is the one
// costly step of a check, and any user can make it happen by connecting from such a file. So
// each user gets a token bucket of digests, and a file whose digest was refused is refused again
// without hashing for a while (the same file identity: device, inode, size and times).

#include "ExecutableDigest.h"

#include <sys/types.h>

#include <cstddef>
#include <map>

namespace vossa::helper {

class DigestBudget {
 public:
  // A user may have this many digests made at once...
  static constexpr double burst = 16;
  // ...and one more each time this many seconds pass.
  static constexpr double secondsPerDigest = 4;
  // How long a refused file identity is refused without hashing.
  static constexpr double refusalSeconds = 60;
  // Entries kept at most (users with a partly used bucket, refused identities).
  static constexpr std::size_t maxEntries = 1024;

  // Takes one digest from `uid`'s bucket at `now` (seconds of a monotonic clock); false when
  // the bucket is empty.
  bool take(uid_t uid, double now);

  void refuse(const FileStamp& file, double now);
  bool isRefused(const FileStamp& file, double now) const;

 private:
  struct Bucket {
    double tokens = burst;
    double at = 0;
  };
  std::map<uid_t, Bucket> buckets_;
  std::map<FileStamp, double> refusedUntil_;
};

}  // namespace vossa::helper
