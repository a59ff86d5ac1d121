#include <VossaData/KeychainStore.h>

#include "DataFolder.h"
#include "SecureItemFiles.h"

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

namespace {
namespace VOSSA_FILE {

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

// The session's Secret Service with a session open for passing secrets; null when there is none
// or the call was cancelled (`error` tells which). Getting it never prompts.
GObjectPtr<SecretService> secretService(GCancellable* cancellable, Error& error) {
  GObjectPtr<SecretService> s(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, error.out()));
  if (error) return nullptr;
  return s;
}

bool wasCancelled(const Error& error, GCancellable* cancellable) {
  return g_cancellable_is_cancelled(cancellable) ||
         (error && g_error_matches(error.error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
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

// The secret of an unlocked item found with its secret loaded.
std::optional<std::string> secretOf(SecretItem* item) {
  Value value(secret_item_get_secret(item));
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  return std::string(data ? data : "", data ? length : 0);
}

bool deleteItems(SecretService* service, const std::string& name, const std::optional<std::string>& account,
                 GCancellable* cancellable) {
  Attributes attrs = attributes(name, account);
  Error error;
  secret_service_clear_sync(service, genericPassword(), attrs.get(), cancellable, error.out());
  return !error;
}

// The keyring as an operation on one account finds it.
struct AccountView {
  enum class Kind {
    reachable,    // the account's items are below, or there are none and a default collection to add one to
    missing,      // no Secret Service, or neither an item nor a default collection: nowhere to keep the value
    locked,       // the account's item, or without one the default collection, is locked
    unavailable,  // the keyring could not be asked, or did not answer in time
  };
  Kind kind = Kind::unavailable;
  GObjectPtr<SecretService> service;
  std::vector<GObjectPtr<SecretItem>> items;  // the account's items, secrets loaded where unlocked
  GObjectPtr<SecretCollection> collection;    // the default collection, looked up when there is no item
};

AccountView look(const std::string& name, const std::string& account, GCancellable* cancellable) {
  using Kind = AccountView::Kind;
  AccountView view;
  Error error;
  view.service = secretService(cancellable, error);
  if (!view.service) {
    // Any failure other than running out of time means there is no Secret Service to reach: no
    // session bus, or nothing on it that provides one.
    view.kind = wasCancelled(error, cancellable) ? Kind::unavailable : Kind::missing;
    return view;
  }
  auto items = search(view.service.get(), name, account,
                      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), cancellable);
  if (!items) return view;
  view.items = std::move(*items);
  if (view.items.empty()) {
    view.collection.reset(secret_collection_for_alias_sync(view.service.get(), SECRET_COLLECTION_DEFAULT,
                                                           SECRET_COLLECTION_NONE, cancellable, error.out()));
    if (error) return view;
    if (!view.collection) {
      view.kind = Kind::missing;
      return view;
    }
    view.kind = secret_collection_get_locked(view.collection.get()) ? Kind::locked : Kind::reachable;
    return view;
  }
  view.kind = isLocked(view.items.front().get()) ? Kind::locked : Kind::reachable;
  return view;
}

// Writes `bytes` to every item of the account, or to a new item of the default collection when
// there is none; nothing when any of them (or that collection) is locked: unlocking would prompt,
// and a partial update would leave two different values behind.
bool store(const AccountView& keyring, const std::string& name, const std::string& account, const std::string& bytes,
           GCancellable* cancellable) {
  Value value(secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/json"));
  if (!keyring.items.empty()) {
    for (const auto& item : keyring.items)
      if (isLocked(item.get())) return false;
    bool allDone = true;
    for (const auto& item : keyring.items) {
      Error error;
      if (!secret_item_set_secret_sync(item.get(), value.get(), cancellable, error.out())) allDone = false;
    }
    return allDone;
  }
  if (!keyring.collection || secret_collection_get_locked(keyring.collection.get())) return false;
  Error error;
  Attributes attrs = attributes(name, account);
  GObjectPtr<SecretItem> created(secret_item_create_sync(keyring.collection.get(), genericPassword(), attrs.get(),
                                                         name.c_str(), value.get(), SECRET_ITEM_CREATE_NONE,
                                                         cancellable, error.out()));
  return !error && created;
}

}  // namespace VOSSA_FILE
}  // namespace

KeychainStore::KeychainStore(std::string service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout), standInFolder_(applicationDataFolder()) {}

template <class Result>
Result KeychainStore::bounded(Result unavailable, const std::function<Result(GCancellable*)>& operation) {
  using namespace VOSSA_FILE;
  // A keyring that let an operation run out of time is given a rest before the next try, so that
  // a read followed by a write is not held back twice.
  if (restingUntil_ && continuousTime() < *restingUntil_) return unavailable;
  Result result = unavailable;
  bool expired = false;
  {
    Deadline deadline(timeout_);
    result = operation(deadline.cancellable());
    expired = deadline.expired();
  }
  if (expired) {
    VOSSA_FILE::keyringLog().error("The keyring did not answer in time; it counts as unavailable for now");
    restingUntil_ = continuousTime() + std::chrono::duration<double>(restAfterTimeout).count();
    return unavailable;
  }
  return result;
}

SecureItemFiles KeychainStore::standIn() const { return SecureItemFiles(standInFolder_, service_); }

std::string KeychainStore::combined(std::string_view account, const std::optional<std::string>& earlier,
                                    const std::string& later) const {
  if (!earlier) return later;
  if (ByteMerge merge = mergeFor(account))
    if (auto both = merge(*earlier, later)) return std::move(*both);
  return later;
}

bool KeychainStore::keepInStandIn(const std::string& account, const std::string& bytes, std::string_view why) {
  if (auto error = standIn().write(account, bytes)) {
    VOSSA_FILE::keyringLog().error(std::string(why) + ", and the secure values cannot be kept in a private file either: " +
                                   error.message());
    return false;
  }
  if (!keptInStandIn_) {
    VOSSA_FILE::keyringLog().info(std::string(why) + "; the secure values are kept in a private file until it can take them");
    keptInStandIn_ = true;
  }
  return true;
}

void KeychainStore::standInMoved(const std::string& account) {
  if (standIn().remove(account))
    VOSSA_FILE::keyringLog().info("The secure values kept in a private file are now in the keyring");
  keptInStandIn_ = false;
}

SecureData KeychainStore::readData(std::string_view accountName) {
  using namespace VOSSA_FILE;
  using Kind = AccountView::Kind;
  const std::string account(accountName);
  const SecureData unavailable{SecureReadStatus::unavailable, {}};
  return bounded<SecureData>(unavailable, [&](GCancellable* cancellable) -> SecureData {
    AccountView keyring = look(service_, account, cancellable);
    if (keyring.kind == Kind::unavailable) return unavailable;
    if (keyring.kind == Kind::missing) {
      seenWithoutKeyring_.insert(account);
      return standIn().read(account);
    }
    if (keyring.kind == Kind::locked) {
      // What was kept aside while it is locked counts; the keyring's own value waits for it.
      SecureData file = standIn().read(account);
      if (file.status != SecureReadStatus::found) return unavailable;
      seenWithoutKeyring_.insert(account);
      return file;
    }
    std::optional<std::string> stored;
    if (!keyring.items.empty()) {
      SecretItem* item = keyring.items.front().get();
      if (isLocked(item)) return unavailable;
      stored = secretOf(item);
      if (!stored) return unavailable;
    }
    seenWithoutKeyring_.erase(account);
    SecureData file = standIn().read(account);
    if (file.status != SecureReadStatus::found) {
      if (!stored) return {SecureReadStatus::noItem, {}};
      return {SecureReadStatus::found, std::move(*stored)};
    }
    // Values kept while there was no keyring go into it now, with what it holds; the file goes
    // only once the keyring has them.
    std::string both = combined(account, stored, file.bytes);
    if (store(keyring, service_, account, both, cancellable)) standInMoved(account);
    return {SecureReadStatus::found, std::move(both)};
  });
}

bool KeychainStore::writeData(std::string_view accountName, const std::optional<std::string>& bytes) {
  using namespace VOSSA_FILE;
  using Kind = AccountView::Kind;
  const std::string account(accountName);
  return bounded<bool>(false, [&](GCancellable* cancellable) {
    if (!bytes) {
      Error error;
      auto service = secretService(cancellable, error);
      if (!service && wasCancelled(error, cancellable)) return false;
      if (service && !deleteItems(service.get(), service_, account, cancellable)) return false;
      if (!standIn().remove(account)) return false;
      seenWithoutKeyring_.erase(account);
      return true;
    }

    AccountView keyring = look(service_, account, cancellable);
    if (keyring.kind == Kind::unavailable) return false;
    if (keyring.kind == Kind::missing) return keepInStandIn(account, *bytes);
    if (keyring.kind == Kind::locked) return keepAsideWhileLocked(account, *bytes);

    std::string value = *bytes;
    SecureData file = standIn().read(account);
    const bool hasFile = file.status == SecureReadStatus::found;
    if (hasFile || seenWithoutKeyring_.count(account)) {
      // The value was made without seeing what the keyring holds: keep that too.
      std::optional<std::string> held;
      if (!keyring.items.empty()) {
        SecretItem* item = keyring.items.front().get();
        if (isLocked(item) || !(held = secretOf(item))) return false;
      }
      if (hasFile) held = combined(account, held, file.bytes);
      value = combined(account, held, value);
    }
    if (!store(keyring, service_, account, value, cancellable)) return false;
    if (hasFile) standInMoved(account);
    seenWithoutKeyring_.erase(account);
    return true;
  });
}

bool KeychainStore::keepAsideWhileLocked(const std::string& account, const std::string& bytes) {
  // Joined with what was kept aside before, so that no value kept there is lost; the keyring's
  // own value joins them once it is unlocked.
  SecureData file = standIn().read(account);
  const auto earlier = file.status == SecureReadStatus::found ? std::optional(std::move(file.bytes)) : std::nullopt;
  if (!keepInStandIn(account, combined(account, earlier, bytes), "The keyring is locked")) return false;
  seenWithoutKeyring_.insert(account);
  return true;
}

void KeychainStore::keepWhileUnreadable(std::string_view accountName, const std::string& bytes) {
  using namespace VOSSA_FILE;
  const std::string account(accountName);
  bounded<bool>(false, [&](GCancellable* cancellable) {
    return look(service_, account, cancellable).kind == AccountView::Kind::locked && keepAsideWhileLocked(account, bytes);
  });
}

void KeychainStore::eraseAll() {
  using namespace VOSSA_FILE;
  bounded<bool>(false, [&](GCancellable* cancellable) {
    Error error;
    auto service = secretService(cancellable, error);
    if (service) deleteItems(service.get(), service_, std::nullopt, cancellable);
    return true;
  });
  standIn().removeAll();
}

}  // namespace vossa::data
