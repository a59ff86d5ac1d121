#pragma once
// What the interface says about a moment: one now status (what blocks now, or what comes next),
// one status per Block (active until a time, next up, scheduled or off), and the Blocks in display
// order. Computed afresh from the plan the planner made for the same moment; never stored, no JSON
// form.
//
// The now status runs through focus, Blocks, Focus filter, next Block, nothing: a running focus
// session is reported even while Blocks run, the Focus filter only when no Block runs, and a next
// Block only when it starts within seven days (604,800 seconds, that much included).
//
// Names: NowStatus's cases hold their payloads in NowStatus::Blocks, Focus, FocusFilterCase, Next
// and NothingToday; BlockStatus's in BlockStatus::Active, NextUp, Scheduled and Off.
// now(plan:blocks:focus:focusFilter:at:calendar:) is now(plan, blocks, focus, focusFilter, moment,
// calendar); nextBlock(_:after:calendar:) is nextBlock(blocks, date, calendar), answering a
// NextBlock; blockStatuses(_:plan:at:calendar:) is blockStatuses(blocks, plan, date, calendar);
// sorted(_:statuses:) is sorted(blocks, statuses).

#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/FocusFilter.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Look.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TrustedTime.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::domain {

// Equal when the same case with equal payloads, sequences element by element in order and texts
// as canonically equal text.
class NowStatus {
 public:
  // One or more Blocks block now.
  struct Blocks {
    std::vector<std::string> names;  // by the start of their intervals, earliest first
    UUID primaryBlockID;             // the strictest running Block
    Strictness strictness = Strictness::gentle;
    Date until;  // the latest end among the running Blocks
    bool operator==(const Blocks& o) const;
  };
  // A focus session blocks now.
  struct Focus {
    FocusSession session;
    bool operator==(const Focus&) const = default;
  };
  // The system Focus filter blocks now.
  struct FocusFilterCase {
    std::string name;
    std::vector<UUID> listIDs;
    Strictness strictness = Strictness::gentle;
    Date since;
    bool operator==(const FocusFilterCase& o) const;
  };
  // Nothing blocks; this Block starts next.
  struct Next {
    UUID blockID;
    std::string name;
    Look look;
    Date startsAt;
    Strictness strictness = Strictness::gentle;  // the Block's strictness at its start
    bool operator==(const Next& o) const;
  };
  // Nothing blocks and no Block starts within seven days.
  struct NothingToday {
    bool operator==(const NothingToday&) const = default;
  };
  using Value = std::variant<Blocks, Focus, FocusFilterCase, Next, NothingToday>;

  NowStatus(Value value) : value_(std::move(value)) {}
  static NowStatus nothingToday() { return NowStatus(NothingToday{}); }

  const Value& value() const { return value_; }
  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value_);
  }

  bool operator==(const NowStatus&) const = default;

 private:
  Value value_;
};

// Equal when the same case and, for active and nextUp, the same date.
class BlockStatus {
 public:
  // The Block has a source in the plan, lasting until the latest end of its sources.
  struct Active {
    Date until;
    bool operator==(const Active&) const = default;
  };
  // The one enabled, not running Block that starts soonest.
  struct NextUp {
    Date startsAt;
    bool operator==(const NextUp&) const = default;
  };
  // Enabled, not running, not the next to start.
  struct Scheduled {
    bool operator==(const Scheduled&) const = default;
  };
  // Not enabled and not running.
  struct Off {
    bool operator==(const Off&) const = default;
  };
  using Value = std::variant<Active, NextUp, Scheduled, Off>;

  BlockStatus(Value value) : value_(value) {}
  static BlockStatus active(Date until) { return BlockStatus(Active{until}); }
  static BlockStatus nextUp(Date startsAt) { return BlockStatus(NextUp{startsAt}); }
  static BlockStatus scheduled() { return BlockStatus(Scheduled{}); }
  static BlockStatus off() { return BlockStatus(Off{}); }

  const Value& value() const { return value_; }
  bool isActive() const { return std::holds_alternative<Active>(value_); }

  bool operator==(const BlockStatus&) const = default;

 private:
  Value value_;
};

namespace StatusResolver {

// A Block and the start of its next occurrence.
struct NextBlock {
  Block block;
  Date startsAt;
  bool operator==(const NextBlock&) const = default;
};

// The enabled Block whose next occurrence starts soonest strictly after the date (first in order on
// a tie); none when no enabled Block has an occurrence within its schedule's search.
std::optional<NextBlock> nextBlock(const std::vector<Block>& blocks, Date date, const Calendar& calendar);

// The now status of the moment, from the plan the planner made for it.
NowStatus now(const BlockPlan& plan, const std::vector<Block>& blocks, const std::optional<FocusSession>& focus,
              const std::optional<FocusFilter>& focusFilter, const Moment& moment, const Calendar& calendar);

// One status per distinct Block id (a later Block with the same id wins). The date is the moment's
// wall date.
std::map<UUID, BlockStatus> blockStatuses(const std::vector<Block>& blocks, const BlockPlan& plan, Date date,
                                          const Calendar& calendar);

// The same Blocks with the active ones first; each group keeps the given order.
std::vector<Block> sorted(const std::vector<Block>& blocks, const std::map<UUID, BlockStatus>& statuses);

}  // namespace StatusResolver

}  // namespace vossa::domain
