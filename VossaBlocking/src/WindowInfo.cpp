/*
 * Turns the window system's raw list into WindowInfo values and picks out one process's ordinary
 * windows. Both steps keep the input order.
 */
#include <VossaBlocking/WindowInfo.h>

#include <Foundation/Hash.h>

namespace vossa::blocking {

namespace WindowList {

std::vector<WindowInfo> onScreen(platform::WindowSystem* system) {
  if (!system) return {};
  return fromEntries(system->windowList());
}

std::vector<WindowInfo> fromEntries(const std::vector<platform::WindowEntry>& entries) {
  std::vector<WindowInfo> out;
  out.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // An incomplete entry is dropped but still uses up its index: without the middle one of three,
    // the orders are 0 and 2.
    if (!e.number || !e.ownerPID || !e.bounds) continue;
    out.push_back({*e.number, *e.ownerPID, *e.bounds, e.layer.value_or(0), e.alpha.value_or(1.0),
                   static_cast<std::int64_t>(i)});
  }
  return out;
}

std::vector<WindowInfo> appWindows(std::int32_t pid, const std::vector<WindowInfo>& windows) {
  std::vector<WindowInfo> out;
  // The limits themselves fail: a window with alpha 0.01 or a width of 1 is left out.
  for (const auto& w : windows)
    if (w.pid == pid && w.layer == 0 && w.alpha > 0.01 && w.frame.width > 1 && w.frame.height > 1) out.push_back(w);
  return out;
}

}  // namespace WindowList

}  // namespace vossa::blocking

std::size_t std::hash<vossa::blocking::WindowInfo>::operator()(const vossa::blocking::WindowInfo& w) const {
  return vossa::hashValues(w.id, w.pid, w.frame, w.layer, w.alpha, w.order);
}
