#pragma once
// The secure store kept in memory, for seeded demonstration runs: the JSON of each value by
// account name, lost with the object. Reads are never unavailable. Main thread only.

#include <VossaData/SecureStore.h>

#include <map>
#include <string>

namespace vossa::data {

class MemorySecureStore final : public SecureStore {
 public:
  MemorySecureStore() = default;

 protected:
  SecureData readData(std::string_view account) override;
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override;

 private:
  std::map<std::string, std::string, std::less<>> items_;
};

}  // namespace vossa::data
