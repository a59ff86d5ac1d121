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
// synchronous D-Bus round trip.

#include <VossaData/SecureStore.h>

#include <string>

namespace vossa::data {

class KeychainStore final : public SecureStore {
 public:
  explicit KeychainStore(std::string service);

  const std::string& service() const { return service_; }

  // Deletes every item of this service, whatever its account. Nothing in the system calls it.
  void eraseAll();

 protected:
  SecureData readData(std::string_view account) override;
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override;

 private:
  std::string service_;
};

}  // namespace vossa::data
