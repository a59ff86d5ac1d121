// The secure store against a real Secret Service. scripts/test runs these in a private D-Bus
// session with an unlocked gnome-keyring (scripts/services/keyring.sh).
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <VossaData/KeychainStore.h>

#include <Foundation/JSON.h>
#include <Foundation/Logger.h>

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::data;

namespace {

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

}  // namespace

class KeychainStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is unset); scripts/test starts one "
                      "with an unlocked gnome-keyring";
    ASSERT_FALSE(commandOutput("command -v secret-tool").empty()) << "secret-tool is missing (scripts/bootstrap)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    service = "app.vossa.Vossa.test-" + std::to_string(getpid()) + "-" + info->name() + ".secure";
    KeychainStore(service).eraseAll();
  }
  void TearDown() override {
    if (!service.empty()) KeychainStore(service).eraseAll();
  }
  std::string service;
};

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

// A keyring that is locked at start: the store reads nothing, writes nothing while it stays locked
// (and adds no second item elsewhere), and once it is unlocked writes the merge of both values.
TEST_F(KeychainStoreTest, ALockedItemIsNeverOverwrittenAndIsMergedOnceUnlocked) {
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
  std::string storedJSON = *json::encode(Tally{{Date(100), Date(200)}}, SecureStore::dateStrategy);
  SecretValue* storedValue = secret_value_new(storedJSON.c_str(), -1, "application/json");
  SecretItem* item = secret_item_create_sync(collection, &schema, attrs, "locked", storedValue, SECRET_ITEM_CREATE_NONE,
                                             nullptr, &error);
  ASSERT_TRUE(item) << (error ? error->message : "");

  const gchar* paths[] = {collectionPath.c_str(), nullptr};
  gchar** lockedPaths = nullptr;
  secret_service_lock_dbus_paths_sync(secrets, paths, nullptr, &lockedPaths, &error);
  g_strfreev(lockedPaths);
  ASSERT_EQ(error, nullptr) << error->message;

  KeychainStore store(service);
  store.registerMerge<Tally>(ledger, Tally::merged);
  auto r = store.readResult<Tally>(ledger);
  EXPECT_EQ(r.status, SecureReadStatus::unavailable);
  EXPECT_EQ(r.value, std::nullopt);
  store.write(std::optional(Tally{{Date(300)}}), ledger);  // made from the empty read
  EXPECT_EQ(itemCount(service, ledger), 1);

  GVariant* unlocked = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", internal, "UnlockWithMasterPassword",
      g_variant_new("(o@(oayays))", collectionPath.c_str(), master()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_TRUE(unlocked) << (error ? error->message : "");
  g_variant_unref(unlocked);

  EXPECT_EQ(itemCount(service, ledger), 1);
  EXPECT_EQ(commandOutput("secret-tool lookup service '" + service + "' account " + ledger), storedJSON);
  store.write(std::optional(Tally{{Date(300)}}), ledger);
  EXPECT_EQ(itemCount(service, ledger), 1);
  EXPECT_EQ(store.read<Tally>(ledger), (Tally{{Date(100), Date(200), Date(300)}}));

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

  KeychainStore store(service, std::chrono::milliseconds(300));
  const Tally stored{{Date(789264000.25)}};
  store.write(std::optional(stored), ledger);
  ASSERT_EQ(store.read<Tally>(ledger), stored);

  LogCapture capture;
  ASSERT_EQ(kill(daemon, SIGSTOP), 0);
  auto read = store.readResult<Tally>(ledger);
  store.write(std::optional(Tally{{Date(789350400)}}), ledger, SecureMerge<Tally>(&Tally::merged));
  auto again = store.readResult<Tally>(ledger);
  ASSERT_EQ(kill(daemon, SIGCONT), 0);

  EXPECT_EQ(read.status, SecureReadStatus::unavailable);
  EXPECT_EQ(again.status, SecureReadStatus::unavailable);
  ASSERT_EQ(capture.records().size(), 1u) << "only the first operation waited";
  EXPECT_EQ(capture.records()[0].message, "The keyring did not answer in time; it counts as unavailable for now");
  EXPECT_EQ(KeychainStore(service).read<Tally>(ledger), stored);
}
