#pragma once
// One way for tests of every module to make a Block or a list: named fields with plain defaults,
// so a test names only what it is about and a new field is added in one place.
//
//   Block b = testBlock({.id = kID, .name = "Work", .lists = {kList}, .mode = Mode::gentle});
//   AppList l = testList({.name = "News", .websites = {"news.example"}});
//
// Fields are given in the order they are declared here (designated initialisers).

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vossa::domain::domaintest {

struct TestBlock {
  UUID id{};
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

struct TestList {
  UUID id{};
  std::string name = "List";
  Look look{};
  std::optional<ReadyMadeListID> readyMade{};
  std::vector<AppRef> apps{};
  std::set<AppCategory> categories{};
  std::vector<std::string> websites{};
  Date createdAt = Date(0);
};

inline AppList testList(TestList l) {
  return AppList(l.id, std::move(l.name), l.look, l.readyMade, std::move(l.apps), std::move(l.categories),
                 std::move(l.websites), l.createdAt);
}

// Every day from `from` to `to` (a range that ends before it starts runs past midnight).
inline Schedule daily(TimeOfDay from, TimeOfDay to) { return Schedule::range(Weekdays::everyDay(), from, to); }
// The same on whole hours.
inline Schedule daily(int fromHour, int toHour) { return daily(TimeOfDay(fromHour, 0), TimeOfDay(toHour, 0)); }

}  // namespace vossa::domain::domaintest
