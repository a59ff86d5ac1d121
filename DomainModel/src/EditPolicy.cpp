/*
 * Decides how firmly a Block or an app list is protected at a given moment, and which changes in
 * an edit would weaken a Block. The functions hold no state: callers pass in the blocks, ended
 * occurrences, runs, focus session and focus filter, and read a bool or a list of Weakening
 * values. Two clocks come in with each Moment: schedules are tested against moment.wall, while the
 * run of a focus session is tested against moment.trusted. Guarding of a Block and the second form
 * of weakenings share one helper that finds the occurrence running now.
 */
#include <DomainModel/EditPolicy.h>

#include <DomainModel/UltraHardPolicy.h>

#include <algorithm>
#include <set>
#include <string>

namespace vossa::domain {

std::string_view Weakening::caseName() const {
  // Indexed by the variant's alternative, so the names must stay in the same order as the
  // alternatives; adding or moving one means changing this table too.
  static constexpr std::string_view names[] = {"removesList",      "removesApps", "removesWebsites",
                                               "shortensSchedule", "lowersMode",  "turnsOffUltraHard",
                                               "turnsOff",         "deletes"};
  return names[value_.index()];
}

namespace {
namespace VOSSA_FILE {

bool editPolicyNamesList(const std::vector<UUID>& ids, const UUID& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool editPolicyIsEnded(const std::vector<EndedOccurrence>& ended, const UUID& blockID, Date occurrenceStart) {
  return std::any_of(ended.begin(), ended.end(),
                     [&](const EndedOccurrence& e) { return e.matches(blockID, occurrenceStart); });
}

// The occurrence through which a Block is guarded now: switched on, firm, its schedule's occurrence
// containing the wall date, not ended early. None otherwise.
std::optional<DateInterval> editPolicyRunningOccurrence(const Block& block, const Moment& moment,
                                                        const Calendar& calendar,
                                                        const std::vector<EndedOccurrence>& endedOccurrences) {
  // A disabled or non-firm Block has no guarded occurrence, whatever its schedule says.
  if (!block.isEnabled || block.mode != Mode::firm) return std::nullopt;
  auto occurrence = block.schedule.occurrenceContaining(moment.wall, calendar);
  // An early end is matched by Block id and occurrence start, so ending one occurrence leaves the
  // Block's later ones guarded.
  if (!occurrence || editPolicyIsEnded(endedOccurrences, block.id, occurrence->start())) return std::nullopt;
  return occurrence;
}

}  // namespace VOSSA_FILE
}  // namespace

namespace EditPolicy {

bool isGuarded(const Block& block, const Moment& moment, const Calendar& calendar,
               const std::vector<EndedOccurrence>& endedOccurrences, const std::vector<UltraHardRun>& runs) {
  if (!block.isEnabled || block.mode != Mode::firm) return false;
  // A held Block counts as guarded even when its schedule has no occurrence at the wall time, so
  // this test comes before the schedule is consulted.
  if (UltraHardPolicy::isHeld(block, moment, runs, endedOccurrences)) return true;
  return VOSSA_FILE::editPolicyRunningOccurrence(block, moment, calendar, endedOccurrences).has_value();
}

bool isReadOnly(const Block& block, const Moment& moment, const Calendar& calendar,
                const std::vector<EndedOccurrence>& endedOccurrences, const std::vector<UltraHardRun>& runs) {
  // Guarded alone is not enough: a firm Block that is not ultra hard at this moment stays
  // editable, and its edits can be judged through weakenings.
  return isGuarded(block, moment, calendar, endedOccurrences, runs) && block.isUltraHard(moment);
}

// Compares the two versions field by field and reports each loss in a fixed order: lists, apps,
// websites, schedule, mode, ultra hard, switch. Additions are not reported. Removed lists give one
// entry per id, while removed apps or websites give a single entry however many are gone.
std::vector<Weakening> weakenings(const Block& stored, const Block& edited, const Moment& moment) {
  std::vector<Weakening> out;
  for (const auto& id : stored.listIDs)
    if (!VOSSA_FILE::editPolicyNamesList(edited.listIDs, id)) out.push_back(Weakening::removesList(id));

  const auto storedApps = stored.extraSelection().apps;
  const auto editedApps = edited.extraSelection().apps;
  // std::includes needs both ranges sorted in the same order; it is true when each stored app is
  // still among the edited ones.
  if (!std::includes(editedApps.begin(), editedApps.end(), storedApps.begin(), storedApps.end()))
    out.push_back(Weakening::removesApps());

  const std::set<std::string> editedSites(edited.extraWebsites.begin(), edited.extraWebsites.end());
  if (std::any_of(stored.extraWebsites.begin(), stored.extraWebsites.end(),
                  [&](const std::string& site) { return !editedSites.contains(site); }))
    out.push_back(Weakening::removesWebsites());

  if (!stored.schedule.isCovered(edited.schedule)) out.push_back(Weakening::shortensSchedule());
  if (stored.mode == Mode::firm && edited.mode == Mode::gentle) out.push_back(Weakening::lowersMode());
  if (stored.isUltraHard(moment) && !edited.isUltraHard(moment)) out.push_back(Weakening::turnsOffUltraHard());
  if (stored.isEnabled && !edited.isEnabled) out.push_back(Weakening::turnsOff());
  return out;
}

// Adds to the plain comparison a check on the occurrence running now, since a new schedule can
// pass the coverage test and still release the Block sooner today.
std::vector<Weakening> weakenings(const Block& stored, const Block& edited, const Moment& moment,
                                  const Calendar& calendar, const std::vector<EndedOccurrence>& endedOccurrences) {
  std::vector<Weakening> out = weakenings(stored, edited, moment);
  const auto shortens = Weakening::shortensSchedule();
  // The schedule is already reported as shortened, and a second entry would say the same thing
  // twice.
  if (std::find(out.begin(), out.end(), shortens) != out.end()) return out;

  auto running = VOSSA_FILE::editPolicyRunningOccurrence(stored, moment, calendar, endedOccurrences);
  if (!running) return out;
  auto next = edited.schedule.occurrenceContaining(moment.wall, calendar);
  // With a running end of 17:00, an edited occurrence ending at 17:00 or 18:00 is no weakening;
  // one ending at 16:00, or no occurrence at this time, is.
  if (next && next->end() >= running->end()) return out;

  // Keep the reporting order: after the removals, before the mode and the switch.
  auto at = std::find_if(out.begin(), out.end(), [](const Weakening& w) {
    return !std::holds_alternative<Weakening::RemovesList>(w.value()) &&
           !std::holds_alternative<Weakening::RemovesApps>(w.value()) &&
           !std::holds_alternative<Weakening::RemovesWebsites>(w.value());
  });
  // For example, removesApps, lowersMode becomes removesApps, shortensSchedule, lowersMode. If
  // nothing but removals is present, the insertion point is the end.
  out.insert(at, shortens);
  return out;
}

// A list is guarded when a firm focus filter, an enabled firm Block or a firm focus session names
// it. Ended occurrences are not a parameter here, so the schedule test alone can keep a list
// guarded.
bool listIsGuarded(const AppList& list, const std::vector<Block>& blocks, const std::optional<FocusSession>& focus,
                   const Moment& moment, const Calendar& calendar, const std::vector<UltraHardRun>& runs,
                   const std::optional<FocusFilter>& focusFilter) {
  const UUID& id = list.id;
  if (focusFilter && focusFilter->mode == Mode::firm && VOSSA_FILE::editPolicyNamesList(focusFilter->listIDs, id)) return true;

  const bool byBlock = std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) {
    if (!VOSSA_FILE::editPolicyNamesList(b.listIDs, id) || !b.isEnabled || b.mode != Mode::firm) return false;
    return UltraHardPolicy::isHeld(b, moment, runs, {}) ||
           b.schedule.isActive(moment.wall, calendar);
  });

  if (focus && focus->mode == Mode::firm && VOSSA_FILE::editPolicyNamesList(focus->listIDs, id)) {
    if (byBlock) return true;
    // The start is inside the session and the end is not; end() already takes an early end into
    // account.
    if (focus->startedAt <= moment.wall && moment.wall < focus->end()) return true;
    // Outside the session's wall-clock window, an ultra hard session that was not ended early can
    // still guard the list through its run.
    if (!focus->isUltraHard() || focus->endedEarlyAt) return false;
    // Both the id and the start must match, so a run from another session does not count.
    const RunSource source = RunSource::focus(focus->id, focus->startedAt);
    return std::any_of(runs.begin(), runs.end(),
                       [&](const UltraHardRun& r) { return r.source == source && r.isActive(moment.trusted); });
  }
  return byBlock;
}

bool listCanBeDeleted(const AppList& list, const std::vector<Block>& blocks, const std::optional<FocusSession>& focus,
                      const Moment& moment, const Calendar& calendar, const std::vector<UltraHardRun>& runs,
                      const std::optional<FocusFilter>& focusFilter) {
  return !listIsGuarded(list, blocks, focus, moment, calendar, runs, focusFilter);
}

// Copies the Blocks that name the list, in their given order.
std::vector<Block> blocks(const UUID& listID, const std::vector<Block>& blocks) {
  std::vector<Block> out;
  for (const auto& b : blocks)
    if (VOSSA_FILE::editPolicyNamesList(b.listIDs, listID)) out.push_back(b);
  return out;
}

}  // namespace EditPolicy

}  // namespace vossa::domain
