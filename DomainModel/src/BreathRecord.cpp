#include <DomainModel/BreathRecord.h>

namespace vossa::domain {

namespace breathrecord_detail {

void combine(std::size_t& seed, std::size_t v) { seed ^= v + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

}  // namespace breathrecord_detail

BreathRecord BreathRecord::fromJSON(const json::Decoder& d) {
  // One key after another, so the first failing key in field order is the one reported.
  auto id = d.decode<UUID>("id");
  auto session = d.decode<SessionKey>("session");
  auto entry = d.decode<BreathEntry>("entry");
  auto startedAt = d.decode<Date>("startedAt");
  auto secondsBreathed = d.decode<double>("secondsBreathed");
  auto completed = d.decode<bool>("completed");
  auto mood = d.decodeIfPresent<Mood>("mood");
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

std::size_t std::hash<vossa::domain::BreathRecord>::operator()(const vossa::domain::BreathRecord& r) const noexcept {
  using vossa::domain::breathrecord_detail::combine;
  std::size_t seed = std::hash<vossa::UUID>{}(r.id);
  combine(seed, std::hash<vossa::domain::SessionKey>{}(r.session));
  combine(seed, static_cast<std::size_t>(r.entry));
  combine(seed, std::hash<vossa::Date>{}(r.startedAt));
  combine(seed, std::hash<double>{}(r.secondsBreathed == 0 ? 0.0 : r.secondsBreathed));
  combine(seed, r.completed ? 1u : 0u);
  combine(seed, r.mood ? static_cast<std::size_t>(*r.mood) + 1 : 0u);
  return seed;
}
