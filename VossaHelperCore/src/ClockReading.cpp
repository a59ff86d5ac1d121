/*
 * Stores a clock reading as JSON, rebuilds it from the same three keys and hashes the same three
 * fields; a key renamed in the writer must be renamed in the reader too.
 */
#include <VossaHelperCore/ClockReading.h>

#include <Foundation/Hash.h>
#include <Foundation/JSON.h>

namespace vossa::helper {

ClockReading ClockReading::fromJSON(const json::Decoder& d) {
  return ClockReading(d.decode<std::string>("bootID"), d.decode<double>("sinceBoot"), d.decode<Date>("wall"));
}

void ClockReading::toJSON(json::Encoder& e) const {
  e.encode("bootID", bootID);
  e.encode("sinceBoot", sinceBoot);
  e.encode("wall", wall);
}

}  // namespace vossa::helper

std::size_t std::hash<vossa::helper::ClockReading>::operator()(const vossa::helper::ClockReading& r) const noexcept {
  return vossa::hashValues(r.bootID, r.sinceBoot, r.wall);
}
