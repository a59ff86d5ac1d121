#pragma once
// A commitment store for tests: keeps what is stored in memory and records every call.

#include <VossaHelperCore/CommitmentStore.h>

#include <vector>

namespace vossa::helper {

class MemoryCommitmentStore final : public CommitmentStore {
 public:
  // What load() gives; save() stores a commitment here and remove() clears it to none.
  StoredCommitment stored;
  // Every saved record, in order.
  std::vector<HelperCommitment> saves;
  int loads = 0;
  int removes = 0;

  MemoryCommitmentStore() = default;
  explicit MemoryCommitmentStore(StoredCommitment stored) : stored(std::move(stored)) {}

  StoredCommitment load() override {
    ++loads;
    return stored;
  }
  void save(const HelperCommitment& commitment) override {
    saves.push_back(commitment);
    stored = StoredCommitment::commitment(commitment);
  }
  void remove() override {
    ++removes;
    stored = StoredCommitment::none();
  }

  // Calls of any kind.
  int calls() const { return loads + removes + static_cast<int>(saves.size()); }
};

}  // namespace vossa::helper
