#pragma once
// The secure store: values kept in the user's keyring, apart from the database. The system keeps
// one value there, the emergency-exit ledger under the account "emergencyExitLedger".
//
// Values are stored as JSON with sorted keys, no added whitespace and dates as seconds since
// 2001-01-01T00:00:00Z. Neither read nor write reports a failure to its caller; underneath, a read
// tells three outcomes apart (an item was found, there is no item, the keyring could not be read),
// and readResult gives them to callers that need to know.
//
// Protection of values that could not be read: after a read of an account found the keyring
// unavailable (locked, absent, refusing), the next write of that account reads it again first.
// While it still cannot be read, nothing is written over it: a stored value it could not see is
// never replaced (an implementation may keep the value aside until it can, keepWhileUnreadable). When it can, and a merge function is known for the account (registered with
// registerMerge, or passed to write), the merge of the stored value and the new one is written;
// so a value computed from an empty read never wipes out what was stored. A successful read or
// write of the account ends that state. Deleting (writing an absent value) is never held back.
//
// Names: read(_:as:) is read<T>(account); write(_:account:) is write(value, account); the property
// emergencyExitLedger is emergencyExitLedger() and setEmergencyExitLedger(ledger).
// Main thread only, no locks.

#include <DomainModel/EmergencyExit.h>

#include <Foundation/JSON.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace vossa::data {

// What a read of an account found underneath.
enum class SecureReadStatus {
  found,        // an item was read (its data may still fail to decode as the type asked for)
  noItem,       // the keyring holds no item for the account
  unavailable,  // the keyring could not be read: locked, absent, or refusing access
};

// The raw outcome of a read: the stored bytes when found.
struct SecureData {
  SecureReadStatus status = SecureReadStatus::noItem;
  std::string bytes;
};

// A typed read: `value` is present when an item was found and its data decodes as T.
template <class T>
struct SecureRead {
  SecureReadStatus status = SecureReadStatus::noItem;
  std::optional<T> value;
};

// Merges the stored value with the one about to be written, giving what is written instead.
template <class T>
using SecureMerge = std::function<T(const T& stored, const T& incoming)>;

class SecureStore {
 public:
  // The one account the system uses.
  static constexpr std::string_view emergencyExitLedgerAccount = "emergencyExitLedger";
  static constexpr json::DateStrategy dateStrategy = json::DateStrategy::secondsSince2001;

  virtual ~SecureStore() = default;

  // The value stored under `account`; absent when there is none, when the keyring cannot be read,
  // or when the data does not decode as T (the item then stays until the next write).
  template <class T>
  std::optional<T> read(std::string_view account) {
    return readResult<T>(account).value;
  }

  // The same with what was found underneath.
  template <class T>
  SecureRead<T> readResult(std::string_view account) {
    SecureData raw = readNoting(account);
    SecureRead<T> out{raw.status, std::nullopt};
    if (raw.status == SecureReadStatus::found) {
      auto decoded = json::decode<T>(raw.bytes, dateStrategy);
      if (decoded) out.value = std::move(*decoded);
    }
    return out;
  }

  // Stores the value under `account`; an absent value, or one that cannot be encoded, deletes what
  // is stored. After an unavailable read of the account, the registered merge applies (above).
  template <class T>
  void write(const std::optional<T>& value, std::string_view account) {
    writeBytes(account, encoded(value), registeredMerge(account));
  }
  // The same with the merge given here, in place of any registered one.
  template <class T>
  void write(const std::optional<T>& value, std::string_view account, SecureMerge<T> merge) {
    writeBytes(account, encoded(value), byteMerge<T>(std::move(merge)));
  }

  // Makes `merge` the merge of every later write of `account`.
  template <class T>
  void registerMerge(std::string_view account, SecureMerge<T> merge) {
    merges_[std::string(account)] = byteMerge<T>(std::move(merge));
  }

  // The ledger stored under emergencyExitLedgerAccount; an empty ledger when there is none, when the
  // keyring cannot be read or when the data does not decode.
  domain::EmergencyExitLedger emergencyExitLedger();
  // Stores the ledger under emergencyExitLedgerAccount (never deletes it). After an unavailable
  // read of the account it is merged with the stored one (EmergencyExitLedger::merged), so exits
  // spent while the keyring was locked are never forgotten.
  void setEmergencyExitLedger(const domain::EmergencyExitLedger& ledger);

  // Whether the last read of `account` found the keyring unavailable and no write has succeeded
  // since.
  bool isUnreadable(std::string_view account) const { return unreadable_.count(std::string(account)) > 0; }

 protected:
  // Merges stored bytes with incoming bytes; absent when either does not decode.
  using ByteMerge = std::function<std::optional<std::string>(const std::string& stored, const std::string& incoming)>;

  // The implementation's own operations on one account.
  virtual SecureData readData(std::string_view account) = 0;
  // Stores `bytes`, or deletes every item of the account when absent. True when it was done.
  virtual bool writeData(std::string_view account, const std::optional<std::string>& bytes) = 0;
  // A value that could not be written because the account still cannot be read: an implementation
  // that has somewhere safe to keep it until it can (the keychain store, while the keyring is
  // locked) keeps it there. Nothing by default.
  virtual void keepWhileUnreadable(std::string_view /*account*/, const std::string& /*bytes*/) {}

  // The merge of the account's values: the registered one, else for emergencyExitLedgerAccount
  // the ledger's own (EmergencyExitLedger::merged); none for any other account.
  ByteMerge mergeFor(std::string_view account) const;

 private:
  template <class T>
  static std::optional<std::string> encoded(const std::optional<T>& value) {
    if (!value) return std::nullopt;
    auto text = json::encode(*value, dateStrategy);
    if (!text) return std::nullopt;
    return std::move(*text);
  }

  template <class T>
  static ByteMerge byteMerge(SecureMerge<T> merge) {
    if (!merge) return {};
    return [merge = std::move(merge)](const std::string& stored, const std::string& incoming) -> std::optional<std::string> {
      auto s = json::decode<T>(stored, dateStrategy);
      auto i = json::decode<T>(incoming, dateStrategy);
      if (!s || !i) return std::nullopt;
      auto merged = json::encode(merge(*s, *i), dateStrategy);
      if (!merged) return std::nullopt;
      return std::move(*merged);
    };
  }

  static ByteMerge ledgerMerge();
  ByteMerge registeredMerge(std::string_view account) const;
  SecureData readNoting(std::string_view account);
  void writeBytes(std::string_view account, std::optional<std::string> bytes, const ByteMerge& merge);

  std::set<std::string> unreadable_;
  std::map<std::string, ByteMerge> merges_;
};

}  // namespace vossa::data
