#pragma once
// The choices of the breathing surfaces' pickers, shared by the pause and the breathe window: a
// length by its position, a step among the cases of a choice, the mood's first step, and whether a
// value is a case at all.

#include <DomainModel/Breathing.h>
#include <DomainModel/RawValue.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace vossa::features {

// Whether `value` is one of the enumeration's cases (a value cast from elsewhere may not be).
template <class E>
bool isCase(E value) {
  constexpr auto all = domain::allCases<E>();
  return std::find(all.begin(), all.end(), value) != all.end();
}

// The case `offset` places from `from` in declaration order, held at the first and the last.
template <class E>
E movedCase(E from, int offset) {
  constexpr auto all = domain::allCases<E>();
  const auto at = static_cast<long long>(std::find(all.begin(), all.end(), from) - all.begin());
  const long long to = std::clamp<long long>(at + offset, 0, static_cast<long long>(all.size()) - 1);
  return all[static_cast<std::size_t>(to)];
}

// The mood a move gives: from a mood, moved as above; without one, calmer for a positive offset
// and restless for any other.
inline domain::Mood movedMood(std::optional<domain::Mood> from, int offset) {
  if (from) return movedCase(*from, offset);
  return offset > 0 ? domain::Mood::calmer : domain::Mood::restless;
}

// The length at a position counted from 1 (one, three, five minutes); none outside 1 to 3.
inline std::optional<domain::BreathLength> lengthAt(int position) {
  constexpr auto lengths = domain::allCases<domain::BreathLength>();
  if (position < 1 || position > static_cast<int>(lengths.size())) return std::nullopt;
  return lengths[static_cast<std::size_t>(position - 1)];
}

}  // namespace vossa::features
