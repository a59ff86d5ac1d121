#pragma once
// The system Focus filter as the domain keeps it: the app lists to keep quiet while a Focus is on,
// how firmly, and since when. On when it names at least one list; open-ended (its interval runs to
// the distant future); never Ultra Hard. The record has no name of its own.
//
// JSON: {"listIDs": [UUID...], "mode": <Mode>, "startedAt": <date>}, every key required, other
// keys ignored.
//
// Names: init(listIDs:mode:startedAt:) is FocusFilter{listIDs, mode, startedAt}; interval(at:)
// is interval(date).

#include <DomainModel/Block.h>
#include <DomainModel/Strictness.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace vossa::domain {

struct FocusFilter {
  // The mode of a Focus filter unless the user picks another.
  static constexpr Mode defaultMode = Mode::gentle;

  std::vector<UUID> listIDs;  // in the order chosen
  Mode mode = defaultMode;
  Date startedAt;

  // At least one list id (whatever the mode).
  bool isOn() const { return !listIDs.empty(); }
  // firm for firm mode, gentle otherwise.
  Strictness strictness() const { return mode == Mode::firm ? Strictness::firm : Strictness::gentle; }
  // From the earlier of the date and startedAt to Date::distantFuture(), so it contains the date
  // even when the clock reads earlier than startedAt. A start beyond the distant future (only a
  // corrupt record or clock has one) is held at it, giving an empty interval there.
  DateInterval interval(Date date) const;
  // The named lists that exist, in order: apps and categories by set union, websites each once in
  // the order first met.
  BlockContent content(const AppListsByID& lists) const;

  bool operator==(const FocusFilter&) const = default;

  static FocusFilter fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::FocusFilter> {
  std::size_t operator()(const vossa::domain::FocusFilter& f) const noexcept;
};
