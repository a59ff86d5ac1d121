#pragma once
// Everything the planner looks at: the Blocks, the app lists, the focus session, the unlock grants,
// the occurrences ended early, the Ultra Hard runs, the trusted clock's previous look and
// steadiness, the apps that are never blocked, and the names under which the focus session and
// the Focus filter are shown. The app model gathers it from its state in every reconcile pass.
//
// JSON: {"blocks", "lists", "focus", "grants", "endedOccurrences", "runs", "lastLook",
// "clockSteady", "alwaysOpen", "focusName", "focusFilter", "focusFilterName"}; "focus", "lastLook"
// and "focusFilter" are left out when absent (missing or null reads as absent), every other key is
// required, other keys are ignored. Nothing stores or sends it; the form serves tests and tools.
//
// Names: init(blocks:...:focusFilterName:) is aggregate initialisation in field order;
// isEnded(_:occurrenceStart:) is isEnded(blockID, occurrenceStart); apply(_:) is apply(step).

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/EndedOccurrence.h>
#include <DomainModel/FocusFilter.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardRun.h>
#include <DomainModel/UnlockGrant.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vossa::domain {

struct BlockInput {
  std::vector<Block> blocks;  // in the user's order
  std::vector<AppList> lists;
  std::optional<FocusSession> focus;  // running or not
  std::vector<UnlockGrant> grants;
  std::vector<EndedOccurrence> endedOccurrences;
  std::vector<UltraHardRun> runs;
  std::optional<TrustedInstant> lastLook;  // the previous look at the clocks; none after a restart
  bool clockSteady = false;                // the wall clock kept pace with the trusted clock since then
  std::set<AppID> alwaysOpen;
  std::string focusName;
  std::optional<FocusFilter> focusFilter;
  std::string focusFilterName;

  // The lists by id, in order; of two lists with one id the first stays.
  AppListsByID listsByID() const;
  // The list with this id, the first of two with one id (the one listsByID keeps); null when none.
  const AppList* list(const UUID& id) const;
  // Whether some ended occurrence names this Block and a start less than 1.0 second from this one.
  bool isEnded(const UUID& blockID, Date occurrenceStart) const;
  // Takes the previous look and the steadiness from a step of the trusted clock; nothing else changes.
  void apply(const TrustedStep& step) {
    lastLook = step.lastLook;
    clockSteady = step.steady;
  }

  // Every field equal; the two names as canonically equal text.
  bool operator==(const BlockInput& o) const;

  static BlockInput fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain
