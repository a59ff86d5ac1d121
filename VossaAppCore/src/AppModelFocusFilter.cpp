// The app model's Focus filter and the words for a refused quit.
//
// The system's Focus hands its filter value in from outside at any time, so a firm filter can only
// grow: lists may be added to it and its mode stays firm until the filter is cleared, which only the
// end of the system Focus does.
#include <VossaAppCore/AppModel.h>

#include "AppModelKeys.h"

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <algorithm>

namespace vossa::appcore {

void AppModel::setFocusFilter(const std::vector<UUID>& listIDs, domain::Mode mode) {
  executor_.assertMainThread();
  std::vector<UUID> existing;
  for (const UUID& id : listIDs) {
    if (list(id)) existing.push_back(id);
  }
  if (existing.empty()) {
    clearFocusFilter();
    return;
  }

  const std::optional<domain::FocusFilter>& current = *focusFilter;
  domain::FocusFilter next{existing, mode, current ? current->startedAt : now->wall};
  if (current && current->mode == domain::Mode::firm) {
    next.mode = domain::Mode::firm;
    next.listIDs = current->listIDs;
    for (const UUID& id : existing) {
      if (std::find(next.listIDs.begin(), next.listIDs.end(), id) == next.listIDs.end()) next.listIDs.push_back(id);
    }
  }
  if (current == next) return;

  focusFilter.value_.set(next);
  env_.store->set(modelkeys::focusFilter(), *focusFilter);
  refresh();
}

void AppModel::clearFocusFilter() {
  executor_.assertMainThread();
  if (!focusFilter->has_value()) return;
  focusFilter.value_.set(std::nullopt);
  env_.store->set(modelkeys::focusFilter(), std::nullopt);
  refresh();
}

std::optional<std::string> AppModel::quitRefusalText() const {
  executor_.assertMainThread();
  return refusalWords([] { return copy::Copy::FocusFilter::quitRefused(); },
                      [](const std::string& name, bool ultraHard, const std::string& until) {
                        return copy::Copy::Blocking::quitRefused(name, ultraHard, until);
                      });
}

}  // namespace vossa::appcore
