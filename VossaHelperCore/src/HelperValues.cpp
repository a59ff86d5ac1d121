#include <VossaHelperCore/HelperPeer.h>
#include <VossaHelperCore/HelperStatus.h>

#include "HashCombine.h"

std::size_t std::hash<vossa::helper::HelperPeer>::operator()(const vossa::helper::HelperPeer& p) const noexcept {
  using vossa::helper::detail::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, p.uid);
  hashCombine(seed, p.bundlePath);
  return seed;
}

std::size_t std::hash<vossa::helper::HelperStatus>::operator()(const vossa::helper::HelperStatus& s) const noexcept {
  using vossa::helper::detail::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, s.holding);
  hashCombine(seed, s.until);
  hashCombine(seed, s.locked);
  return seed;
}
