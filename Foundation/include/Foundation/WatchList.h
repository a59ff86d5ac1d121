#pragma once
// The descriptor watches of an executor, one routine for every executor: the handles, ending a
// watch (also from inside its own call) and calling a watch only while it exists, so an ended
// watch is never called again.
//
// `Extra` is what one executor keeps per watch (its notifier, whether it owns the descriptor).
// The executor passes a hook that undoes its side of a watch when the watch ends; it runs once
// per watch, when the handle cancels it or when the executor ends them all. Main thread only.

#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vossa {

template <class Extra>
class WatchList {
 public:
  struct Entry final : TimerControl {
    WatchList* owner = nullptr;  // null once the watch has ended or its executor is gone
    std::uint64_t id = 0;
    int fd = -1;
    MainExecutor::Task task;
    bool running = false;
    Extra extra{};

    void cancel() override {
      if (owner) owner->end(*this);
    }
    bool isActive() const override { return owner != nullptr; }
  };
  using EndHook = std::function<void(Entry&)>;

  explicit WatchList(EndHook onEnd = {}) : onEnd_(std::move(onEnd)) {}
  WatchList(const WatchList&) = delete;
  WatchList& operator=(const WatchList&) = delete;
  ~WatchList() { endAll(); }

  // A new watch; hand `WatchHandle(entry)` to the caller once the executor has set it up.
  std::shared_ptr<Entry> add(int fd, MainExecutor::Task task, Extra extra = {}) {
    auto entry = std::make_shared<Entry>();
    entry->owner = this;
    entry->id = nextId_++;
    entry->fd = fd;
    entry->task = std::move(task);
    entry->extra = std::move(extra);
    entries_.emplace(entry->id, entry);
    return entry;
  }

  // The watch with this id, or null when it has ended.
  std::shared_ptr<Entry> find(std::uint64_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
  }

  // Calls the watch's task when the watch still exists. `before` runs first (a watch that ends
  // with its first call ends itself there). Returns whether the task ran.
  bool call(std::uint64_t id, const std::function<void(Entry&)>& before = {}) {
    std::shared_ptr<Entry> entry = find(id);  // keeps it alive while it runs
    if (!entry) return false;
    entry->running = true;
    if (before) before(*entry);
    entry->task();
    entry->running = false;
    if (!entry->owner) entry->task = nullptr;  // ended during its own call
    return true;
  }

  // Ends one watch: it is never called again.
  void end(Entry& entry) {
    std::shared_ptr<Entry> keep;  // keeps the watch alive while it is being ended
    if (auto it = entries_.find(entry.id); it != entries_.end()) {
      keep = it->second;
      entries_.erase(it);
    }
    entry.owner = nullptr;
    if (onEnd_) onEnd_(entry);
    if (!entry.running) entry.task = nullptr;  // a running task is released when it returns
  }

  // Ends every watch (the executor is going away). Call it while the executor's own state is
  // still whole.
  void endAll() {
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& [id, entry] : entries) {
      entry->owner = nullptr;
      if (onEnd_) onEnd_(*entry);
    }
    // Tasks may own handles of these watches; release them only after no watch points here.
    for (auto& [id, entry] : entries)
      if (!entry->running) MainExecutor::Task released = std::move(entry->task);
    entries.clear();
  }

  bool empty() const { return entries_.empty(); }
  template <class F>
  void forEach(F&& f) const {
    for (auto& [id, entry] : entries_) f(*entry);
  }

 private:
  std::map<std::uint64_t, std::shared_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 2;  // 0 and 1 stay free for an executor's own descriptors
  EndHook onEnd_;
};

}  // namespace vossa
