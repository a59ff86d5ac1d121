#pragma once
// Port: where the helper engine keeps its commitment between runs.

#include <VossaHelperCore/HelperCommitment.h>
#include <VossaHelperCore/StoredCommitment.h>

namespace vossa::helper {

class CommitmentStore {
 public:
  virtual ~CommitmentStore() = default;
  // What is stored; never fails.
  virtual StoredCommitment load() = 0;
  // Stores the record; a failure is the store's to log.
  virtual void save(const HelperCommitment& commitment) = 0;
  // Removes the stored record; failures are ignored.
  virtual void remove() = 0;
};

}  // namespace vossa::helper
