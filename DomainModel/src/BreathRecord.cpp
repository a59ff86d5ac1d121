/*
 * Reads and writes a breath record as JSON and hashes it. Two readers produce the same record:
 * fromJSON asks a decoder for keys by name, while fromPlainJSON walks a cursor through them in
 * sequence.
 */
#include <DomainModel/BreathRecord.h>

#include <Foundation/Hash.h>

namespace vossa::domain {

BreathRecord BreathRecord::fromJSON(const json::Decoder& d) {
  // One key after another, so the first failing key in field order is the one reported.
  auto id = d.decode<UUID>("id");
  auto session = d.decode<SessionKey>("session");
  auto entry = d.decode<BreathEntry>("entry");
  auto startedAt = d.decode<Date>("startedAt");
  auto secondsBreathed = d.decode<double>("secondsBreathed");
  auto completed = d.decode<bool>("completed");
  // Mood is the one optional key; toJSON writes it through encodeIfPresent to match.
  auto mood = d.decodeIfPresent<Mood>("mood");
  return BreathRecord(id, session, entry, startedAt, secondsBreathed, completed, mood);
}

// The plain form has the keys in ascending order.
BreathRecord BreathRecord::fromPlainJSON(json::PlainCursor& c) {
  // The reads between open and close follow key order, not field order, so a new key belongs at
  // its alphabetical place, as mood sits between id and secondsBreathed.
  c.open();
  auto completed = c.read<bool>("completed");
  auto entry = c.read<BreathEntry>("entry");
  auto id = c.read<UUID>("id");
  auto mood = c.readIfPresent<Mood>("mood");
  auto secondsBreathed = c.read<double>("secondsBreathed");
  auto session = c.read<SessionKey>("session");
  auto startedAt = c.read<Date>("startedAt");
  c.close();
  return BreathRecord(id, session, entry, startedAt, secondsBreathed, completed, mood);
}

void BreathRecord::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("session", session);
  e.encode("entry", entry);
  e.encode("startedAt", startedAt);
  e.encode("secondsBreathed", secondsBreathed);
  e.encode("completed", completed);
  e.encodeIfPresent("mood", mood);
}

}  // namespace vossa::domain

// Takes in the same seven fields that toJSON handles, mood included.
std::size_t std::hash<vossa::domain::BreathRecord>::operator()(const vossa::domain::BreathRecord& r) const noexcept {
  return vossa::hashValues(r.id, r.session, r.entry, r.startedAt, r.secondsBreathed, r.completed, r.mood);
}
