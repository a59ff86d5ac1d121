/*
 * Decides whether a Block's Ultra Hard protection holds and how it can be lifted. isHeld answers
 * from the recorded runs, and turnOff combines that with the schedule to refuse or to give a
 * delayed turn-off. needsSafetyCheck looks at a list edit instead. An EndedOccurrence built by
 * endedOccurrence releases the matching run in isHeld.
 */
#include <DomainModel/UltraHardPolicy.h>

#include <algorithm>

namespace vossa::domain::UltraHardPolicy {

bool canRun(const Schedule& schedule) {
  // nominalMinutes is exact in 128 bits for any stored times, and so is the product.
  return schedule.nominalMinutes() * 60 <= static_cast<TimeOfDay::Minutes>(maximumOccurrence);
}

// Runs are judged on the trusted clock, so moving the wall clock does not release one. An ended
// run does not settle the answer, as a later one in the list may still hold the same Block.
bool isHeld(const Block& block, const Moment& moment, const std::vector<UltraHardRun>& runs,
            const std::vector<EndedOccurrence>& endedOccurrences) {
  if (block.mode != Mode::firm || !block.ultraHard) return false;
  if (block.ultraHardOff && block.ultraHardOff->isEffective(moment)) return false;
  for (const auto& run : runs) {
    const auto* source = run.source.asBlock();
    if (!source || source->id != block.id || !run.isActive(moment.trusted)) continue;
    bool ended = std::any_of(endedOccurrences.begin(), endedOccurrences.end(), [&](const EndedOccurrence& e) {
      return e.matches(block.id, source->occurrenceStart);
    });
    if (!ended) return true;
  }
  return false;
}

TurnOff turnOff(const Block& block, const Moment& moment, const Calendar& calendar,
                const std::vector<UltraHardRun>& runs, const std::vector<EndedOccurrence>& endedOccurrences) {
  // An occurrence ended early still counts as running here.
  bool activeNow =
      block.schedule.isActive(moment.wall, calendar) || isHeld(block, moment, runs, endedOccurrences);
  if (activeNow && block.isEnabled) return TurnOff::notWhileActive();
  // The delay is added to both clocks, so the turn-off has a due time on each.
  return TurnOff::scheduled(PendingTurnOff{moment.wall + turnOffDelay, moment.trusted + turnOffDelay});
}

bool needsSafetyCheck(const AppList& listBefore, const AppList& listAfter, const std::vector<Block>& blocks,
                      const Moment& moment) {
  if (!listBefore.gainsItems(listAfter)) return false;
  // A turn-off that is pending but not yet effective still leaves the Block protected here.
  for (const auto& block : blocks) {
    if (std::find(block.listIDs.begin(), block.listIDs.end(), listAfter.id) == block.listIDs.end()) continue;
    bool turnOffInEffect = block.ultraHardOff && block.ultraHardOff->isEffective(moment);
    if (block.mode == Mode::firm && block.ultraHard && !turnOffInEffect) return true;
  }
  return false;
}

}  // namespace vossa::domain::UltraHardPolicy

namespace vossa::domain::EndEarly {

std::optional<EndedOccurrence> endedOccurrence(const ActiveSource& source, Date date) {
  const auto* block = source.kind.asBlock();
  if (!block) return std::nullopt;
  return EndedOccurrence{block->id, source.occurrenceStart, date};
}

}  // namespace vossa::domain::EndEarly
