#include <VossaFeatures/AppDropDelegate.h>

#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// One run of adding: the items not read yet and where it stands. Each item is taken out of the
// run as it is read, so a provider that never answers holds the run (through its callback) but
// the run never holds that provider: nothing keeps itself alive.
struct AddRun {
  std::vector<std::shared_ptr<ItemProvider>> items;
  std::size_t next = 0;
  appcore::AppCatalog& catalog;
  AddApp add;
  std::weak_ptr<const void> lifetime;
};

void readNext(const std::shared_ptr<AddRun>& run) {
  if (run->lifetime.expired() || run->next == run->items.size()) return;
  std::shared_ptr<ItemProvider> item = std::move(run->items[run->next++]);
  urlFrom(*item, [run](std::optional<std::string> path) {
    if (run->lifetime.expired()) return;
    if (path) {
      if (auto app = run->catalog.appAt(*path)) run->add(*app);
    }
    readNext(run);
  });
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<std::shared_ptr<ItemProvider>> fileURLProviders(const std::vector<std::shared_ptr<ItemProvider>>& items) {
  std::vector<std::shared_ptr<ItemProvider>> out;
  for (const auto& item : items) {
    if (out.size() == maxDroppedItems) break;
    if (item && item->offersFileURL()) out.push_back(item);
  }
  return out;
}

void addAppsOneByOne(const std::vector<std::shared_ptr<ItemProvider>>& items, appcore::AppCatalog& catalog,
                     AddApp add, MainExecutor& executor, std::weak_ptr<const void> lifetime) {
  auto run = std::make_shared<VOSSA_FILE::AddRun>(
      VOSSA_FILE::AddRun{fileURLProviders(items), 0, catalog, std::move(add), std::move(lifetime)});
  if (run->items.empty()) return;
  executor.post([run] { VOSSA_FILE::readNext(run); });
}

bool AppDropDelegate::validateDrop(const DropInfo& info) const {
  for (const auto& item : info.items) {
    if (item && item->offersFileURL()) return true;
  }
  return false;
}

void AppDropDelegate::dropEntered(const DropInfo& info) const {
  executor.assertMainThread();
  state.target.set(key);
  state.name.set(std::nullopt);
  auto items = fileURLProviders(info.items);
  if (items.empty()) return;
  // Only the first item names the drag; the state may have moved on by the time its URL comes.
  executor.post([first = std::move(items.front()), catalog = &catalog, state = &state, key = key, alive = lifetime] {
    if (alive.expired()) return;
    urlFrom(*first, [catalog, state, key, alive](std::optional<std::string> path) {
      if (alive.expired() || !path || state->target.get() != key) return;
      auto app = catalog->appAt(*path);
      state->name.set(app ? std::optional(app->name) : std::nullopt);
    });
  });
}

void AppDropDelegate::dropExited(const DropInfo&) const {
  executor.assertMainThread();
  if (state.target.get() != key) return;
  state.target.set(std::nullopt);
  state.name.set(std::nullopt);
}

bool AppDropDelegate::performDrop(const DropInfo& info) const {
  executor.assertMainThread();
  auto items = fileURLProviders(info.items);
  state.target.set(std::nullopt);
  state.name.set(std::nullopt);
  addAppsOneByOne(items, catalog, add, executor, lifetime);
  return !items.empty();
}

}  // namespace vossa::features
