/*
 * Bundles blocks, lists, focus state, grants and clock information into one value that can be
 * searched, compared and stored as JSON. Both ways of finding a list by id agree that the first
 * list with that id wins, so they have to be changed together.
 */
#include <DomainModel/BlockInput.h>

#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::domain {

// With two lists of the same id, try_emplace leaves the earlier one in place, where assigning by
// key would keep the later one.
AppListsByID BlockInput::listsByID() const {
  AppListsByID out;
  out.reserve(lists.size());
  for (const auto& list : lists) out.try_emplace(list.id, list);  // the first of an id stays
  return out;
}

// Returns a pointer into `lists`, or null when no list has the id. Changing the vector can leave
// the pointer dangling, so it should not be kept.
const AppList* BlockInput::list(const UUID& id) const {
  auto it = std::find_if(lists.begin(), lists.end(), [&](const AppList& l) { return l.id == id; });
  return it == lists.end() ? nullptr : &*it;
}

// Matches on the block together with the occurrence's start, so ending one occurrence does not end
// the block's others. With no records the answer is false.
bool BlockInput::isEnded(const UUID& blockID, Date occurrenceStart) const {
  return std::any_of(endedOccurrences.begin(), endedOccurrences.end(),
                     [&](const EndedOccurrence& e) { return e.matches(blockID, occurrenceStart); });
}

// The vectors compare in order: the same blocks in another order make a different input. The two
// names compare by canonical equivalence.
bool BlockInput::operator==(const BlockInput& o) const {
  return blocks == o.blocks && lists == o.lists && focus == o.focus && grants == o.grants &&
         endedOccurrences == o.endedOccurrences && runs == o.runs && lastLook == o.lastLook &&
         clockSteady == o.clockSteady && alwaysOpen == o.alwaysOpen && text::canonicallyEqual(focusName, o.focusName) &&
         focusFilter == o.focusFilter && text::canonicallyEqual(focusFilterName, o.focusFilterName);
}

BlockInput BlockInput::fromJSON(const json::Decoder& d) {
  // Read in field order so a failure names the first bad key.
  BlockInput in;
  in.blocks = d.decode<std::vector<Block>>("blocks");
  in.lists = d.decode<std::vector<AppList>>("lists");
  in.focus = d.decodeIfPresent<FocusSession>("focus");
  in.grants = d.decode<std::vector<UnlockGrant>>("grants");
  in.endedOccurrences = d.decode<std::vector<EndedOccurrence>>("endedOccurrences");
  in.runs = d.decode<std::vector<UltraHardRun>>("runs");
  in.lastLook = d.decodeIfPresent<TrustedInstant>("lastLook");
  in.clockSteady = d.decode<bool>("clockSteady");
  in.alwaysOpen = d.decode<std::set<AppID>>("alwaysOpen");
  in.focusName = d.decode<std::string>("focusName");
  in.focusFilter = d.decodeIfPresent<FocusFilter>("focusFilter");
  in.focusFilterName = d.decode<std::string>("focusFilterName");
  return in;
}

// Writes the keys in the order fromJSON reads them; focus, lastLook and focusFilter are optional
// on both sides.
void BlockInput::toJSON(json::Encoder& e) const {
  e.encode("blocks", blocks);
  e.encode("lists", lists);
  e.encodeIfPresent("focus", focus);
  e.encode("grants", grants);
  e.encode("endedOccurrences", endedOccurrences);
  e.encode("runs", runs);
  e.encodeIfPresent("lastLook", lastLook);
  e.encode("clockSteady", clockSteady);
  e.encode("alwaysOpen", alwaysOpen);
  e.encode("focusName", focusName);
  e.encodeIfPresent("focusFilter", focusFilter);
  e.encode("focusFilterName", focusFilterName);
}

}  // namespace vossa::domain
