#pragma once
// The typed name of a keyed value of the store. The name alone is the key's identity: two keys of
// one value type are equal when their names are, and the store holds one value per name whatever
// type it was written with.
//
// The store's own keys are static members that exist only for their own value type and are made
// afresh on every call: StoredKey<domain::FocusSession>::focus(). Other modules name their keys
// the same way from a plain name (StoredKey<Date>("firstUse")).

#include <DomainModel/EndedOccurrence.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/ScreenTime.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardRun.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/UnlockWindow.h>

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::data {

template <class T>
struct StoredKey {
  std::string name;

  explicit StoredKey(std::string name) : name(std::move(name)) {}

  bool operator==(const StoredKey&) const = default;

  // The focus session that is running; absent when none.
  static StoredKey focus()
    requires std::same_as<T, domain::FocusSession>
  {
    return StoredKey("focus");
  }
  // The Ultra Hard commitments that are running.
  static StoredKey ultraHardRuns()
    requires std::same_as<T, std::vector<domain::UltraHardRun>>
  {
    return StoredKey("ultraHardRuns");
  }
  // The last checkpoint of the clock that cannot be wound back.
  static StoredKey trustedCheckpoint()
    requires std::same_as<T, domain::TrustedCheckpoint>
  {
    return StoredKey("trustedCheckpoint");
  }
  // The unlocks that are open.
  static StoredKey unlockGrants()
    requires std::same_as<T, std::vector<domain::UnlockGrant>>
  {
    return StoredKey("unlockGrants");
  }
  // Block occurrences the user ended early.
  static StoredKey endedOccurrences()
    requires std::same_as<T, std::vector<domain::EndedOccurrence>>
  {
    return StoredKey("endedOccurrences");
  }
  // The focus choices the user made last.
  static StoredKey focusMemory()
    requires std::same_as<T, domain::FocusMemory>
  {
    return StoredKey("focusMemory");
  }
  // The per-day, per-application screen-time record.
  static StoredKey screenTime()
    requires std::same_as<T, domain::ScreenTime>
  {
    return StoredKey("screenTime");
  }
  // The unlock length the user chose last.
  static StoredKey lastUnlockWindow()
    requires std::same_as<T, domain::UnlockWindow>
  {
    return StoredKey("lastUnlockWindow");
  }
};

}  // namespace vossa::data

template <class T>
struct std::hash<vossa::data::StoredKey<T>> {
  std::size_t operator()(const vossa::data::StoredKey<T>& key) const noexcept {
    return std::hash<std::string>{}(key.name);
  }
};
