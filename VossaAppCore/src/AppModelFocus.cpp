// Focus sessions, ending a source early and emergency exits. An ended source is remembered in the
// stored state (an ended occurrence, or the session's early end, and its Ultra Hard runs dropped),
// so the pass that follows no longer plans it.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaData/StoredKey.h>

#include <Foundation/WeekdayName.h>

#include <algorithm>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

using data::StoredKey;

// Whether the plan blocks firm or Ultra Hard for the focus session.
bool focusBindsInPlan(const domain::BlockPlan& plan, const UUID& focusID) {
  return std::any_of(plan.sources().begin(), plan.sources().end(), [&](const domain::ActiveSource& s) {
    return s.focusID() == focusID && s.strictness != domain::Strictness::gentle;
  });
}

}  // namespace VOSSA_FILE
}  // namespace

domain::FocusSetup AppModel::focusSetup() const {
  return domain::FocusSetup::opening(*focusMemory, *blocks, *lists);
}

void AppModel::startFocus(const domain::FocusSetup& setup) {
  executor_.assertMainThread();
  // The focus sheet opens from menus, hot keys, links and intents while a focus runs: a new session
  // may replace a gentle one, never one that firm or Ultra Hard mode holds.
  if (focus->has_value() && VOSSA_FILE::focusBindsInPlan(*plan, (*focus)->id)) return;

  focus.value_.set(setup.session(now->wall, UUID()));
  domain::FocusMemory memory = *focusMemory;
  memory.remember(setup);
  focusMemory.value_.set(memory);
  env_.store->set(VOSSA_FILE::StoredKey<domain::FocusSession>::focus(), *focus);
  env_.store->set(VOSSA_FILE::StoredKey<domain::FocusMemory>::focusMemory(), *focusMemory);
  refresh();
}

void AppModel::stopGentleFocus() {
  executor_.assertMainThread();
  if (!focus->has_value() || (*focus)->mode == domain::Mode::firm) return;
  domain::FocusSession stopped = **focus;
  stopped.endedEarlyAt = now->wall;
  focus.value_.set(stopped);
  env_.store->set(VOSSA_FILE::StoredKey<domain::FocusSession>::focus(), *focus);
  refresh();
}

void AppModel::endSource(const domain::ActiveSource& source) {
  const Date wall = now->wall;
  if (const auto* b = source.kind.asBlock()) {
    if (std::optional<domain::EndedOccurrence> ended = domain::EndEarly::endedOccurrence(source, wall)) {
      endedOccurrences.value_.modify([&](std::vector<domain::EndedOccurrence>& all) { all.push_back(*ended); });
      env_.store->set(VOSSA_FILE::StoredKey<std::vector<domain::EndedOccurrence>>::endedOccurrences(),
                      *endedOccurrences);
    }
    const UUID id = b->id;
    auto ofBlock = [&](const domain::UltraHardRun& r) { return r.source.asBlock() && r.source.asBlock()->id == id; };
    if (std::any_of(runs->begin(), runs->end(), ofBlock)) {
      runs.value_.modify([&](std::vector<domain::UltraHardRun>& all) { std::erase_if(all, ofBlock); });
    }
  } else if (const auto* f = source.kind.asFocus()) {
    if (focus->has_value() && (*focus)->id == f->id) {
      domain::FocusSession ended = **focus;
      ended.endedEarlyAt = wall;
      focus.value_.set(ended);
      env_.store->set(VOSSA_FILE::StoredKey<domain::FocusSession>::focus(), *focus);
      const UUID id = f->id;
      auto ofFocus = [&](const domain::UltraHardRun& r) { return r.source.asFocus() && r.source.asFocus()->id == id; };
      if (std::any_of(runs->begin(), runs->end(), ofFocus)) {
        runs.value_.modify([&](std::vector<domain::UltraHardRun>& all) { std::erase_if(all, ofFocus); });
      }
    }
  }
  // The Focus filter ends with the system's Focus, not here.
  env_.store->set(VOSSA_FILE::StoredKey<std::vector<domain::UltraHardRun>>::ultraHardRuns(), *runs);
}

void AppModel::endEarly(const domain::ActiveSource& source) {
  executor_.assertMainThread();
  if (!domain::EndEarly::isOffered(source.strictness)) return;
  endSource(source);
  record(domain::ActivityEvent::endedEarly(source.name, now->wall));
  toast.set(Toast(copy::Copy::Toasts::endedEarly(source.name)));
  refresh();
}

bool AppModel::useEmergencyExit(const domain::ActiveSource& source) {
  executor_.assertMainThread();
  if (source.strictness != domain::Strictness::ultraHard) return false;
  domain::EmergencyExitLedger next = *ledger;
  if (!next.use(now->wall, env_.calendar())) return false;
  ledger.value_.set(next);
  env_.secure->setEmergencyExitLedger(*ledger);

  endSource(source);
  record(domain::ActivityEvent::emergencyExit(source.name, now->wall));
  refresh();

  std::optional<std::string> backAt;
  if (std::optional<UUID> id = source.blockID()) {
    if (std::optional<domain::Block> b = block(*id)) {
      if (auto next = b->schedule.nextOccurrenceAfter(now->wall, env_.calendar())) {
        backAt = relativePhrase(next->start());
      }
    }
  }
  toast.set(Toast(copy::Copy::Toasts::emergencyExit(source.name, backAt)));
  changed.emit();
  return true;
}

std::string AppModel::relativePhrase(Date date) const {
  const Calendar calendar = env_.calendar();
  const Locale locale = env_.locale();
  const std::string time = copy::Format::time(date, locale, calendar.timeZone());
  const Date today = now->wall;
  if (calendar.isDate(date, today)) return copy::Copy::When::at(time);
  std::optional<Date> tomorrow = calendar.date(Calendar::Component::day, 1, today);
  if (tomorrow && calendar.isDate(date, *tomorrow)) return copy::Copy::When::tomorrow(time);
  return copy::Copy::When::on(weekdayName(date, locale, calendar.timeZone()), time);
}

}  // namespace vossa::appcore
