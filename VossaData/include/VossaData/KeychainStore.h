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
// default collection; writing an absent value deletes them. Main thread only; every call is a
// synchronous D-Bus round trip, bounded: an operation the keyring does not finish within the
// timeout (2 s) is cancelled and counts as unavailable (a read) or not done (a write), and the
// keyring is then left alone for restAfterTimeout, every operation answering so at once, so a
// stopped keyring daemon never holds the program for long.

#include <VossaData/SecureStore.h>

#include <chrono>
#include <functional>
#include <string>

typedef struct _GCancellable GCancellable;

namespace vossa::data {

class KeychainStore final : public SecureStore {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout{2000};
  static constexpr std::chrono::seconds restAfterTimeout{30};

  explicit KeychainStore(std::string service, std::chrono::milliseconds timeout = defaultTimeout);

  const std::string& service() const { return service_; }

  // Deletes every item of this service, whatever its account. Nothing in the system calls it.
  void eraseAll();

 protected:
  SecureData readData(std::string_view account) override;
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override;

 private:
  template <class Result>
  Result bounded(Result unavailable, const std::function<Result(GCancellable*)>& operation);

  std::string service_;
  std::chrono::milliseconds timeout_;
  std::chrono::steady_clock::time_point restingUntil_{};
};

}  // namespace vossa::data
