/*
 * Works out what is left of an Ultra Hard run and turns runs and their sources into JSON and
 * hashes. A RunSource is either a Block or a focus session; both carry an id and an occurrence
 * start, so a single generic visitor serves both.
 */
#include <DomainModel/UltraHardRun.h>

#include <Foundation/Hash.h>

#include <algorithm>

namespace vossa::domain {

Date RunSource::occurrenceStart() const {
  return std::visit([](const auto& c) { return c.occurrenceStart; }, value_);
}

// found is the position in the list of names, so swapping "block" and "focus" there would swap the
// kinds read.
RunSource RunSource::fromJSON(const json::Decoder& d) {
  auto [found, name, payload] = d.oneCase({"block", "focus"});
  auto id = payload.decode<UUID>(json::payloadKey);
  auto start = payload.decode<Date>("occurrenceStart");
  return found == 0 ? block(id, start) : focus(id, start);
}

void RunSource::toJSON(json::Encoder& e) const {
  const bool isBlock = asBlock() != nullptr;
  const UUID id = isBlock ? asBlock()->id : asFocus()->id;
  const Date start = occurrenceStart();
  e.encodeWith(isBlock ? "block" : "focus", [&](json::Encoder& payload) {
    payload.encode(json::payloadKey, id);
    payload.encode("occurrenceStart", start);
  });
}

// Never more than a non-negative length, even before the run begins. With the end at 500 and a
// length of 300, t = 100 gives 300, t = 350 gives 150 and t = 600 gives 0.
double UltraHardRun::remaining(TrustedInstant t) const {
  // max after min, so a negative length read from storage gives 0 rather than an inverted range.
  return std::max(0.0, std::min(trustedEnd() - t, length));
}

UltraHardRun UltraHardRun::fromJSON(const json::Decoder& d) {
  auto source = d.decode<RunSource>("source");
  auto trustedStart = d.decode<TrustedInstant>("trustedStart");
  auto length = d.decode<double>("length");
  auto stretchStart = d.decode<TrustedInstant>("stretchStart");
  auto wallStart = d.decode<Date>("wallStart");
  return UltraHardRun(source, trustedStart, length, stretchStart, wallStart);
}

void UltraHardRun::toJSON(json::Encoder& e) const {
  e.encode("source", source);
  e.encode("trustedStart", trustedStart);
  e.encode("length", length);
  e.encode("stretchStart", stretchStart);
  e.encode("wallStart", wallStart);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::RunSource>::operator()(const vossa::domain::RunSource& s) const noexcept {
  // The spelled-out return type keeps this a reference to the stored id; a plain lambda would
  // return a copy.
  const vossa::UUID& id = std::visit([](const auto& c) -> const vossa::UUID& { return c.id; }, s.value());
  // The variant index goes in so that a Block and a session with equal id and start are told
  // apart.
  return vossa::hashValues(s.value().index(), id, s.occurrenceStart());
}

std::size_t std::hash<vossa::domain::UltraHardRun>::operator()(const vossa::domain::UltraHardRun& r) const noexcept {
  return vossa::hashValues(r.source, r.trustedStart.elapsed, r.length, r.stretchStart.elapsed, r.wallStart);
}
