// The secure store against a real Secret Service. scripts/test runs these in a private D-Bus
// session with an unlocked gnome-keyring (scripts/services/keyring.sh).
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <VossaData/KeychainStore.h>

#include <DomainModel/EmergencyExit.h>

#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/Logger.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::data;
using vossa::testsupport::ScopedEnv;

namespace {
namespace VOSSA_FILE {

// A stand-in for a ledger: dates that must never be lost.
struct Tally {
  std::vector<Date> used;
  bool operator==(const Tally&) const = default;
  static Tally fromJSON(const json::Decoder& d) { return {d.decode<std::vector<Date>>("used")}; }
  void toJSON(json::Encoder& e) const { e.encode("used", used); }
  static Tally merged(const Tally& a, const Tally& b) {
    Tally out{a.used};
    out.used.insert(out.used.end(), b.used.begin(), b.used.end());
    std::sort(out.used.begin(), out.used.end());
    out.used.erase(std::unique(out.used.begin(), out.used.end()), out.used.end());
    return out;
  }
};

const std::string ledger(SecureStore::emergencyExitLedgerAccount);

// What a command prints; only fixed texts and service names made here reach the shell.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The items that secret-tool finds for a service and account.
int itemCount(const std::string& service, const std::string& account) {
  std::string out = commandOutput("secret-tool search --all service '" + service + "' account '" + account + "'");
  int n = 0;
  for (std::size_t at = 0; (at = out.find('[', at)) != std::string::npos; ++at)
    if (at == 0 || out[at - 1] == '\n') ++n;
  return n;
}

namespace fs = std::filesystem;

fs::perms permissions(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

using domain::EmergencyExitLedger;
Date at(const char* iso) { return json::parseISO8601(iso).value(); }
const Calendar berlin(TimeZone::fromIdentifier("Europe/Berlin").value());
const Date feb2 = at("2026-02-02T11:00:00Z");
const Date feb15 = at("2026-02-15T11:00:00Z");
const Date feb20 = at("2026-02-20T11:00:00Z");


// Every test gets a service name of its own and a throw-away data folder, so that no stand-in file
// is ever written into the user's.
class SecureStoreFixture : public ::testing::Test {
 protected:
  SecureStoreFixture() {
    dataHomeEnv.emplace("XDG_DATA_HOME", dataHome.string());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    service = "app.vossa.Vossa.test-" + std::to_string(getpid()) + "-" + info->name() + ".secure";
  }

  // Where the store keeps its items without a keyring.
  fs::path standInFolder() const { return dataHome / "app.vossa.Vossa"; }
  fs::path standInFile() const { return standInFolder() / (service + "." + ledger + ".json"); }

  vossa::testsupport::TempFolder temporary{{.prefix = "vossa-secure"}};
  fs::path dataHome = temporary.path();
  std::optional<ScopedEnv> dataHomeEnv;
  std::string service;
};

class KeychainStoreTest : public SecureStoreFixture {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is unset); scripts/test starts one "
                      "with an unlocked gnome-keyring";
    ASSERT_FALSE(commandOutput("command -v secret-tool").empty()) << "secret-tool is missing (scripts/bootstrap)";
    // Through secret-tool rather than the store, so that this process has not reached the session
    // bus yet: a test may first point it elsewhere.
    commandOutput("secret-tool clear service '" + service + "'");
  }
  void TearDown() override {
    if (!service.empty()) KeychainStore(service).eraseAll();
  }
};

// Where the session bus address leads nowhere there is no Secret Service: the ledger is kept in a
// private file, so exits spent are remembered by the next store and the monthly limit holds.
TEST_F(SecureStoreFixture, WithNoSecretServiceTheLedgerIsKeptInAPrivateFile) {
  ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dataHome / "no-bus").string());
  for (Date spent : {feb2, feb15}) {
    KeychainStore store(service);
    EmergencyExitLedger ledger = store.emergencyExitLedger();
    ASSERT_TRUE(ledger.use(spent, berlin));
    store.setEmergencyExitLedger(ledger);
  }
  KeychainStore store(service);
  EmergencyExitLedger ledger = store.emergencyExitLedger();
  EXPECT_EQ(ledger, (EmergencyExitLedger{{feb2, feb15}, feb15}));
  EXPECT_FALSE(ledger.use(feb20, berlin));

  // The file holds what the keyring item would, readable by its owner only.
  EXPECT_EQ(commandOutput("cat '" + standInFile().string() + "'"),
            *json::encode(EmergencyExitLedger{{feb2, feb15}, feb15}, SecureStore::dateStrategy));
  EXPECT_EQ(permissions(standInFile()), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(permissions(standInFolder()), fs::perms::owner_all);

  // An account name never leads out of the folder.
  store.write(std::optional<std::string>("x"), "../escape");
  EXPECT_EQ(store.read<std::string>("../escape"), "x");
  EXPECT_TRUE(fs::exists(standInFolder() / (service + ".%2E%2E%2Fescape.json")));

  store.eraseAll();
  EXPECT_TRUE(fs::is_empty(standInFolder()));
  EXPECT_EQ(store.emergencyExitLedger(), EmergencyExitLedger{});
}

// Exits spent while there was no keyring move into it once it appears, merged with what it already
// held; the file goes once the keyring has them. A store that read the ledger while there was none
// merges its next write with the keyring's too.
TEST_F(KeychainStoreTest, ExitsKeptWithoutAKeyringMoveIntoItWhenOneAppears) {
  const std::string heldJSON = *json::encode(EmergencyExitLedger{{feb2}, feb2}, SecureStore::dateStrategy);
  commandOutput("printf '%s' '" + heldJSON + "' | secret-tool store --label=x service '" + service + "' account " +
                ledger);
  ASSERT_EQ(itemCount(service, ledger), 1);

  std::optional<KeychainStore> early;
  EmergencyExitLedger seenEarly;
  {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dataHome / "no-bus").string());
    early.emplace(service);
    seenEarly = early->emergencyExitLedger();
    EXPECT_EQ(seenEarly, EmergencyExitLedger{});
    ASSERT_TRUE(seenEarly.use(feb15, berlin));
    early->setEmergencyExitLedger(seenEarly);
    ASSERT_TRUE(fs::exists(standInFile()));
  }

  const EmergencyExitLedger both{{feb2, feb15}, feb15};
  EXPECT_EQ(KeychainStore(service).emergencyExitLedger(), both);
  EXPECT_FALSE(fs::exists(standInFile()));
  EXPECT_EQ(itemCount(service, ledger), 1);
  EXPECT_EQ(commandOutput("secret-tool lookup service '" + service + "' account " + ledger),
            *json::encode(both, SecureStore::dateStrategy));

  // The early store still holds the ledger it read without the keyring.
  ASSERT_TRUE(seenEarly.use(feb20, berlin));
  early->setEmergencyExitLedger(seenEarly);
  EXPECT_EQ(KeychainStore(service).emergencyExitLedger(), (EmergencyExitLedger{{feb2, feb15, feb20}, feb20}));
  EXPECT_FALSE(fs::exists(standInFile()));
}

TEST_F(KeychainStoreTest, WritingTwiceLeavesOneItemAndWritingNoneDeletesIt) {
  // In the private test keyring the real service name is used; elsewhere a name of the test's own,
  // so that a developer's real item is never touched.
  if (std::getenv("VOSSA_TEST_KEYRING")) {
    service = "app.vossa.Vossa.secure";
    KeychainStore(service).eraseAll();
  }
  KeychainStore store(service);
  auto first = store.readResult<Tally>(ledger);
  EXPECT_EQ(first.status, SecureReadStatus::noItem);
  EXPECT_EQ(itemCount(service, ledger), 0);  // reading writes nothing

  store.write(std::optional(Tally{{Date(789264000.25)}}), ledger);
  EXPECT_EQ(itemCount(service, ledger), 1);
  store.write(std::optional(Tally{{Date(789264000.25), Date(789350400)}}), ledger);
  EXPECT_EQ(itemCount(service, ledger), 1);
  EXPECT_EQ(store.read<Tally>(ledger), (Tally{{Date(789264000.25), Date(789350400)}}));
  // The item holds the value's JSON: sorted keys, dates as seconds since 2001.
  EXPECT_EQ(commandOutput("secret-tool lookup service '" + service + "' account " + ledger),
            R"({"used":[789264000.25,789350400]})");

  store.write(std::optional<Tally>(), ledger);
  EXPECT_EQ(itemCount(service, ledger), 0);
  EXPECT_EQ(store.readResult<Tally>(ledger).status, SecureReadStatus::noItem);
}

TEST_F(KeychainStoreTest, ServicesAreSeparateAndEraseAllTakesEveryAccountOfItsServiceOnly) {
  KeychainStore store(service);
  KeychainStore other(service + ".other");
  store.write(std::optional(Tally{{Date(1)}}), ledger);
  store.write(std::optional(Tally{{Date(2)}}), "second");
  EXPECT_EQ(other.readResult<Tally>(ledger).status, SecureReadStatus::noItem);
  other.write(std::optional(Tally{{Date(3)}}), ledger);
  EXPECT_EQ(store.read<Tally>(ledger), Tally{{Date(1)}});

  store.eraseAll();
  EXPECT_EQ(store.readResult<Tally>(ledger).status, SecureReadStatus::noItem);
  EXPECT_EQ(store.readResult<Tally>("second").status, SecureReadStatus::noItem);
  EXPECT_EQ(other.read<Tally>(ledger), Tally{{Date(3)}});
  other.eraseAll();
}

TEST_F(KeychainStoreTest, AnItemThatDoesNotDecodeReadsAbsentAndTheNextWriteReplacesIt) {
  commandOutput("printf 'not json' | secret-tool store --label=x service '" + service + "' account " + ledger);
  KeychainStore store(service);
  auto r = store.readResult<Tally>(ledger);
  EXPECT_EQ(r.status, SecureReadStatus::found);
  EXPECT_EQ(r.value, std::nullopt);
  store.write(std::optional(Tally{{Date(5)}}), ledger);
  EXPECT_EQ(itemCount(service, ledger), 1);
  EXPECT_EQ(store.read<Tally>(ledger), Tally{{Date(5)}});
}

// A keyring that is locked at start: its item is never overwritten, and no second item is added
// elsewhere; an exit spent meanwhile is kept in the private file, counted by the next run while the
// keyring stays locked, and joins the item once it is unlocked, counted once.
TEST_F(KeychainStoreTest, AnExitSpentWhileTheKeyringIsLockedIsKeptAsideAndMovesInOnceUnlocked) {
  GError* error = nullptr;
  SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  ASSERT_TRUE(secrets) << (error ? error->message : "");
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_TRUE(bus) << (error ? error->message : "");

  // gnome-keyring's own interface makes and unlocks a collection with a password, without prompts.
  const char* internal = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
  SecretValue* password = secret_value_new("vossa-lock-test", -1, "text/plain");
  auto master = [&] { return secret_service_encode_dbus_secret(secrets, password); };
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Collection.Label", g_variant_new_string("VossaLockTest"));
  GVariant* made = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", internal,
                                               "CreateWithMasterPassword", g_variant_new("(a{sv}@(oayays))", &props, master()),
                                               G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_TRUE(made) << (error ? error->message : "");
  const gchar* pathText = nullptr;
  g_variant_get(made, "(&o)", &pathText);
  std::string collectionPath = pathText;
  g_variant_unref(made);
  SecretCollection* collection =
      secret_collection_new_for_dbus_path_sync(secrets, collectionPath.c_str(), SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_TRUE(collection) << (error ? error->message : "");

  // The stored value, in that collection.
  SecretSchema schema{};
  schema.name = "org.freedesktop.Secret.Generic";
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  GHashTable* attrs = secret_attributes_build(&schema, "service", service.c_str(), "account", ledger.c_str(), nullptr);
  std::string storedJSON = *json::encode(EmergencyExitLedger{{feb2}, feb2}, SecureStore::dateStrategy);
  SecretValue* storedValue = secret_value_new(storedJSON.c_str(), -1, "application/json");
  SecretItem* item = secret_item_create_sync(collection, &schema, attrs, "locked", storedValue, SECRET_ITEM_CREATE_NONE,
                                             nullptr, &error);
  ASSERT_TRUE(item) << (error ? error->message : "");

  const gchar* paths[] = {collectionPath.c_str(), nullptr};
  gchar** lockedPaths = nullptr;
  secret_service_lock_dbus_paths_sync(secrets, paths, nullptr, &lockedPaths, &error);
  g_strfreev(lockedPaths);
  ASSERT_EQ(error, nullptr) << error->message;

  EmergencyExitLedger spent;
  {
    KeychainStore store(service);
    auto r = store.readResult<EmergencyExitLedger>(ledger);
    EXPECT_EQ(r.status, SecureReadStatus::unavailable);
    EXPECT_EQ(r.value, std::nullopt);
    spent = store.emergencyExitLedger();  // empty: the keyring cannot be read
    ASSERT_TRUE(spent.use(feb15, berlin));
    store.setEmergencyExitLedger(spent);
  }
  EXPECT_EQ(itemCount(service, ledger), 1);
  ASSERT_TRUE(fs::exists(standInFile())) << "the spend is kept aside";
  EXPECT_EQ(permissions(standInFile()), fs::perms::owner_read | fs::perms::owner_write);
  // The next run, the keyring still locked, counts it.
  KeychainStore later(service);
  EmergencyExitLedger seen = later.emergencyExitLedger();
  EXPECT_EQ(seen, spent);

  GVariant* unlocked = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", internal, "UnlockWithMasterPassword",
      g_variant_new("(o@(oayays))", collectionPath.c_str(), master()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_TRUE(unlocked) << (error ? error->message : "");
  g_variant_unref(unlocked);
  EXPECT_EQ(commandOutput("secret-tool lookup service '" + service + "' account " + ledger), storedJSON)
      << "the item was never overwritten";

  // Unlocked: that run's next spend joins the item with what was kept aside, each exit once, and
  // the file goes.
  ASSERT_TRUE(seen.use(feb20, berlin));
  later.setEmergencyExitLedger(seen);
  const EmergencyExitLedger all{{feb2, feb15, feb20}, feb20};
  EXPECT_EQ(KeychainStore(service).emergencyExitLedger(), all);
  EXPECT_FALSE(fs::exists(standInFile()));
  EXPECT_EQ(itemCount(service, ledger), 1);
  EXPECT_EQ(commandOutput("secret-tool lookup service '" + service + "' account " + ledger),
            *json::encode(all, SecureStore::dateStrategy));

  secret_collection_delete_sync(collection, nullptr, nullptr);
  g_object_unref(item);
  secret_value_unref(storedValue);
  g_hash_table_unref(attrs);
  g_object_unref(collection);
  secret_value_unref(password);
  g_object_unref(bus);
  g_object_unref(secrets);
}

// A keyring daemon that stops answering (SIGSTOP, as a hung daemon) holds no operation to D-Bus's
// 25 s: the operation is cancelled at its limit, a read is unavailable and a spend is not written
// over the stored ledger, and the log says why. The next operations answer at once until the
// keyring has rested; the stored value is intact once it answers again.
TEST_F(KeychainStoreTest, AKeyringThatStopsAnsweringIsUnavailableAndNothingIsLost) {
  if (!std::getenv("VOSSA_TEST_KEYRING")) GTEST_SKIP() << "stops the keyring daemon: only the private test keyring";
  const std::string pidText = commandOutput(
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | sed -n 's/.*uint32 //p'");
  const pid_t daemon = static_cast<pid_t>(std::atoi(pidText.c_str()));
  ASSERT_GT(daemon, 1) << pidText;

  // Stored with the usual limit: on a busy machine a store's first calls (opening the session)
  // may well take longer than the short limit below, which only the stopped daemon is to meet.
  const Tally stored{{Date(789264000.25)}};
  KeychainStore(service).write(std::optional(stored), ledger);
  ASSERT_EQ(KeychainStore(service).read<Tally>(ledger), stored);
  KeychainStore store(service, std::chrono::milliseconds(300));

  LogCapture capture;
  ASSERT_EQ(kill(daemon, SIGSTOP), 0);
  auto read = store.readResult<Tally>(ledger);
  store.write(std::optional(Tally{{Date(789350400)}}), ledger, SecureMerge<Tally>(&Tally::merged));
  auto again = store.readResult<Tally>(ledger);
  ASSERT_EQ(kill(daemon, SIGCONT), 0);

  EXPECT_EQ(read.status, SecureReadStatus::unavailable);
  EXPECT_EQ(again.status, SecureReadStatus::unavailable);
  EXPECT_FALSE(fs::exists(standInFolder())) << "a keyring that does not answer is no reason for the stand-in file";
  ASSERT_EQ(capture.records().size(), 1u) << "only the first operation waited";
  EXPECT_EQ(capture.records()[0].message, "The keyring did not answer in time; it counts as unavailable for now");
  EXPECT_EQ(KeychainStore(service).read<Tally>(ledger), stored);
}

}  // namespace VOSSA_FILE
}  // namespace
