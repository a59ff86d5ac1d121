#include <VossaHelperCore/ClockReading.h>

#include "HashCombine.h"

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
  std::size_t seed = 0;
  vossa::helper::detail::hashCombine(seed, r.bootID);
  // +0.0 and -0.0 are equal, so they must hash alike.
  vossa::helper::detail::hashCombine(seed, r.sinceBoot == 0 ? 0.0 : r.sinceBoot);
  vossa::helper::detail::hashCombine(seed, r.wall);
  return seed;
}
