#pragma once
// The one interface through which the application keeps the user's data between runs: Blocks,
// app lists, the activity log and a small set of keyed values. Two implementations: DatabaseStore
// (the live one, on a database file) and InMemoryStore (one run only).
//
// A store is shared by reference and used on the main thread only. No operation throws or reports
// a failure; each implementation says what becomes of one.
//
// `events(since:)` is events(Date since) and `pruneEvents(before:)` is pruneEvents(Date before).
// `value` and `set` are templates over the key's value type; they code the value with StoreCoding
// and keep its JSON through the two byte-level hooks each implementation provides.

#include <VossaData/StoreCoding.h>
#include <VossaData/StoredKey.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BreathRecord.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vossa::data {

class VossaStore {
 public:
  VossaStore() = default;
  VossaStore(const VossaStore&) = delete;
  VossaStore& operator=(const VossaStore&) = delete;
  virtual ~VossaStore() = default;

  // Every stored Block, by createdAt ascending (equal dates in no defined order).
  virtual std::vector<domain::Block> loadBlocks() = 0;
  // Inserts the Block, or replaces the stored Block with the same id.
  virtual void save(const domain::Block& block) = 0;
  // Removes the Block with that id; nothing when there is none.
  virtual void deleteBlock(const UUID& id) = 0;

  // Every stored list, by createdAt ascending.
  virtual std::vector<domain::AppList> loadLists() = 0;
  // Inserts the list, or replaces the stored list with the same id.
  virtual void save(const domain::AppList& list) = 0;
  // Removes the list with that id; nothing when there is none.
  virtual void deleteList(const UUID& id) = 0;

  // Every stored event dated at or after `since`, by date ascending.
  virtual std::vector<domain::ActivityEvent> events(Date since) = 0;
  // Adds the event to the log.
  virtual void append(const domain::ActivityEvent& event) = 0;
  // Replaces the stored breath event of the record's id with one carrying this record; never adds.
  virtual void updateBreath(const domain::BreathRecord& record) = 0;
  // Removes every event dated strictly before `before`.
  virtual void pruneEvents(Date before) = 0;

  // The value stored under the key's name decoded as T; absent when nothing is stored or the
  // stored JSON does not decode as T.
  template <class T>
  std::optional<T> value(const StoredKey<T>& key) {
    std::optional<std::string> bytes = storedJSON(key.name);
    if (!bytes) return std::nullopt;
    auto decoded = StoreCoding::decoder.decode<T>(*bytes);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
  }

  // Stores the value under the key's name, replacing any earlier one. An absent value removes the
  // stored one, and so does a value that cannot be encoded.
  template <class T>
  void set(const StoredKey<T>& key, const std::type_identity_t<std::optional<T>>& value) {
    std::optional<std::string> bytes;
    if (value) {
      auto encoded = StoreCoding::encoder.encode(*value);
      if (encoded) bytes = std::move(*encoded);
    }
    storeJSON(key.name, bytes);
  }

  // Removes every Block, list, event and keyed value. The secure store is not touched.
  virtual void eraseEverything() = 0;

 protected:
  // The JSON kept under a key name, if any.
  virtual std::optional<std::string> storedJSON(const std::string& name) = 0;
  // Keeps the JSON under the name, or removes the name's entry when `json` is absent.
  virtual void storeJSON(const std::string& name, const std::optional<std::string>& json) = 0;
};

}  // namespace vossa::data
