#pragma once
// The helper's commitment in "commitment.json" inside its state folder.
//
// The file is pretty-printed JSON with sorted keys and dates as seconds since 1970, replaced
// atomically and given mode 600 on every write; the folder is created with mode 700. Because
// root writes and removes here, the store only saves into or removes a folder that is a real
// directory (not a symbolic link) owned by root and not writable by group or others.

#include <VossaHelperCore/CommitmentStore.h>

#include <string>

namespace vossa::helper {

class FileCommitmentStore final : public CommitmentStore {
 public:
  static constexpr const char* fileName = "commitment.json";

  explicit FileCommitmentStore(std::string folder);

  const std::string& folder() const { return folder_; }
  std::string file() const;

  // Reads and decodes the file; never fails, never logs.
  StoredCommitment load() override;
  // Writes the record; a failure is logged ("Couldn't save the state: ...") and not reported.
  void save(const HelperCommitment& commitment) override;
  // Deletes the file and the state folder with whatever it holds; failures are ignored.
  void remove() override;

 private:
  std::string folder_;
};

}  // namespace vossa::helper
