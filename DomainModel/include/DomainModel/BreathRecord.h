#pragma once
// One breath: the record the breathing engine makes when a session ends, completed or not, and
// that the activity log keeps as a breath event (dated by startedAt). The check-in sets the mood
// later.
//
// JSON: {"id": UUID text, "session": SessionKey, "entry": BreathEntry text, "startedAt": date,
// "secondsBreathed": number, "completed": bool, "mood": Mood text (left out when absent)}. Every key
// but "mood" is required; a "mood" of null reads as no mood.

#include <DomainModel/Breathing.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace vossa::domain {

struct BreathRecord {
  UUID id;
  SessionKey session;
  BreathEntry entry;
  Date startedAt;
  double secondsBreathed;  // the full duration when completed, the elapsed time otherwise
  bool completed;
  std::optional<Mood> mood;

  // Every field is given; there are no defaults.
  BreathRecord(UUID id, SessionKey session, BreathEntry entry, Date startedAt, double secondsBreathed,
               bool completed, std::optional<Mood> mood)
      : id(id),
        session(session),
        entry(entry),
        startedAt(startedAt),
        secondsBreathed(secondsBreathed),
        completed(completed),
        mood(mood) {}

  bool operator==(const BreathRecord&) const = default;

  static BreathRecord fromJSON(const json::Decoder& d);
  static BreathRecord fromPlainJSON(json::PlainCursor& c);  // the same, from the plain form (PlainJSON.h)
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::BreathRecord> {
  std::size_t operator()(const vossa::domain::BreathRecord& r) const noexcept;
};
