/*
 * Hashes a peer by user and bundle path, and a status by holding, until and locked, for use in
 * unordered containers.
 */
#include <VossaHelperCore/HelperPeer.h>
#include <VossaHelperCore/HelperStatus.h>

#include <Foundation/Hash.h>

std::size_t std::hash<vossa::helper::HelperPeer>::operator()(const vossa::helper::HelperPeer& p) const noexcept {
  return vossa::hashValues(p.uid, p.bundlePath);
}

std::size_t std::hash<vossa::helper::HelperStatus>::operator()(const vossa::helper::HelperStatus& s) const noexcept {
  return vossa::hashValues(s.holding, s.until, s.locked);
}
