/*
 * Keeps a value made from a failed read from overwriting what is stored. readNoting records in
 * unreadable_ the accounts whose read was unavailable, and writeBytes reads such an account again
 * before it writes, then merges, replaces or holds back.
 */
#include <VossaData/SecureStore.h>

namespace vossa::data {

domain::EmergencyExitLedger SecureStore::emergencyExitLedger() {
  return read<domain::EmergencyExitLedger>(emergencyExitLedgerAccount).value_or(domain::EmergencyExitLedger{});
}

void SecureStore::setEmergencyExitLedger(const domain::EmergencyExitLedger& ledger) {
  writeBytes(emergencyExitLedgerAccount, encoded(std::optional(ledger)), ledgerMerge());
}

SecureStore::ByteMerge SecureStore::ledgerMerge() {
  return byteMerge<domain::EmergencyExitLedger>(&domain::EmergencyExitLedger::merged);
}

SecureStore::ByteMerge SecureStore::mergeFor(std::string_view account) const {
  // A registered merge wins over the built-in one for the ledger; an account with neither gets an
  // empty function, which writeBytes takes as plain replacement.
  if (ByteMerge registered = registeredMerge(account)) return registered;
  if (account == emergencyExitLedgerAccount) return ledgerMerge();
  return {};
}

SecureStore::ByteMerge SecureStore::registeredMerge(std::string_view account) const {
  auto it = merges_.find(std::string(account));
  return it == merges_.end() ? ByteMerge{} : it->second;
}

SecureData SecureStore::readNoting(std::string_view account) {
  SecureData raw = readData(account);
  if (raw.status == SecureReadStatus::unavailable)
    unreadable_.insert(std::string(account));
  else
    unreadable_.erase(std::string(account));
  return raw;
}

void SecureStore::writeBytes(std::string_view account, std::optional<std::string> bytes, const ByteMerge& merge) {
  // A deletion carries no bytes and skips this check, so it goes straight to writeData.
  if (bytes && isUnreadable(account)) {
    // The value being written may have been made from an empty read: look at what is stored first.
    SecureData stored = readData(account);
    if (stored.status == SecureReadStatus::unavailable) {
      keepWhileUnreadable(account, *bytes);  // never replace what could not be read
      return;
    }
    if (stored.status == SecureReadStatus::found && merge) {
      // When the merge gives no result, the new bytes replace the stored ones unmerged.
      if (auto merged = merge(stored.bytes, *bytes)) bytes = std::move(*merged);
    }
  }
  // A failed write leaves the account marked, so the next write looks at the stored value again.
  if (writeData(account, bytes)) unreadable_.erase(std::string(account));
}

}  // namespace vossa::data
