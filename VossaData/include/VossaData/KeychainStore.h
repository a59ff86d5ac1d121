#pragma once
// The live secure store, on the Secret Service (the desktop keyring) through libsecret.
//
// Each value is one generic-password item with the attributes "service" (this store's service: the
// application's bundle identifier followed by ".secure") and "account", labelled with the service,
// holding the value's JSON. Items are found by those two attributes alone. Items live in
// the user's local keyring only; nothing here synchronises them anywhere.
//
// No operation ever asks the user anything: a locked item or collection, a missing default
// collection or no Secret Service at all make a read unavailable and a write do nothing, rather
// than bring up an unlock prompt from a background write.
//
// Writing updates every item of the account when there is one, and otherwise adds one to the
// default collection; writing an absent value deletes them.
//
// Where the machine has no keyring to keep an item in (no Secret Service on the session bus, or
// one with neither an item of the account nor a default collection), the item is kept in a
// stand-in file instead, so that emergency exits spent there are remembered: the same bytes, in
// "<service>.<account>.json" in the application's data folder (<data folder>/<bundle identifier>,
// beside the database; folder mode 0700, file mode 0600, written whole). So does a locked keyring
// (the account's item, or without one the default collection, locked): a value written then is
// joined with what the file holds (by the account's merge) and kept there, and a read while it
// stays locked gives the file's value, so an exit spent then is counted by the next run too; the
// keyring's own value joins it once it is unlocked. A keyring that does not answer in time never
// uses the file. Once a keyring can keep the item, the next operation on the account moves it
// there: the file's value and the keyring's are merged by the
// account's merge (SecureStore::mergeFor; without one the file's value wins, being the later),
// written to the keyring, and only then is the file removed. Likewise a write of a value made
// after a read that found no keyring is merged with what the keyring turns out to hold.
//
// Main thread only; every call is a
// synchronous D-Bus round trip, bounded: an operation the keyring does not finish within the
// timeout (2 s) is cancelled and counts as unavailable (a read) or not done (a write), and the
// keyring is then left alone for restAfterTimeout, every operation answering so at once, so a
// stopped keyring daemon never holds the program for long.

#include <VossaData/SecureStore.h>

#include <Foundation/Date.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

typedef struct _GCancellable GCancellable;

namespace vossa::data {

class SecureItemFiles;

class KeychainStore final : public SecureStore {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout{2000};
  static constexpr std::chrono::seconds restAfterTimeout{30};

  explicit KeychainStore(std::string service, std::chrono::milliseconds timeout = defaultTimeout);

  const std::string& service() const { return service_; }

  // Deletes every item of this service, whatever its account, and its stand-in files. Nothing in
  // the system calls it.
  void eraseAll();

 protected:
  SecureData readData(std::string_view account) override;
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override;

 private:
  template <class Result>
  Result bounded(Result unavailable, const std::function<Result(GCancellable*)>& operation);

  SecureItemFiles standIn() const;
  // `later` merged with `earlier` by the account's merge; `later` alone without one.
  std::string combined(std::string_view account, const std::optional<std::string>& earlier,
                       const std::string& later) const;
  bool keepInStandIn(const std::string& account, const std::string& bytes,
                     std::string_view why = "No keyring can keep the secure values");
  // Keeps `bytes`, joined with what the file holds, in the stand-in file while the keyring is locked.
  bool keepAsideWhileLocked(const std::string& account, const std::string& bytes);
  void keepWhileUnreadable(std::string_view account, const std::string& bytes) override;
  // Removes the account's stand-in file once the keyring holds its value.
  void standInMoved(const std::string& account);

  std::string service_;
  std::chrono::milliseconds timeout_;
  std::string standInFolder_;
  // Until when the keyring rests, on the continuous clock (continuousTime()); none: it does not.
  std::optional<TimeInterval> restingUntil_;
  // Accounts last read from the stand-in file while there was no keyring, whose next write to the
  // keyring merges with what it holds.
  std::set<std::string, std::less<>> seenWithoutKeyring_;
  bool keptInStandIn_ = false;
};

}  // namespace vossa::data
