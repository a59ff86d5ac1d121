#pragma once
// The planner's largest input as an app model meets it: each Block, the focus session and the
// Focus filter naming all 20 lists, moved to 10:00 on the kit's launch day (when every Block has
// begun) and stored in the kit, ready for the model's start. Shared by the app model's benchmarks.

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaData/StoredKey.h>

#include "../../../DomainModel/bench/support/MaximalInput.h"

namespace vossa::appcore::benchmodel {

// From the kit's launch (08:59:30 on a Monday) to 10:00.
inline constexpr TimeInterval untilTen = 3630;

// Stores the lists, Blocks, focus session and Focus filter; the grants are moved to the new moment
// and handed back unstored, for the caller to store or replace. The caller advances the kit.
inline domain::BlockInput storeMaximalInput(modeltest::AppModelKit& kit) {
  domain::BlockInput input = domain::benchinput::maximalInput(20, false);
  const TimeInterval shift = kit.origin + untilTen - domain::benchinput::benchNow;
  for (const auto& list : input.lists) kit.store->save(list);
  for (const auto& block : input.blocks) kit.store->save(block);
  for (auto& grant : input.grants) grant.start = grant.start + shift;
  input.focus->startedAt = input.focus->startedAt + shift;
  kit.store->set(data::StoredKey<domain::FocusSession>::focus(), *input.focus);
  input.focusFilter->startedAt = input.focusFilter->startedAt + shift;
  kit.store->set(data::StoredKey<domain::FocusFilter>("focusFilter"), *input.focusFilter);
  return input;
}

}  // namespace vossa::appcore::benchmodel
