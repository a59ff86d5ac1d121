#include <VossaData/KeychainStore.h>

#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vossa::data {

namespace keychain_store {

// The generic-password schema with the two attributes every item carries. Items are matched by
// those attributes alone, as the keyring's own tools match them (secret-tool stores no schema
// name), so that the store sees every item that they show for its service and account.
const SecretSchema* genericPassword() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.freedesktop.Secret.Generic";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct HashTableUnref {
  void operator()(GHashTable* t) const {
    if (t) g_hash_table_unref(t);
  }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* v) const {
    if (v) secret_value_unref(v);
  }
};
using Value = std::unique_ptr<SecretValue, SecretValueUnref>;

// Owns a GError out-parameter.
struct Error {
  GError* error = nullptr;
  ~Error() { g_clear_error(&error); }
  GError** out() {
    g_clear_error(&error);
    return &error;
  }
  explicit operator bool() const { return error != nullptr; }
};

// Owns the items of a search.
struct ItemList {
  GList* list = nullptr;
  ~ItemList() { g_list_free_full(list, g_object_unref); }
  std::vector<SecretItem*> items() const {
    std::vector<SecretItem*> out;
    for (GList* l = list; l; l = l->next) out.push_back(static_cast<SecretItem*>(l->data));
    return out;
  }
};

Attributes attributes(const std::string& service, const std::optional<std::string>& account) {
  GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(t, g_strdup("service"), g_strdup(service.c_str()));
  if (account) g_hash_table_insert(t, g_strdup("account"), g_strdup(account->c_str()));
  return Attributes(t);
}

// Cancels its GCancellable when the limit passes before the operation ends (the object is
// destroyed). Every keyring call of one operation takes it, so a keyring daemon that stopped
// answering holds the caller for the limit instead of D-Bus's 25 s for each call.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit) : cancellable_(g_cancellable_new()) {
    watcher_ = std::thread([this, limit] {
      std::unique_lock lock(mutex_);
      if (!ended_.wait_for(lock, limit, [this] { return finished_; })) {
        expired_ = true;
        g_cancellable_cancel(cancellable_);
      }
    });
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    ended_.notify_all();
    watcher_.join();
    g_object_unref(cancellable_);
  }

  GCancellable* cancellable() const { return cancellable_; }
  bool expired() const {
    std::lock_guard lock(mutex_);
    return expired_;
  }

 private:
  GCancellable* cancellable_;
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;
  bool expired_ = false;
  std::thread watcher_;
};

const Logger& keyringLog() {
  static const Logger log(std::string(identity::identifierPrefix), "SecureStore");
  return log;
}

// The session's Secret Service with a session open for passing secrets; null when there is none.
// Getting it never prompts.
GObjectPtr<SecretService> secretService(GCancellable* cancellable) {
  Error error;
  GObjectPtr<SecretService> s(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, error.out()));
  if (error) return nullptr;
  return s;
}

// The items of the service (and account, when given), without unlocking anything. Absent when
// the search itself fails.
std::optional<std::vector<GObjectPtr<SecretItem>>> search(SecretService* service, const std::string& name,
                                                          const std::optional<std::string>& account,
                                                          SecretSearchFlags flags, GCancellable* cancellable) {
  Attributes attrs = attributes(name, account);
  Error error;
  ItemList found;
  found.list = secret_service_search_sync(service, genericPassword(), attrs.get(), flags, cancellable, error.out());
  if (error) return std::nullopt;
  std::vector<GObjectPtr<SecretItem>> out;
  for (SecretItem* item : found.items()) out.emplace_back(SECRET_ITEM(g_object_ref(item)));
  return out;
}

bool isLocked(SecretItem* item) { return secret_item_get_locked(item); }

bool deleteItems(SecretService* service, const std::string& name, const std::optional<std::string>& account,
                 GCancellable* cancellable) {
  Attributes attrs = attributes(name, account);
  Error error;
  secret_service_clear_sync(service, genericPassword(), attrs.get(), cancellable, error.out());
  return !error;
}

}  // namespace keychain_store

KeychainStore::KeychainStore(std::string service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

template <class Result>
Result KeychainStore::bounded(Result unavailable, const std::function<Result(GCancellable*)>& operation) {
  using namespace keychain_store;
  // A keyring that let an operation run out of time is given a rest before the next try, so that
  // a read followed by a write is not held back twice.
  const auto now = std::chrono::steady_clock::now();
  if (now < restingUntil_) return unavailable;
  Result result = unavailable;
  bool expired = false;
  {
    Deadline deadline(timeout_);
    result = operation(deadline.cancellable());
    expired = deadline.expired();
  }
  if (expired) {
    keyringLog().error("The keyring did not answer in time; it counts as unavailable for now");
    restingUntil_ = std::chrono::steady_clock::now() + restAfterTimeout;
    return unavailable;
  }
  return result;
}

SecureData KeychainStore::readData(std::string_view account) {
  using namespace keychain_store;
  return bounded<SecureData>({SecureReadStatus::unavailable, {}}, [&](GCancellable* cancellable) -> SecureData {
    auto service = secretService(cancellable);
    if (!service) return {SecureReadStatus::unavailable, {}};
    auto items = search(service.get(), service_, std::string(account), SECRET_SEARCH_LOAD_SECRETS, cancellable);
    if (!items) return {SecureReadStatus::unavailable, {}};
    if (items->empty()) return {SecureReadStatus::noItem, {}};
    SecretItem* item = items->front().get();
    if (isLocked(item)) return {SecureReadStatus::unavailable, {}};
    Value value(secret_item_get_secret(item));
    if (!value) return {SecureReadStatus::unavailable, {}};
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    return {SecureReadStatus::found, std::string(data ? data : "", data ? length : 0)};
  });
}

bool KeychainStore::writeData(std::string_view account, const std::optional<std::string>& bytes) {
  using namespace keychain_store;
  return bounded<bool>(false, [&](GCancellable* cancellable) {
    auto service = secretService(cancellable);
    if (!service) return false;
    std::string accountName(account);
    if (!bytes) return deleteItems(service.get(), service_, accountName, cancellable);

    auto items = search(service.get(), service_, accountName, SECRET_SEARCH_ALL, cancellable);
    if (!items) return false;
    Value value(secret_value_new(bytes->data(), static_cast<gssize>(bytes->size()), "application/json"));

    if (!items->empty()) {
      // Update every item of the account, and none when any of them is locked: unlocking would
      // prompt, and a partial update would leave two different values behind.
      for (const auto& item : *items)
        if (isLocked(item.get())) return false;
      bool allDone = true;
      for (const auto& item : *items) {
        Error error;
        if (!secret_item_set_secret_sync(item.get(), value.get(), cancellable, error.out())) allDone = false;
      }
      return allDone;
    }

    // No item yet: add one to the default collection, unless that would need a prompt (no default
    // collection to add to, or a locked one).
    Error error;
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, error.out()));
    if (error || !collection || secret_collection_get_locked(collection.get())) return false;
    Attributes attrs = attributes(service_, accountName);
    GObjectPtr<SecretItem> created(secret_item_create_sync(collection.get(), genericPassword(), attrs.get(),
                                                           service_.c_str(), value.get(), SECRET_ITEM_CREATE_NONE,
                                                           cancellable, error.out()));
    return !error && created;
  });
}

void KeychainStore::eraseAll() {
  using namespace keychain_store;
  bounded<bool>(false, [&](GCancellable* cancellable) {
    auto service = secretService(cancellable);
    return service && deleteItems(service.get(), service_, std::nullopt, cancellable);
  });
}

}  // namespace vossa::data
