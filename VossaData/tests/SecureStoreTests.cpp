#include <VossaData/MemorySecureStore.h>
#include <VossaData/SecureStore.h>

#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace vossa;
using namespace vossa::data;

namespace {
namespace VOSSA_FILE {

// A stand-in for a ledger: dates that must never be lost, and the latest one seen.
struct Tally {
  std::vector<Date> used;
  std::optional<Date> latestSeen;
  bool operator==(const Tally&) const = default;

  static Tally fromJSON(const json::Decoder& d) {
    return {d.decode<std::vector<Date>>("used"), d.decodeIfPresent<Date>("latestSeen")};
  }
  void toJSON(json::Encoder& e) const {
    e.encode("used", used);
    e.encodeIfPresent("latestSeen", latestSeen);
  }
  // Every date of both, once each, in order; the later latestSeen.
  static Tally merged(const Tally& a, const Tally& b) {
    Tally out{a.used, a.latestSeen};
    out.used.insert(out.used.end(), b.used.begin(), b.used.end());
    std::sort(out.used.begin(), out.used.end());
    out.used.erase(std::unique(out.used.begin(), out.used.end()), out.used.end());
    if (!out.latestSeen || (b.latestSeen && *b.latestSeen > *out.latestSeen)) out.latestSeen = b.latestSeen;
    return out;
  }
};

// A secure store whose keyring can be made unavailable, counting what reaches it.
class FlakySecureStore final : public SecureStore {
 public:
  bool available = true;
  int writes = 0;
  std::map<std::string, std::string, std::less<>> items;

  std::optional<Tally> stored(const std::string& account) const {
    auto it = items.find(account);
    if (it == items.end()) return std::nullopt;
    auto t = json::decode<Tally>(it->second, SecureStore::dateStrategy);
    if (!t) return std::nullopt;
    return *t;
  }

 protected:
  SecureData readData(std::string_view account) override {
    if (!available) return {SecureReadStatus::unavailable, {}};
    auto it = items.find(account);
    if (it == items.end()) return {SecureReadStatus::noItem, {}};
    return {SecureReadStatus::found, it->second};
  }
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override {
    if (!available) return false;
    ++writes;
    if (bytes)
      items.insert_or_assign(std::string(account), *bytes);
    else
      items.erase(std::string(account));
    return true;
  }
};

const Date jan5 = Date(789264000);
const std::string ledger(SecureStore::emergencyExitLedgerAccount);


TEST(MemorySecureStoreTests, ReadsWritesAndDeletes) {
  MemorySecureStore store;
  auto first = store.readResult<Tally>(ledger);
  EXPECT_EQ(first.status, SecureReadStatus::noItem);
  EXPECT_EQ(first.value, std::nullopt);
  EXPECT_FALSE(store.isUnreadable(ledger));

  // Dates keep their sub-second precision.
  Tally t{{jan5 + 0.123456, jan5 + 86400.5}, jan5 + 99.75};
  store.write(std::optional(t), ledger);
  EXPECT_EQ(store.read<Tally>(ledger), t);
  EXPECT_EQ(store.readResult<Tally>(ledger).status, SecureReadStatus::found);

  // Stored data that is not of the type asked for reads as absent and stays.
  EXPECT_EQ(store.read<std::string>(ledger), std::nullopt);
  EXPECT_EQ(store.readResult<std::string>(ledger).status, SecureReadStatus::found);
  EXPECT_EQ(store.read<Tally>(ledger), t);

  // Accounts are separate.
  EXPECT_EQ(store.read<Tally>("other"), std::nullopt);

  store.write(std::optional<Tally>(), ledger);
  EXPECT_EQ(store.readResult<Tally>(ledger).status, SecureReadStatus::noItem);

  // A value that cannot be encoded removes the one stored before.
  store.write(std::optional(t), ledger);
  store.write(std::optional(Tally{{Date(std::numeric_limits<double>::infinity())}, std::nullopt}), ledger);
  EXPECT_EQ(store.readResult<Tally>(ledger).status, SecureReadStatus::noItem);
}

TEST(SecureStoreProtectionTests, AValueThatCouldNotBeReadIsNeverReplacedAndIsMergedOnceReadable) {
  FlakySecureStore store;
  store.registerMerge<Tally>(ledger, Tally::merged);
  Tally stored{{jan5, jan5 + 3600}, jan5 + 3600};
  store.items[ledger] = *json::encode(stored, SecureStore::dateStrategy);

  // The keyring is locked at start: the read gives absent and the caller starts from empty.
  store.available = false;
  auto r = store.readResult<Tally>(ledger);
  EXPECT_EQ(r.status, SecureReadStatus::unavailable);
  EXPECT_EQ(r.value, std::nullopt);
  EXPECT_TRUE(store.isUnreadable(ledger));
  Tally fromEmpty{{jan5 + 7200}, jan5 + 7200};

  // Still locked: nothing reaches the keyring.
  store.write(std::optional(fromEmpty), ledger);
  EXPECT_EQ(store.writes, 0);

  // Unlocked later: the write reads the stored value again and writes the merge of both.
  store.available = true;
  store.write(std::optional(fromEmpty), ledger);
  EXPECT_EQ(store.stored(ledger), (Tally{{jan5, jan5 + 3600, jan5 + 7200}, jan5 + 7200}));
  EXPECT_FALSE(store.isUnreadable(ledger));

  // From then on writes replace as usual.
  store.write(std::optional(fromEmpty), ledger);
  EXPECT_EQ(store.stored(ledger), fromEmpty);
}

TEST(SecureStoreProtectionTests, WhatTheWriteAfterAnUnavailableReadDoes) {
  struct Case {
    const char* what;
    bool storedBefore;          // an item exists behind the locked keyring
    bool registerMerge;
    bool passMerge;             // a merge given to write itself
    bool readAgainFirst;        // a successful read between the failed one and the write
    std::vector<Date> written;  // the used dates stored afterwards
  };
  const Case cases[] = {
      {"registered merge", true, true, false, false, {jan5, jan5 + 60}},
      {"merge given to write", true, false, true, false, {jan5, jan5 + 60}},
      {"no merge known: replaced", true, false, false, false, {jan5 + 60}},
      {"nothing was stored", false, true, false, false, {jan5 + 60}},
      {"a later good read ends the protection", true, true, false, true, {jan5 + 60}},
  };
  for (const auto& c : cases) {
    FlakySecureStore store;
    if (c.registerMerge) store.registerMerge<Tally>(ledger, Tally::merged);
    if (c.storedBefore) store.items[ledger] = *json::encode(Tally{{jan5}, std::nullopt}, SecureStore::dateStrategy);
    store.available = false;
    (void)store.read<Tally>(ledger);
    store.available = true;
    if (c.readAgainFirst) (void)store.read<Tally>(ledger);
    std::optional<Tally> incoming = Tally{{jan5 + 60}, std::nullopt};
    if (c.passMerge)
      store.write<Tally>(incoming, ledger, Tally::merged);
    else
      store.write(incoming, ledger);
    ASSERT_TRUE(store.stored(ledger)) << c.what;
    EXPECT_EQ(store.stored(ledger)->used, c.written) << c.what;
  }
}

TEST(SecureStoreProtectionTests, StoredDataThatDoesNotDecodeIsReplacedAndDeletingIsNeverHeldBack) {
  FlakySecureStore store;
  store.registerMerge<Tally>(ledger, Tally::merged);
  store.items[ledger] = R"({"used":"not a list"})";
  store.available = false;
  (void)store.read<Tally>(ledger);
  store.available = true;
  store.write(std::optional(Tally{{jan5}, std::nullopt}), ledger);
  EXPECT_EQ(store.stored(ledger), (Tally{{jan5}, std::nullopt}));

  store.available = false;
  (void)store.read<Tally>(ledger);
  store.available = true;
  store.write(std::optional<Tally>(), ledger);
  EXPECT_EQ(store.items.count(ledger), 0u);
}

}  // namespace VOSSA_FILE
}  // namespace
