#pragma once
// A Block occurrence that the user ended early, so that it stays ended: named by the Block's id and
// the occurrence's start as the source carried it, with the date of the ending.
//
// A stored start and one recomputed from a schedule name the same occurrence when they lie less
// than 1.0 second apart (exactly 1.0 second apart they do not); occurrenceStartsMatch is that test.
//
// JSON: {"blockID": <UUID>, "occurrenceStart": <date>, "endedAt": <date>}, every key required,
// other keys ignored.
//
// Names: init(blockID:occurrenceStart:endedAt:) is EndedOccurrence{blockID, occurrenceStart,
// endedAt}; matches(blockID:occurrenceStart:) is matches(blockID, occurrenceStart).

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <cmath>
#include <cstddef>
#include <functional>

namespace vossa::domain {

// Two occurrence starts further apart than this (or exactly this far) are different occurrences.
inline constexpr double occurrenceStartTolerance = 1.0;

// Whether two occurrence starts name the same occurrence: strictly less than 1.0 second apart.
inline bool occurrenceStartsMatch(Date a, Date b) { return std::abs(a - b) < occurrenceStartTolerance; }

struct EndedOccurrence {
  UUID blockID;
  Date occurrenceStart;
  Date endedAt;

  // Equal ids and starts less than 1.0 second apart, in either direction.
  bool matches(const UUID& block, Date start) const {
    return blockID == block && occurrenceStartsMatch(occurrenceStart, start);
  }

  // Every field exactly equal.
  bool operator==(const EndedOccurrence&) const = default;

  static EndedOccurrence fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::EndedOccurrence> {
  std::size_t operator()(const vossa::domain::EndedOccurrence& e) const noexcept;
};
