#pragma once
// The drop delegate that adds dropped applications to a list, and keeps the AppDropState of its
// target up to date while an application is dragged over it.
//
// A drop target (a list row, the list editor's apps area) makes one anew with its catalogue, the
// shared state, its own key and its `add` action, and the drop system calls it:
// - validateDrop: whether the drag carries at least one file URL;
// - dropEntered: the target takes the state (its key, no name yet) at once, and the name of the
//   application under the pointer follows once the first item's URL has been looked up, unless
//   the pointer has moved on to another target by then;
// - dropExited: the target gives the state up, unless another target sharing it has already
//   taken it over (the new entry may be reported before the old exit);
// - performDrop: the highlight goes at once, the answer (whether there was a file URL) is given
//   at once, and the applications among the items are added afterwards, one after another in the
//   items' order, each only once the previous item has been dealt with. Items that are not
//   applications the catalogue recognises are skipped silently.
// At most maxDroppedItems file-URL items of one drop or paste are read; the rest are ignored.
//
// Besides its catalogue, state, key and action the delegate carries the main thread's executor,
// on which its tasks run, and the lifetime of its owner (normally the target widget's token):
// a task or a URL that comes in after the owner has ended does nothing, so the catalogue, the
// state and the action need only live as long as the owner.
//
// Main thread only.

#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaFeatures/AppDropState.h>
#include <VossaFeatures/ItemProvider.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vossa::features {

inline constexpr std::size_t maxDroppedItems = 200;

using AddApp = std::function<void(const appcore::InstalledApp&)>;

// What the drop system hands the delegate: the items of the drag, in order.
struct DropInfo {
  std::vector<std::shared_ptr<ItemProvider>> items;
};

// The items that offer a file URL, in order, at most maxDroppedItems of them.
std::vector<std::shared_ptr<ItemProvider>> fileURLProviders(const std::vector<std::shared_ptr<ItemProvider>>& items);

// Reads the applications among `items` and calls `add` with each, one after another in order:
// starts a task and returns at once. The drop and the list editor's paste share it.
void addAppsOneByOne(const std::vector<std::shared_ptr<ItemProvider>>& items, appcore::AppCatalog& catalog,
                     AddApp add, MainExecutor& executor, std::weak_ptr<const void> lifetime);

struct AppDropDelegate {
  appcore::AppCatalog& catalog;
  AppDropState& state;
  UUID key;
  AddApp add;
  MainExecutor& executor;
  std::weak_ptr<const void> lifetime;

  bool validateDrop(const DropInfo& info) const;
  void dropEntered(const DropInfo& info) const;
  void dropExited(const DropInfo& info) const;
  bool performDrop(const DropInfo& info) const;
};

}  // namespace vossa::features
