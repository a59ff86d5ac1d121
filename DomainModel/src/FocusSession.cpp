/*
 * Models a timed focus session, the setup it is started from, and the choices remembered for next
 * time. FocusSetup::opening() builds a setup from memory, blocks and lists; canStart() tells
 * whether it would block anything, and session() turns it into a FocusSession, while remember()
 * carries choices back into the memory. A session stores a start, a duration and an optional early
 * end, and derives its other times from these. The constructors clear ultraHard unless the mode is
 * firm, but decoding keeps the stored flag, so later code must check the mode as well.
 */
#include <DomainModel/FocusSession.h>

#include <Foundation/Hash.h>

#include "ContentResolution.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace vossa::domain {

// ---- FocusSession -------------------------------------------------------------------------------

FocusSession::FocusSession(UUID id, Date startedAt, Duration duration, std::vector<UUID> listIDs, Mode mode,
                           bool ultraHard, std::optional<Date> endedEarlyAt)
    : id(id),
      startedAt(startedAt),
      duration(duration),
      listIDs(std::move(listIDs)),
      mode(mode),
      ultraHard(ultraHard && mode == Mode::firm),
      endedEarlyAt(endedEarlyAt) {}

Date FocusSession::scheduledEnd() const { return startedAt + domain::interval(duration); }

Date FocusSession::end() const {
  Date scheduled = scheduledEnd();
  if (!endedEarlyAt) return scheduled;
  // The minimum means an early end dated after the scheduled one cannot lengthen the session.
  return std::min(scheduled, *endedEarlyAt);
}

DateInterval FocusSession::interval() const {
  Date e = end();
  // An early end at or before the start gives an empty interval at the start, never one that runs
  // backwards.
  if (!(e > startedAt)) return DateInterval(startedAt, startedAt);
  return DateInterval(startedAt, e);
}

// Half-open: active at startedAt, no longer active at end(), so a session that ends as another
// starts does not overlap it.
bool FocusSession::isActive(Date date) const { return startedAt <= date && date < end(); }

// A session ended early never becomes complete, even after its scheduled end has passed.
bool FocusSession::isComplete(Date date) const { return !endedEarlyAt && date >= scheduledEnd(); }

// Zero once the end is past; before the start the value is larger than the session's own length.
TimeInterval FocusSession::remaining(Date date) const { return std::max(0.0, end() - date); }

// Measured against the full duration, so an early end does not move it to 1. For a length of 1500
// seconds, 600 seconds after the start gives 0.4; times before the start give 0 and times past the
// scheduled end give 1.
double FocusSession::progress(Date date) const {
  double fraction = (date - startedAt) / domain::interval(duration);
  return std::min(1.0, std::max(0.0, fraction));
}

BlockContent FocusSession::content(const AppListsByID& lists) const {
  return contentresolution_detail::resolve({}, {}, listIDs, lists);
}

FocusSession FocusSession::fromJSON(const json::Decoder& d) {
  auto id = d.decode<UUID>("id");
  auto startedAt = d.decode<Date>("startedAt");
  auto duration = d.decode<Duration>("duration");
  auto listIDs = d.decode<std::vector<UUID>>("listIDs");
  auto mode = d.decode<Mode>("mode");
  auto ultraHard = d.decode<bool>("ultraHard");
  auto endedEarlyAt = d.decodeIfPresent<Date>("endedEarlyAt");
  // The constructor would clear the flag for a mode other than firm, so it gets false and the
  // field is set afterwards; encoding the session again then writes the same value.
  FocusSession s(id, startedAt, duration, std::move(listIDs), mode, false, endedEarlyAt);
  s.ultraHard = ultraHard;  // as stored; the rules test the mode again
  return s;
}

void FocusSession::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("startedAt", startedAt);
  e.encode("duration", duration);
  e.encode("listIDs", listIDs);
  e.encode("mode", mode);
  e.encode("ultraHard", ultraHard);
  e.encodeIfPresent("endedEarlyAt", endedEarlyAt);
}

// ---- FocusSetup ---------------------------------------------------------------------------------

FocusSetup::FocusSetup(FocusSession::Duration duration, std::vector<UUID> listIDs, Mode mode, bool ultraHard,
                       bool arrive)
    : duration(duration),
      listIDs(std::move(listIDs)),
      mode(mode),
      ultraHard(ultraHard && mode == Mode::firm),
      arrive(arrive) {}

// Picks the lists in three steps, each tried when the one before found nothing: the remembered
// lists that still exist, then the lists of the enabled blocks, then the first list. With no lists
// at all the choice stays empty.
FocusSetup FocusSetup::opening(const FocusMemory& memory, const std::vector<Block>& blocks,
                               const std::vector<AppList>& lists) {
  std::unordered_set<UUID> known;
  for (const auto& list : lists) known.insert(list.id);

  std::vector<UUID> chosen;
  // Ids of deleted lists are dropped while the remembered order is kept.
  for (const auto& id : memory.lists)
    if (known.contains(id)) chosen.push_back(id);

  if (chosen.empty()) {
    std::unordered_set<UUID> taken;
    for (const auto& block : blocks) {
      if (!block.isEnabled) continue;
      for (const auto& id : block.listIDs)
        if (known.contains(id) && taken.insert(id).second) chosen.push_back(id);
    }
  }

  if (chosen.empty() && !lists.empty()) chosen.push_back(lists.front().id);

  // Each opening starts firm and not ultra hard; duration and arrive come from the memory.
  return FocusSetup(memory.duration, std::move(chosen), Mode::firm, false, memory.arrive);
}

bool FocusSetup::canStart(const AppListsByID& lists) const {
  // Asks for resolved content, not just for ids, because a chosen list may contribute nothing to
  // block.
  return !contentresolution_detail::resolve({}, {}, listIDs, lists).isEmpty();
}

FocusSession FocusSetup::session(Date startedAt, UUID id) const {
  // The mode is tested here too, since a decoded setup can carry ultraHard with a mode that is not
  // firm.
  return FocusSession(id, startedAt, duration, listIDs, mode, ultraHard && mode == Mode::firm, std::nullopt);
}

FocusSetup FocusSetup::fromJSON(const json::Decoder& d) {
  auto duration = d.decode<FocusSession::Duration>("duration");
  auto listIDs = d.decode<std::vector<UUID>>("listIDs");
  auto mode = d.decode<Mode>("mode");
  auto ultraHard = d.decode<bool>("ultraHard");
  auto arrive = d.decode<bool>("arrive");
  FocusSetup s(duration, std::move(listIDs), mode, false, arrive);
  s.ultraHard = ultraHard;  // as stored; the rules test the mode again
  return s;
}

void FocusSetup::toJSON(json::Encoder& e) const {
  e.encode("duration", duration);
  e.encode("listIDs", listIDs);
  e.encode("mode", mode);
  e.encode("ultraHard", ultraHard);
  e.encode("arrive", arrive);
}

// ---- FocusMemory --------------------------------------------------------------------------------

void FocusMemory::remember(const FocusSetup& setup) {
  // Mode and ultraHard are not remembered, which fits opening() setting both itself.
  lists = setup.listIDs;
  duration = setup.duration;
  arrive = setup.arrive;
}

FocusMemory FocusMemory::fromJSON(const json::Decoder& d) {
  auto lists = d.decode<std::vector<UUID>>("lists");
  auto duration = d.decode<FocusSession::Duration>("duration");
  auto arrive = d.decode<bool>("arrive");
  return FocusMemory(std::move(lists), duration, arrive);
}

void FocusMemory::toJSON(json::Encoder& e) const {
  e.encode("lists", lists);
  e.encode("duration", duration);
  e.encode("arrive", arrive);
}

}  // namespace vossa::domain

// Hashes the same fields that toJSON writes. A field that equality ignores must not be added, or
// equal sessions could hash differently.
std::size_t std::hash<vossa::domain::FocusSession>::operator()(const vossa::domain::FocusSession& s) const noexcept {
  std::size_t h = vossa::hashValues(s.id, s.startedAt, s.duration);
  vossa::hashCombineRange(h, s.listIDs);
  vossa::hashCombine(h, s.mode, s.ultraHard, s.endedEarlyAt);
  return h;
}

std::size_t std::hash<vossa::domain::FocusSetup>::operator()(const vossa::domain::FocusSetup& s) const noexcept {
  std::size_t h = vossa::hashValues(s.duration);
  vossa::hashCombineRange(h, s.listIDs);
  vossa::hashCombine(h, s.mode, s.ultraHard, s.arrive);
  return h;
}

std::size_t std::hash<vossa::domain::FocusMemory>::operator()(const vossa::domain::FocusMemory& m) const noexcept {
  std::size_t h = 0;
  vossa::hashCombineRange(h, m.lists);
  vossa::hashCombine(h, m.duration, m.arrive);
  return h;
}
