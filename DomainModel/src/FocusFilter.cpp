#include <DomainModel/FocusFilter.h>

#include <Foundation/Hash.h>

#include "ContentResolution.h"

#include <algorithm>

namespace vossa::domain {

DateInterval FocusFilter::interval(Date date) const {
  const Date open = Date::distantFuture();
  Date start = std::min(date, startedAt);
  // A stored start or a wall clock past the open end must not make an interval that ends before
  // it starts.
  if (!(start <= open)) start = open;
  return DateInterval(start, open);
}

BlockContent FocusFilter::content(const AppListsByID& lists) const {
  return contentresolution_detail::resolve({}, {}, listIDs, lists);
}

FocusFilter FocusFilter::fromJSON(const json::Decoder& d) {
  FocusFilter f;
  f.listIDs = d.decode<std::vector<UUID>>("listIDs");
  f.mode = d.decode<Mode>("mode");
  f.startedAt = d.decode<Date>("startedAt");
  return f;
}

void FocusFilter::toJSON(json::Encoder& e) const {
  e.encode("listIDs", listIDs);
  e.encode("mode", mode);
  e.encode("startedAt", startedAt);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::FocusFilter>::operator()(const vossa::domain::FocusFilter& f) const noexcept {
  std::size_t h = f.listIDs.size();
  for (const auto& id : f.listIDs) vossa::hashCombine(h, id);
  vossa::hashCombine(h, f.mode, f.startedAt);
  return h;
}
