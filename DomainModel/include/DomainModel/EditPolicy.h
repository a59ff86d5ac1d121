#pragma once
// Which edits of Blocks and app lists are refused at a moment, so that a commitment cannot be
// loosened while it bites.
//
// A Block is guarded while it is switched on, firm, and either held by a live Ultra Hard run or
// inside an occurrence of its schedule that was not ended early; an edit of a guarded Block may not
// weaken it. A guarded Block that is also Ultra Hard at the moment is read-only. An app list is
// guarded while a firm Focus filter names it, or while a firm, switched-on Block or a firm focus
// session that uses it runs or is held by a live Ultra Hard run; a guarded list may not lose
// anything and may not be deleted. The app model enforces the answers; the editors ask the same
// rules to warn early.
//
// The schedule comparison of weakenings(from, to, moment) reads minutes and days only
// (Schedule::isCovered), so it lets through an edit that keeps the same minutes on the same days
// yet leaves no occurrence running now (a 09:00-12:00 window at 10:00 edited to 22:00-13:00 with
// the same weekdays). The calendar-aware weakenings overload closes that gap for a Block that is
// guarded through its running occurrence; the app model asks that one.
//
// Weakening has no JSON form.
//
// Names: isGuarded(_:at:calendar:endedOccurrences:runs:) is isGuarded(block, moment, calendar,
// endedOccurrences, runs), isReadOnly likewise; weakenings(from:to:at:) is weakenings(stored,
// edited, moment); listIsGuarded(_:blocks:focus:at:calendar:runs:focusFilter:) is
// listIsGuarded(list, blocks, focus, moment, calendar, runs, focusFilter), listCanBeDeleted
// likewise; blocks(using:in:) is blocks(listID, blocks). Weakening's case `removesList` holds its
// id in Weakening::RemovesList.

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/EndedOccurrence.h>
#include <DomainModel/FocusFilter.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardRun.h>

#include <Foundation/Calendar.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace vossa::domain {

// One way in which an edit loosens a Block; the cases in their reporting order. Equal when the
// same case and, for removesList, the same id.
class Weakening {
 public:
  struct RemovesList {  // the edit drops this app list from the Block
    UUID id;
    bool operator==(const RemovesList&) const = default;
  };
  struct RemovesApps {  // the edit drops at least one of the Block's own applications
    bool operator==(const RemovesApps&) const = default;
  };
  struct RemovesWebsites {  // the edit drops at least one of the Block's own websites
    bool operator==(const RemovesWebsites&) const = default;
  };
  struct ShortensSchedule {  // the new schedule no longer covers the old one
    bool operator==(const ShortensSchedule&) const = default;
  };
  struct LowersMode {  // a firm Block becomes gentle
    bool operator==(const LowersMode&) const = default;
  };
  struct TurnsOffUltraHard {  // the Block stops being Ultra Hard at this moment
    bool operator==(const TurnsOffUltraHard&) const = default;
  };
  struct TurnsOff {  // the Block is switched off
    bool operator==(const TurnsOff&) const = default;
  };
  struct Deletes {  // the Block is deleted; weakenings() never gives it
    bool operator==(const Deletes&) const = default;
  };
  using Value = std::variant<RemovesList, RemovesApps, RemovesWebsites, ShortensSchedule, LowersMode,
                             TurnsOffUltraHard, TurnsOff, Deletes>;

  Weakening(Value value) : value_(value) {}
  static Weakening removesList(UUID id) { return Weakening(RemovesList{id}); }
  static Weakening removesApps() { return Weakening(RemovesApps{}); }
  static Weakening removesWebsites() { return Weakening(RemovesWebsites{}); }
  static Weakening shortensSchedule() { return Weakening(ShortensSchedule{}); }
  static Weakening lowersMode() { return Weakening(LowersMode{}); }
  static Weakening turnsOffUltraHard() { return Weakening(TurnsOffUltraHard{}); }
  static Weakening turnsOff() { return Weakening(TurnsOff{}); }
  static Weakening deletes() { return Weakening(Deletes{}); }

  const Value& value() const { return value_; }
  // The list's id for removesList, else nullptr.
  const UUID* removedList() const {
    const auto* r = std::get_if<RemovesList>(&value_);
    return r ? &r->id : nullptr;
  }
  // The case name ("removesList", "lowersMode", ...), for logs and test output.
  std::string_view caseName() const;

  bool operator==(const Weakening&) const = default;

 private:
  Value value_;
};

namespace EditPolicy {

// Switched on, firm, and either held by a live Ultra Hard run or inside an occurrence of its
// schedule (at the moment's wall date) that was not ended early. A switched-off or gentle Block is
// never guarded, whatever the runs say.
bool isGuarded(const Block& block, const Moment& moment, const Calendar& calendar,
               const std::vector<EndedOccurrence>& endedOccurrences, const std::vector<UltraHardRun>& runs);

// Guarded and Ultra Hard at the moment (no turn-off pending, or one not yet due on the trusted
// clock).
bool isReadOnly(const Block& block, const Moment& moment, const Calendar& calendar,
                const std::vector<EndedOccurrence>& endedOccurrences, const std::vector<UltraHardRun>& runs);

// How the edit from `stored` to `edited` loosens the Block, in this order: removesList for each of
// the stored list ids (in stored order) the edit drops; removesApps; removesWebsites;
// shortensSchedule when the stored schedule is not covered by the edited one (minutes and days,
// Schedule::isCovered); lowersMode; turnsOffUltraHard when the stored Block is Ultra Hard at the
// moment and the edited one is not; turnsOff. Empty when the edit loosens nothing. Names, looks,
// templates, creation dates and anything that only adds or tightens never count.
std::vector<Weakening> weakenings(const Block& stored, const Block& edited, const Moment& moment);

// The same, and for a stored Block that is switched on, firm and inside an occurrence of its
// schedule not ended early (so guarded through it), also shortensSchedule when the edited schedule
// has no occurrence containing the moment's wall date that ends no earlier than the stored one:
// the edit must never make the running occurrence stop sooner.
std::vector<Weakening> weakenings(const Block& stored, const Block& edited, const Moment& moment,
                                  const Calendar& calendar, const std::vector<EndedOccurrence>& endedOccurrences);

// Whether the list may lose nothing now:
//  1. a firm Focus filter names it: guarded;
//  2. B: some Block naming it is switched on, firm, and held by a live run (ended occurrences not
//     consulted) or inside an occurrence of its schedule (even one ended early);
//  3. a firm focus session naming it: guarded when B, or while the session runs at the wall date,
//     or while a live Ultra Hard run of the session (firm, Ultra Hard, not ended early; the run's
//     source exactly the session's id and startedAt) holds on the trusted clock;
//  4. otherwise guarded exactly when B.
// Only the list's id is read.
bool listIsGuarded(const AppList& list, const std::vector<Block>& blocks, const std::optional<FocusSession>& focus,
                   const Moment& moment, const Calendar& calendar, const std::vector<UltraHardRun>& runs,
                   const std::optional<FocusFilter>& focusFilter);

// Exactly when the list is not guarded.
bool listCanBeDeleted(const AppList& list, const std::vector<Block>& blocks, const std::optional<FocusSession>& focus,
                      const Moment& moment, const Calendar& calendar, const std::vector<UltraHardRun>& runs,
                      const std::optional<FocusFilter>& focusFilter);

// The Blocks whose listIDs contain the id, in their given order, each once; switch, mode and
// schedule play no part.
std::vector<Block> blocks(const UUID& listID, const std::vector<Block>& blocks);

}  // namespace EditPolicy

}  // namespace vossa::domain
