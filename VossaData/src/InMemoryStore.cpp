/*
 * Keeps blocks, app lists, activity events and named JSON strings in memory, so they last only as
 * long as the object. Blocks and lists are held by id, and loading copies them out sorted by
 * creation time. The event log is sorted at construction and again when append receives an event
 * older than the last one. Queries and pruning test each event's date, so they don't depend on
 * that order.
 */
#include <VossaData/InMemoryStore.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vossa::data {

namespace {
namespace VOSSA_FILE {

// Dates in a total order (a NaN date sorts with the latest), so sorting never meets an
// inconsistent comparison.
double sortKey(const domain::ActivityEvent& e) {
  double s = e.date().timeIntervalSinceReferenceDate();
  return std::isnan(s) ? std::numeric_limits<double>::infinity() : s;
}

void sortByDate(std::vector<domain::ActivityEvent>& log) {
  std::stable_sort(log.begin(), log.end(),
                   [](const domain::ActivityEvent& a, const domain::ActivityEvent& b) { return sortKey(a) < sortKey(b); });
}

// The map yields items in id order and the sort is stable, so items with equal creation times come
// out in the same order on every load.
template <class T>
std::vector<T> byCreatedAt(const std::map<UUID, T>& items) {
  std::vector<T> out;
  out.reserve(items.size());
  for (const auto& [id, item] : items) out.push_back(item);
  std::stable_sort(out.begin(), out.end(), [](const T& a, const T& b) {
    auto key = [](const T& x) {
      double s = x.createdAt.timeIntervalSinceReferenceDate();
      return std::isnan(s) ? std::numeric_limits<double>::infinity() : s;
    };
    return key(a) < key(b);
  });
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

InMemoryStore::InMemoryStore(std::vector<domain::Block> blocks, std::vector<domain::AppList> lists,
                             std::vector<domain::ActivityEvent> events) {
  // When two blocks share an id, the later one in the vector replaces the earlier; lists follow
  // the same rule.
  for (auto& b : blocks) blocks_.insert_or_assign(b.id, std::move(b));
  for (auto& l : lists) lists_.insert_or_assign(l.id, std::move(l));
  log_ = std::move(events);
  VOSSA_FILE::sortByDate(log_);
}

std::vector<domain::Block> InMemoryStore::loadBlocks() { return VOSSA_FILE::byCreatedAt(blocks_); }

void InMemoryStore::save(const domain::Block& block) { blocks_.insert_or_assign(block.id, block); }

void InMemoryStore::deleteBlock(const UUID& id) { blocks_.erase(id); }

std::vector<domain::AppList> InMemoryStore::loadLists() { return VOSSA_FILE::byCreatedAt(lists_); }

void InMemoryStore::save(const domain::AppList& list) { lists_.insert_or_assign(list.id, list); }

void InMemoryStore::deleteList(const UUID& id) { lists_.erase(id); }

std::vector<domain::ActivityEvent> InMemoryStore::events(Date since) {
  std::vector<domain::ActivityEvent> out;
  for (const auto& e : log_)
    if (e.date() >= since) out.push_back(e);
  return out;
}

void InMemoryStore::append(const domain::ActivityEvent& event) {
  // With dates 10 and 20 logged, adding 15 triggers a sort because 20 > 15; adding another 20 does
  // not, and it stays behind the first.
  bool needsSort = !log_.empty() && log_.back().date() > event.date();
  log_.push_back(event);
  if (needsSort) VOSSA_FILE::sortByDate(log_);
}

void InMemoryStore::updateBreath(const domain::BreathRecord& record) {
  for (auto& e : log_) {
    const auto* breath = e.as<domain::ActivityEvent::Breath>();
    // The scan goes on after a match, and an unknown id leaves the log unchanged rather than
    // adding an event.
    if (breath && breath->record.id == record.id) e = domain::ActivityEvent::breath(record);
  }
}

void InMemoryStore::pruneEvents(Date before) {
  // An event dated exactly at the cutoff stays, matching the inclusive bound in events().
  std::erase_if(log_, [&](const domain::ActivityEvent& e) { return e.date() < before; });
}

void InMemoryStore::eraseEverything() {
  blocks_.clear();
  lists_.clear();
  log_.clear();
  values_.clear();
}

std::optional<std::string> InMemoryStore::storedJSON(const std::string& name) {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void InMemoryStore::storeJSON(const std::string& name, const std::optional<std::string>& json) {
  // Passing no value removes the name, so storedJSON then returns nullopt for it.
  if (json)
    values_.insert_or_assign(name, *json);
  else
    values_.erase(name);
}

}  // namespace vossa::data
