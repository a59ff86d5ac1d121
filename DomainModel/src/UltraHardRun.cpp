#include <DomainModel/UltraHardRun.h>

#include <algorithm>

namespace vossa::domain {

namespace ultrahardrun_detail {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

std::size_t hashSeconds(double s) { return std::hash<double>{}(s == 0 ? 0.0 : s); }  // 0 and -0 are equal

}  // namespace ultrahardrun_detail

Date RunSource::occurrenceStart() const {
  return std::visit([](const auto& c) { return c.occurrenceStart; }, value_);
}

RunSource RunSource::fromJSON(const json::Decoder& d) {
  // Only the two case names count; any other member is ignored.
  int cases = 0;
  bool sawBlock = false;
  for (const auto& key : d.keys()) {
    if (key == "block") {
      ++cases;
      sawBlock = true;
    } else if (key == "focus") {
      ++cases;
    }
  }
  if (cases != 1) d.fail("Invalid number of keys found, expected one.");
  json::Decoder payload = d[sawBlock ? "block" : "focus"];
  auto id = payload.decode<UUID>("_0");
  auto start = payload.decode<Date>("occurrenceStart");
  return sawBlock ? block(id, start) : focus(id, start);
}

void RunSource::toJSON(json::Encoder& e) const {
  const bool isBlock = asBlock() != nullptr;
  const UUID id = isBlock ? asBlock()->id : asFocus()->id;
  const Date start = occurrenceStart();
  e.encodeWith(isBlock ? "block" : "focus", [&](json::Encoder& payload) {
    payload.encode("_0", id);
    payload.encode("occurrenceStart", start);
  });
}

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
  using namespace vossa::domain::ultrahardrun_detail;
  std::size_t h = s.value().index();
  h = combine(h, std::visit([](const auto& c) { return std::hash<vossa::UUID>{}(c.id); }, s.value()));
  return combine(h, std::hash<vossa::Date>{}(s.occurrenceStart()));
}

std::size_t std::hash<vossa::domain::UltraHardRun>::operator()(const vossa::domain::UltraHardRun& r) const noexcept {
  using namespace vossa::domain::ultrahardrun_detail;
  std::size_t h = std::hash<vossa::domain::RunSource>{}(r.source);
  h = combine(h, hashSeconds(r.trustedStart.elapsed));
  h = combine(h, hashSeconds(r.length));
  h = combine(h, hashSeconds(r.stretchStart.elapsed));
  return combine(h, std::hash<vossa::Date>{}(r.wallStart));
}
