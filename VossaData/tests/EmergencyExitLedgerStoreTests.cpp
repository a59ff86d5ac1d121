#include <VossaData/MemorySecureStore.h>
#include <VossaData/SecureStore.h>

#include <DomainModel/EmergencyExit.h>

#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace vossa;
using namespace vossa::data;
using vossa::domain::EmergencyExitLedger;

namespace {
namespace VOSSA_FILE {

// A secure store whose keyring can be locked, counting the writes that reach it.
class LockableSecureStore final : public SecureStore {
 public:
  bool locked = false;
  int writes = 0;
  std::map<std::string, std::string, std::less<>> items;

  std::optional<EmergencyExitLedger> storedLedger() const {
    auto it = items.find(emergencyExitLedgerAccount);
    if (it == items.end()) return std::nullopt;
    auto l = json::decode<EmergencyExitLedger>(it->second, dateStrategy);
    if (!l) return std::nullopt;
    return *l;
  }

 protected:
  SecureData readData(std::string_view account) override {
    if (locked) return {SecureReadStatus::unavailable, {}};
    auto it = items.find(account);
    if (it == items.end()) return {SecureReadStatus::noItem, {}};
    return {SecureReadStatus::found, it->second};
  }
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override {
    if (locked) return false;
    ++writes;
    if (bytes)
      items.insert_or_assign(std::string(account), *bytes);
    else
      items.erase(std::string(account));
    return true;
  }
};

Date eelAt(const char* iso) { return json::parseISO8601(iso).value(); }

const Calendar eelBerlin(TimeZone::fromIdentifier("Europe/Berlin").value());
const Date eelFeb2 = eelAt("2026-02-02T11:00:00Z");
const Date eelFeb15 = eelAt("2026-02-15T11:00:00Z");
const Date eelFeb20 = eelAt("2026-02-20T11:00:00Z");
const Date eelMarch5 = eelAt("2026-03-05T11:00:00Z");


TEST(EmergencyExitLedgerStore, AbsentReadsAsEmptyAndAWrittenLedgerReadsBack) {
  MemorySecureStore store;
  EXPECT_EQ(store.emergencyExitLedger(), EmergencyExitLedger{});
  // The read wrote nothing.
  EXPECT_EQ(store.read<EmergencyExitLedger>(SecureStore::emergencyExitLedgerAccount), std::nullopt);

  const EmergencyExitLedger ledger{{eelFeb2 + 0.25, eelFeb15}, eelFeb15};
  store.setEmergencyExitLedger(ledger);
  EXPECT_EQ(store.emergencyExitLedger(), ledger);
  // Stored in the ledger's own JSON form, dates as seconds since 2001.
  auto text = json::encode(*store.read<EmergencyExitLedger>(SecureStore::emergencyExitLedgerAccount),
                           SecureStore::dateStrategy);
  EXPECT_EQ(nlohmann::json::parse(*text),
            nlohmann::json::parse(R"({"used": [791722800.25, 792846000], "latestSeen": 792846000})"));

  // Data that does not decode reads as an empty ledger.
  store.write(std::optional<std::string>("not a ledger"), SecureStore::emergencyExitLedgerAccount);
  EXPECT_EQ(store.emergencyExitLedger(), EmergencyExitLedger{});
}

// The keyring is locked when the app starts: the ledger reads as empty, so an exit spent then
// would, written over the stored ledger, give back the exits already spent this month.
TEST(EmergencyExitLedgerStore, AWriteAfterALockedReadMergesInsteadOfOverwriting) {
  LockableSecureStore store;
  const EmergencyExitLedger spent{{eelFeb2, eelFeb15}, eelFeb15};
  store.items[std::string(SecureStore::emergencyExitLedgerAccount)] =
      *json::encode(spent, SecureStore::dateStrategy);

  store.locked = true;
  EmergencyExitLedger seen = store.emergencyExitLedger();
  EXPECT_EQ(seen, EmergencyExitLedger{});
  ASSERT_TRUE(seen.use(eelFeb20, eelBerlin));

  // Still locked: nothing is written and the stored ledger stays.
  store.setEmergencyExitLedger(seen);
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(store.storedLedger(), spent);

  // Unlocked: the write reads the stored ledger again and keeps the exits of both.
  store.locked = false;
  store.setEmergencyExitLedger(seen);
  const EmergencyExitLedger merged{{eelFeb2, eelFeb15, eelFeb20}, eelFeb20};
  EXPECT_EQ(store.storedLedger(), merged);
  EXPECT_EQ(store.emergencyExitLedger().remaining(eelFeb20, eelBerlin), 0);

  // Once read, writes replace as usual: March's notice prunes February for good.
  EmergencyExitLedger march = store.emergencyExitLedger();
  march.notice(eelMarch5, eelBerlin);
  store.setEmergencyExitLedger(march);
  EXPECT_EQ(store.storedLedger(), (EmergencyExitLedger{{}, eelMarch5}));
}

}  // namespace VOSSA_FILE
}  // namespace
