#pragma once
// One way for the domain tests to make a Block: named fields with plain defaults, so a test names
// only what it is about and a new Block field is added in one place.
//
//   Block b = testBlock({.id = kID, .name = "Work", .lists = {kList}, .mode = Mode::gentle});

#include <DomainModel/Block.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::domain::domaintest {

struct TestBlock {
  UUID id;
  std::string name = "Block";
  Look look{};
  std::vector<UUID> lists{};
  std::vector<AppRef> apps{};
  std::vector<std::string> websites{};
  Schedule schedule = Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(17, 0));
  Mode mode = Mode::firm;
  bool ultraHard = false;
  std::optional<PendingTurnOff> ultraHardOff{};
  bool enabled = true;
  std::optional<BlockTemplate> blockTemplate{};
  Date createdAt = Date(0);
};

inline Block testBlock(TestBlock b) {
  return Block(b.id, std::move(b.name), b.look, std::move(b.lists), std::move(b.apps), std::move(b.websites),
               std::move(b.schedule), b.mode, b.ultraHard, b.ultraHardOff, b.enabled, b.blockTemplate, b.createdAt);
}

}  // namespace vossa::domain::domaintest
