// The app model's construction, start, quit and derived views.
#include <VossaAppCore/AppModel.h>

#include "AppModelKeys.h"

#include <VossaCopy/Copy.h>
#include <VossaData/StoredKey.h>

#include <DomainModel/BlockPlanner.h>

#include <algorithm>
#include <cmath>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

using data::StoredKey;

// Events older than this are deleted from the store at start.
constexpr TimeInterval storeKeepsEvents = 7'776'000;  // 90 days
// Events younger than this are held in memory.
constexpr TimeInterval memoryKeepsEvents = 3'024'000;  // 35 days
// A wall clock this far ahead of the trusted timeline is not trusted to prune by.
constexpr TimeInterval pruneClockSlack = 86'400;

constexpr TimeInterval heartbeatInterval = 60;
constexpr TimeInterval heartbeatTolerance = 5;

}  // namespace VOSSA_FILE
}  // namespace

std::string displayName(domain::ReadyMadeListID id) {
  namespace ReadyMade = copy::Copy::ReadyMade;
  switch (id) {
    case domain::ReadyMadeListID::social: return ReadyMade::social();
    case domain::ReadyMadeListID::chat: return ReadyMade::chat();
    case domain::ReadyMadeListID::video: return ReadyMade::video();
    case domain::ReadyMadeListID::news: return ReadyMade::news();
    case domain::ReadyMadeListID::games: return ReadyMade::games();
  }
  // Reached only by a value outside the five enumerators. The switch has no default, so a compiler
  // can warn when a new one lacks a case.
  return ReadyMade::social();
}

bool UltraHardHold::matches(const UltraHardHold& other) const {
  // Both dates must lie less than two seconds apart: ends 1.5 seconds apart match if the starts do
  // too, ends exactly 2.0 apart do not. Matching does not chain: offsets 0, 1.5 and 3 match
  // pairwise as neighbours, but the first and last do not.
  return std::abs(until - other.until) < 2.0 && std::abs(started - other.started) < 2.0;
}

// `now` and `health` read from `env` before it is moved into env_. Members are initialised in
// declaration order, so both must stay declared ahead of env_, or they would read a moved-from
// environment.
AppModel::AppModel(AppEnvironment env, MainExecutor& executor)
    : now(domain::Moment{env.clocks->now(), domain::TrustedInstant::zero}),
      health(env.blocking->health()),
      env_(std::move(env)),
      executor_(executor) {
  executor_.assertMainThread();
}

// The comparison leaves a policy alone that another model has set on the same service since.
AppModel::~AppModel() {
  executor_.assertMainThread();
  // The service holds the policy weakly already; dropping the callback as well frees what it holds.
  if (env_.blocking->policy() == this) env_.blocking->setPolicy(nullptr);
}

void AppModel::start(bool relaunched) {
  executor_.assertMainThread();
  // A second call would load the store again over the live state, so it ends here.
  if (started_) return;
  started_ = true;

  // The order counts: pruneAndLoadEvents needs checkpoint_ from loadStoredState and firstUse_ from
  // loadLedger, and the first pass needs all of them.
  loadStoredState();
  loadLedger();
  pruneAndLoadEvents();
  registerWithServices();
  // Read again once the change handler is in place, because the value the constructor took may be
  // out of date by now.
  health.value_.set(env_.blocking->health());
  if (env_.setup) helper.value_.set(env_.setup->helperState());

  refresh();

  relaunchedAfterQuit.value_.set(relaunched);
  if (relaunched) announceRelaunch();

  // The service starts only after the first pass has run over the loaded state.
  env_.blocking->start();

  startScreenTime();
  armHeartbeat();
  askNotificationPermission();
  changed.emit();
}

void AppModel::loadStoredState() {
  data::VossaStore& store = *env_.store;
  blocks.value_.set(store.loadBlocks());
  lists.value_.set(store.loadLists());

  focus.value_.set(store.value(data::StoredKey<domain::FocusSession>::focus()));
  grants.value_.set(store.value(data::StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants())
                        .value_or(std::vector<domain::UnlockGrant>{}));
  endedOccurrences.value_.set(store.value(data::StoredKey<std::vector<domain::EndedOccurrence>>::endedOccurrences())
                                  .value_or(std::vector<domain::EndedOccurrence>{}));
  runs.value_.set(store.value(data::StoredKey<std::vector<domain::UltraHardRun>>::ultraHardRuns())
                      .value_or(std::vector<domain::UltraHardRun>{}));
  // Stays empty when nothing is stored, as do focus and focusFilter; wallClockFarAhead then has
  // nothing to compare with and answers false.
  checkpoint_ = store.value(data::StoredKey<domain::TrustedCheckpoint>::trustedCheckpoint());
  screenTime.value_.set(store.value(data::StoredKey<domain::ScreenTime>::screenTime()).value_or(domain::ScreenTime{}));
  settings.value_.set(store.value(MacSettings::key()).value_or(MacSettings{}));
  focusMemory.value_.set(store.value(data::StoredKey<domain::FocusMemory>::focusMemory())
                             .value_or(domain::FocusMemory({}, domain::FocusSession::Duration::medium, true)));
  focusFilter.value_.set(store.value(modelkeys::focusFilter()));
  lastUnlockWindow.value_.set(
      store.value(data::StoredKey<domain::UnlockWindow>::lastUnlockWindow()).value_or(domain::UnlockWindow::ten));
}

void AppModel::loadLedger() {
  // A keyring that cannot be read yet (locked at login) reads as empty here; the pass reads again
  // until it answers and then merges, so exits already used are never offered again.
  auto read = env_.secure->readResult<domain::EmergencyExitLedger>(data::SecureStore::emergencyExitLedgerAccount);
  ledger.value_.set(read.value.value_or(domain::EmergencyExitLedger{}));

  firstUse_ = env_.store->value(modelkeys::firstUse());
  bypassNotedAt_ = env_.store->value(modelkeys::bypassNoted());
  switchNotifiedAt_ = env_.store->value(modelkeys::switchNotified());
}

bool AppModel::wallClockFarAhead(Date wall) const {
  if (!checkpoint_) return false;
  domain::MonotonicReading reading = env_.clocks->monotonic();
  // Time since boot can only be compared within one boot. After a restart the checkpoint gives no
  // evidence, so the wall clock is accepted.
  if (reading.bootID != checkpoint_->bootID) return false;
  // Where the wall clock should be, going by the time that really passed. With a checkpoint taken
  // 1,000 seconds after boot and a reading of 4,600 now, that is the checkpoint's wall time plus
  // 3,600; only a clock more than another 86,400 seconds ahead counts as far ahead.
  Date expected = checkpoint_->wall + (reading.sinceBoot - checkpoint_->sinceBoot);
  return wall - expected > VOSSA_FILE::pruneClockSlack;
}

void AppModel::pruneAndLoadEvents() {
  Date launch = env_.clocks->now();
  if (!firstUse_) {
    firstUse_ = launch;
    env_.store->set(modelkeys::firstUse(), launch);
  }
  // A clock set a year ahead would put the cutoff some nine months into the future and delete
  // every genuine event, so pruning is skipped for this start.
  if (!wallClockFarAhead(launch)) env_.store->pruneEvents(launch - VOSSA_FILE::storeKeepsEvents);
  // No pass has run yet, so `now` still holds the wall time the constructor read.
  events.value_.set(env_.store->events(now->wall - VOSSA_FILE::memoryKeepsEvents));
}

void AppModel::registerWithServices() {
  env_.blocking->setPolicy(this);
  // The callback captures this, and the destructor clears only the policy, so a callback left on
  // the service depends on alive_.
  env_.blocking->onHealthChange = guarded(alive_, [this](const blocking::BlockingHealth& next) {
    executor_.assertMainThread();
    health.value_.set(next);
    if (onRefresh) onRefresh();
    changed.emit();
  });
  if (env_.setup) {
    env_.setup->setOnAppChange(guarded(alive_, [this] {
      executor_.assertMainThread();
      // The guard reports each change of the bundle it handled; only a deliberate removal that was
      // let go counts as a bypass.
      if (env_.setup->appReleased()) noteBypassUnlessNoted();
      lastKeepAlive_.reset();
      writeKeepAlive(false);
      changed.emit();
    }));
  }
}

void AppModel::armHeartbeat() {
  heartbeat_ = executor_.repeating(VOSSA_FILE::heartbeatInterval, VOSSA_FILE::heartbeatTolerance,
                                   guarded(alive_, [this] { tick(); }));
}

void AppModel::askNotificationPermission() {
  // Start does not wait for the answer: it arrives through the queue, after start has returned.
  executor_.post(alive_, [this] {
    // Guarded a second time because the token given to post covers the posted task, while the
    // answer may come long after that task has ended.
    env_.notifier->permission(guarded(alive_, [this](NotificationPermission answer) {
      executor_.assertMainThread();
      notificationPermission.value_.set(answer);
      changed.emit();
    }));
  });
}

void AppModel::prepareToQuit() {
  executor_.assertMainThread();
  std::optional<domain::ScreenTimeEvent> stopped;
  stopped.emplace(domain::ScreenTimeEvent::Stopped{env_.clocks->now()});
  // Recorded ahead of the last pass, so that pass already sees the stop. The blocking service is
  // stopped only after the pass and the keep-alive write.
  recordScreenTime(stopped);
  refresh();
  writeKeepAlive(true);
  env_.blocking->stop();
  changed.emit();
}

void AppModel::record(const domain::ActivityEvent& event) {
  executor_.assertMainThread();
  env_.store->append(event);
  // Added at the end, so the latest record stays last: checkBreatheBreak walks the events
  // backwards and takes the first breath it meets as the latest.
  events.value_.modify([&](std::vector<domain::ActivityEvent>& all) { all.push_back(event); });
  changed.emit();
}

domain::BlockInput AppModel::blockInput() const {
  // The values are given by position, so their order must follow BlockInput. They are read at the
  // moment of the call, which is why an edit changes memory before it asks for a pass.
  return domain::BlockInput{*blocks,
                            *lists,
                            *focus,
                            *grants,
                            *endedOccurrences,
                            *runs,
                            std::nullopt,
                            false,
                            env_.alwaysOpen(),
                            copy::Copy::focusName(),
                            *focusFilter,
                            copy::Copy::FocusFilter::name()};
}

domain::NowStatus AppModel::nowStatus() const {
  // The plan comes from the last pass while the Blocks are the current ones, so after an edit the
  // two agree only once refresh() has run.
  return domain::StatusResolver::now(*plan, *blocks, *focus, *focusFilter, *now, env_.calendar());
}

std::map<UUID, domain::BlockStatus> AppModel::blockStatuses() const {
  return domain::StatusResolver::blockStatuses(*blocks, *plan, now->wall, env_.calendar());
}

std::vector<domain::Block> AppModel::sortedBlocks() const {
  return domain::StatusResolver::sorted(*blocks, blockStatuses());
}

domain::AppListsByID AppModel::listsByID() const {
  domain::AppListsByID byID;
  // Should two lists share an id, emplace keeps the first, the same one list(id) finds.
  for (const domain::AppList& l : *lists) byID.emplace(l.id, l);
  return byID;
}

std::optional<domain::Block> AppModel::block(const UUID& id) const {
  auto it = std::find_if(blocks->begin(), blocks->end(), [&](const domain::Block& b) { return b.id == id; });
  if (it == blocks->end()) return std::nullopt;
  // Hands out a copy, so callers such as setEnabled can change it freely; the model changes only
  // if save() accepts the result.
  return *it;
}

std::optional<domain::AppList> AppModel::list(const UUID& id) const {
  auto it = std::find_if(lists->begin(), lists->end(), [&](const domain::AppList& l) { return l.id == id; });
  if (it == lists->end()) return std::nullopt;
  return *it;
}

int AppModel::emergencyExitsLeft() const {
  // Made signed before the subtraction: with one exit more used than perMonth allows, the
  // difference is -1 and the answer 0, where an unsigned type would wrap to a huge number.
  auto used = static_cast<long long>(ledger->usedThisMonth(now->wall, env_.calendar()));
  return static_cast<int>(std::max<long long>(0, domain::EmergencyExitLedger::perMonth - used));
}

domain::DayCounts AppModel::today() const { return domain::Counters::counts(*events, now->wall, env_.calendar()); }

TimeInterval AppModel::screenTimeToday() const { return screenTime->total(now->wall, env_.calendar()); }

domain::QuitDecision AppModel::quitDecision() const { return domain::QuitPolicy::evaluate(*plan, *now); }

domain::InsightsSummary AppModel::insights(domain::InsightsRange range) const {
  // Works on the events in memory, which at start reach back only as far as memoryKeepsEvents, not
  // on the longer history in the store.
  return domain::Insights::summary(*events, range, now->wall, env_.calendar(), firstUse_);
}

}  // namespace vossa::appcore
