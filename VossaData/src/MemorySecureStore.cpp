/*
 * Keeps secure items in a map in memory, so a read is never unavailable and a write always reports
 * success; writing an empty optional erases the account's item, if there is one.
 */
#include <VossaData/MemorySecureStore.h>

namespace vossa::data {

SecureData MemorySecureStore::readData(std::string_view account) {
  auto it = items_.find(account);
  if (it == items_.end()) return {SecureReadStatus::noItem, {}};
  return {SecureReadStatus::found, it->second};
}

bool MemorySecureStore::writeData(std::string_view account, const std::optional<std::string>& bytes) {
  if (bytes)
    items_.insert_or_assign(std::string(account), *bytes);
  else if (auto it = items_.find(account); it != items_.end())
    items_.erase(it);
  return true;
}

}  // namespace vossa::data
