// The reconcile pass and the boundary timer.
#include <VossaAppCore/AppModel.h>

#include <VossaData/StoredKey.h>

#include <DomainModel/BlockPlanner.h>

#include <algorithm>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

using data::StoredKey;

// An ended occurrence is dropped this long after it ended.
constexpr TimeInterval endedOccurrenceKept = 259'200;  // 3 days
// A finished focus session stays this long after its end.
constexpr TimeInterval finishedFocusKept = 86'400;
// Changes this far away or further are left to the heartbeat.
constexpr TimeInterval boundaryHorizon = 60;
// Added to the boundary timer's delay, and its tolerance.
constexpr TimeInterval boundaryDelay = 0.05;

// Live: started at or before the wall date, which lies before its end.
bool grantIsLive(const domain::UnlockGrant& grant, Date wall) {
  return grant.start <= wall && wall < grant.start + domain::duration(grant.window);
}

}  // namespace VOSSA_FILE
}  // namespace

void AppModel::tick() {
  executor_.assertMainThread();
  refresh();
}

void AppModel::refresh() {
  executor_.assertMainThread();
  domain::TrustedStep step = advanceTrustedTime();

  domain::BlockInput input = blockInput();
  input.apply(step);
  domain::BlockPlan next = domain::BlockPlanner::plan(input, *now, env_.calendar());

  tidyCommitments(next);
  noticeLedgerDate();
  assignPlan(std::move(next));

  writeKeepAlive(false);
  lookAtLoginItems();
  planNotifications();
  recordScreenTime(std::nullopt);
  checkBreatheBreak();
  scheduleNextTick();
  if (onRefresh) onRefresh();
  changed.emit();
}

domain::TrustedStep AppModel::advanceTrustedTime() {
  domain::MonotonicReading reading = env_.clocks->monotonic();
  Date wall = env_.clocks->now();
  domain::TrustedStep step = domain::TrustedTimeline::advance(checkpoint_, reading, wall);
  checkpoint_ = step.checkpoint;
  env_.store->set(data::StoredKey<domain::TrustedCheckpoint>::trustedCheckpoint(), *checkpoint_);
  now.value_.set(step.now);
  return step;
}

void AppModel::tidyCommitments(const domain::BlockPlan& next) {
  Date wall = now->wall;
  if (next.runs() != *runs) {
    runs.value_.set(next.runs());
    env_.store->set(data::StoredKey<std::vector<domain::UltraHardRun>>::ultraHardRuns(), *runs);
  }

  auto notLive = [wall](const domain::UnlockGrant& g) { return !VOSSA_FILE::grantIsLive(g, wall); };
  if (std::any_of(grants->begin(), grants->end(), notLive)) {
    grants.value_.modify([&](std::vector<domain::UnlockGrant>& all) { std::erase_if(all, notLive); });
    env_.store->set(data::StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(), *grants);
  }

  // Dropped here only; the stored list keeps them until an operation next saves it.
  auto old = [wall](const domain::EndedOccurrence& e) { return e.endedAt < wall - VOSSA_FILE::endedOccurrenceKept; };
  if (std::any_of(endedOccurrences->begin(), endedOccurrences->end(), old)) {
    endedOccurrences.value_.modify([&](std::vector<domain::EndedOccurrence>& all) { std::erase_if(all, old); });
  }

  if (focus->has_value() && (*focus)->end() + VOSSA_FILE::finishedFocusKept < wall) {
    focus.value_.set(std::nullopt);
    env_.store->set(data::StoredKey<domain::FocusSession>::focus(), std::nullopt);
  }
}

void AppModel::noticeLedgerDate() {
  constexpr auto account = data::SecureStore::emergencyExitLedgerAccount;
  domain::EmergencyExitLedger next = *ledger;
  bool write = false;
  if (env_.secure->isUnreadable(account)) {
    // The keyring could not be read before; once it answers, what it holds joins what this run
    // knows, and the union is written back if the keyring lacked any of it.
    auto read = env_.secure->readResult<domain::EmergencyExitLedger>(account);
    if (read.status != data::SecureReadStatus::unavailable) {
      domain::EmergencyExitLedger stored = read.value.value_or(domain::EmergencyExitLedger{});
      next = next.merged(stored);
      write = next != stored;
    }
  }
  next.notice(now->wall, env_.calendar());
  if (next != *ledger) {
    ledger.value_.set(next);
    write = true;
  }
  if (write) env_.secure->setEmergencyExitLedger(*ledger);
}

void AppModel::assignPlan(domain::BlockPlan next) {
  if (plan.value_.set(std::move(next))) env_.blocking->refresh();
}

void AppModel::scheduleNextTick() {
  executor_.assertMainThread();
  timer_.cancel();
  domain::Moment at = *now;
  std::vector<TimeInterval> candidates;
  if (auto change = domain::BlockPlanner::nextWallChange(blockInput(), at.wall, env_.calendar())) {
    candidates.push_back(*change - at.wall);
  }
  for (const domain::UnlockGrant& g : *grants) candidates.push_back(g.start + domain::duration(g.window) - at.wall);
  if (plan->ultraHardEndsIn()) candidates.push_back(*plan->ultraHardEndsIn());
  if (focus->has_value() && (*focus)->end() > at.wall) candidates.push_back((*focus)->end() - at.wall);

  std::optional<TimeInterval> nearest;
  for (TimeInterval c : candidates) {
    if (c > 0 && (!nearest || c < *nearest)) nearest = c;
  }
  if (!nearest || *nearest >= VOSSA_FILE::boundaryHorizon) return;
  timer_ = executor_.oneShot(*nearest + VOSSA_FILE::boundaryDelay, VOSSA_FILE::boundaryDelay,
                             guarded(alive_, [this] { tick(); }));
}

}  // namespace vossa::appcore
