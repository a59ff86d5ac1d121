#pragma once
// A file-flag port for tests: a table of paths and their states, with a record of every change.

#include <VossaHelperCore/FileFlags.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vossa::helper {

class FakeFileFlags final : public FileFlags {
 public:
  struct Change {
    bool locked;
    std::string path;
    bool operator==(const Change&) const = default;
  };

  // A path not in the table is missing.
  std::map<std::string, LockState> states;
  // Paths on which every change fails (the state stays as it is).
  std::set<std::string> failing;
  // Every call of setLocked, in order.
  std::vector<Change> changes;
  // Every path asked about with state(), in order.
  std::vector<std::string> queries;

  LockState state(const std::string& path) override {
    queries.push_back(path);
    auto it = states.find(path);
    return it == states.end() ? LockState::missing : it->second;
  }

  bool setLocked(bool locked, const std::string& path) override {
    changes.push_back({locked, path});
    auto it = states.find(path);
    if (it == states.end() || failing.count(path)) return false;
    it->second = locked ? LockState::locked : LockState::unlocked;
    return true;
  }
};

}  // namespace vossa::helper
