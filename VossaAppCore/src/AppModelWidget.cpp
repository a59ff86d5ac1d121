// The widget snapshot: today's numbers, the lists and Blocks, and what the status widget shows now
// and at every change of the next day, worked out by stepping the planner forward on copies of the
// model's input, so the widgets stay right while the application is not asked.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>

#include <DomainModel/BlockPlanner.h>
#include <DomainModel/DayCounts.h>
#include <DomainModel/RawValue.h>

#include <algorithm>
#include <variant>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

using Snapshot = shared::WidgetSnapshot;

// The planner is stepped at most this often per snapshot, however many changes a day holds.
constexpr int maximumSteps = 96;
// How long an upcoming Block whose occurrence cannot be found is shown to last.
constexpr TimeInterval unknownOccurrenceLength = 3600;

Snapshot::Level level(domain::Strictness strictness) {
  switch (strictness) {
    case domain::Strictness::gentle: return Snapshot::Level::gentle;
    case domain::Strictness::firm: return Snapshot::Level::firm;
    case domain::Strictness::ultraHard: return Snapshot::Level::ultraHard;
  }
  // Reached only by a value outside the enumeration, since each named case returns above.
  return Snapshot::Level::gentle;
}

Snapshot::Look look(const domain::Look& look) {
  return Snapshot::Look{std::string(domain::rawValue(look.color)), std::string(domain::rawValue(look.symbol))};
}

// The names of the model's lists with these ids, in the ids' order; ids without a list are skipped.
std::vector<std::string> listNames(const std::vector<domain::AppList>& lists, const std::vector<UUID>& ids) {
  std::vector<std::string> names;
  for (const UUID& id : ids) {
    auto it = std::ranges::find_if(lists, [&](const domain::AppList& l) { return l.id == id; });
    if (it != lists.end()) names.push_back(it->name);
  }
  return names;
}

// Of the grants open at the date, the one that started last; the first in order on equal starts.
const domain::UnlockGrant* shownUnlock(const domain::BlockPlan& plan, Date date) {
  const domain::UnlockGrant* shown = nullptr;
  for (const domain::UnlockGrant& grant : plan.unlocks()) {
    // The start belongs to the grant and the end does not: one from 10:00 to 10:10 is shown at
    // 10:00 and no longer at 10:10.
    if (grant.start > date || grant.end() <= date) continue;
    if (!shown || grant.start > shown->start) shown = &grant;
  }
  return shown;
}

}  // namespace VOSSA_FILE
}  // namespace

// The first phase is the model's present plan, added without a comparison, so the list of phases
// is never empty when later states are compared with its last one. The lists, Blocks and numbers
// further down describe the present only; the phases alone look ahead.
shared::WidgetSnapshot AppModel::widgetSnapshot(bool isRunning) {
  using VOSSA_FILE::Snapshot;
  const Calendar calendar = env_.calendar();
  // The model's own moment is used, not a fresh reading of the clock, because the present plan
  // goes with it.
  const domain::Moment start = *now;
  const Date horizon = start.wall + widgetHorizon;

  Snapshot snapshot;
  snapshot.writtenAt = start.wall;
  snapshot.isRunning = isRunning;
  snapshot.blockCount = static_cast<std::int64_t>(blocks->size());

  // The planner runs forward on a copy of its input, carrying its own Ultra Hard runs from step to
  // step; the model's plan, moment and input stay as they are.
  snapshot.phases.push_back(Snapshot::Phase{start.wall, widgetState(*plan, start)});
  // The runs come from the present plan, so the first step forward continues the Ultra Hard runs
  // that are on now.
  domain::BlockInput input = blockInput();
  input.runs = plan->runs();
  domain::Moment moment = start;
  domain::BlockPlan current = *plan;
  for (int step = 0; step < VOSSA_FILE::maximumSteps; ++step) {
    std::optional<Date> change = domain::BlockPlanner::nextWallChange(input, moment.wall, calendar);
    // The plan gives this end as seconds left, so it is added to the wall time the plan was made
    // for. The earlier of the two changes wins: with a change in 1800 seconds and 600 seconds
    // left, the next step is 600 seconds ahead.
    if (const std::optional<double>& endsIn = current.ultraHardEndsIn(); endsIn && *endsIn > 0) {
      const Date ultraHardEnd = moment.wall + *endsIn;
      change = change ? std::min(*change, ultraHardEnd) : ultraHardEnd;
    }
    // A change that is not later than the moment would repeat the same step, so it ends the loop.
    // One exactly at the horizon is still taken.
    if (!change || *change <= moment.wall || *change > horizon) break;
    // This must be set before the moment is replaced: the last look of the coming plan is the
    // trusted time of the step before it.
    input.lastLook = moment.trusted;
    input.clockSteady = true;
    // Both times move by the same amount, counted from the start and not from the last step. A
    // change 5400 seconds ahead gets the starting trusted time plus 5400, however many steps led
    // there.
    moment = domain::Moment{*change, start.trusted + (*change - start.wall)};
    current = domain::BlockPlanner::plan(input, moment, calendar);
    // The next step needs the runs this plan has just worked out; with the old ones it would plan
    // from a state already left behind.
    input.runs = current.runs();
    Snapshot::State state = widgetState(current, moment);
    // A change that leaves the widget looking the same adds no phase, though it does use up one of
    // the steps.
    if (state != snapshot.phases.back().state) snapshot.phases.push_back(Snapshot::Phase{*change, std::move(state)});
  }

  snapshot.horizon = horizon;
  snapshot.days = widgetDays();
  snapshot.breathe = Snapshot::Breath{std::string(domain::rawValue(settings->style)),
                                      static_cast<std::int64_t>(domain::rawValue(settings->length))};
  snapshot.focusMinutes = domain::minutes(focusSetup().duration);
  for (const domain::AppList& l : *lists) {
    snapshot.lists.push_back(Snapshot::ListItem{l.id, l.name, VOSSA_FILE::look(l.look)});
  }
  for (const domain::Block& b : *blocks) {
    // Both this and the level below are those of the present moment; the steps above don't touch
    // the model's plan or the start.
    const bool running = std::ranges::any_of(
        plan->sources(), [&](const domain::ActiveSource& s) { return s.blockID() == b.id; });
    snapshot.blocks.push_back(Snapshot::BlockItem{b.id, b.name, VOSSA_FILE::look(b.look),
                                                  VOSSA_FILE::level(b.strictness(start)), b.isEnabled, running});
  }
  return snapshot;
}

// The plan and the moment are the caller's and may lie ahead, while the Blocks, lists, Focus
// session and Focus filter are the model's present ones. The status is tried case by case, and
// what is left over means that nothing runs or is coming up.
shared::WidgetSnapshot::State AppModel::widgetState(const domain::BlockPlan& forPlan,
                                                    const domain::Moment& moment) const {
  using VOSSA_FILE::Snapshot;
  const Calendar calendar = env_.calendar();
  const domain::NowStatus status =
      domain::StatusResolver::now(forPlan, *blocks, *focus, *focusFilter, moment, calendar);

  if (const auto* running = status.as<domain::NowStatus::Blocks>()) {
    const auto& sources = forPlan.sources();
    auto source = std::ranges::find_if(
        sources, [&](const domain::ActiveSource& s) { return s.blockID() == running->primaryBlockID; });
    const bool hasSource = source != sources.end();
    // The source and the Block are looked up apart, and either can be missing. The name then falls
    // back to the first one in the status and at last to an empty string, the look is left out,
    // and the start becomes the moment asked about.
    std::optional<domain::Block> primary = block(running->primaryBlockID);
    std::string name = primary ? primary->name : (running->names.empty() ? std::string() : running->names.front());
    std::optional<Snapshot::Unlock> unlock;
    if (const domain::UnlockGrant* grant = VOSSA_FILE::shownUnlock(forPlan, moment.wall)) {
      unlock = Snapshot::Unlock{this->name(grant->target), grant->end()};
    }
    return Snapshot::State::block(Snapshot::Running(
        std::move(name), running->names, primary ? std::optional(VOSSA_FILE::look(primary->look)) : std::nullopt,
        hasSource ? source->interval.start() : moment.wall,
        hasSource && source->ultraHardUntil ? *source->ultraHardUntil : running->until,
        VOSSA_FILE::level(running->strictness), {}, std::move(unlock)));
  }
  if (const auto* f = status.as<domain::NowStatus::Focus>()) {
    const domain::FocusSession& session = f->session;
    return Snapshot::State::focus(Snapshot::Running(copy::Copy::focusName(), std::nullopt, std::nullopt,
                                                    session.startedAt, session.end(),
                                                    VOSSA_FILE::level(session.strictness()),
                                                    VOSSA_FILE::listNames(*lists, session.listIDs)));
  }
  if (const auto* filter = status.as<domain::NowStatus::FocusFilterCase>()) {
    // A Focus filter has a start but no known end, so the end stays empty.
    return Snapshot::State::focusFilter(Snapshot::Running(filter->name, std::nullopt, std::nullopt, filter->since,
                                                          std::nullopt, VOSSA_FILE::level(filter->strictness),
                                                          VOSSA_FILE::listNames(*lists, filter->listIDs)));
  }
  if (const auto* next = status.as<domain::NowStatus::Next>()) {
    // The assumed length holds unless the Block is found and its schedule has an occurrence around
    // the start; then that occurrence's real end replaces it.
    Date end = next->startsAt + VOSSA_FILE::unknownOccurrenceLength;
    auto upcoming = std::ranges::find_if(*blocks, [&](const domain::Block& b) { return b.id == next->blockID; });
    if (upcoming != blocks->end()) {
      if (auto occurrence = upcoming->schedule.occurrenceContaining(next->startsAt, calendar)) end = occurrence->end();
    }
    return Snapshot::State::next(Snapshot::Upcoming{next->name, VOSSA_FILE::look(next->look), next->startsAt, end,
                                                    VOSSA_FILE::level(next->strictness)});
  }
  // Nothing runs and nothing is coming up; a model without Blocks is told apart from one whose
  // Blocks have nothing scheduled.
  return blocks->empty() ? Snapshot::State::noBlocks() : Snapshot::State::nothingScheduled();
}

// Gives up to seven days, the oldest first and today last; the list is empty if the calendar finds
// no start for today.
std::vector<shared::WidgetSnapshot::Day> AppModel::widgetDays() const {
  const Calendar calendar = env_.calendar();
  std::vector<shared::WidgetSnapshot::Day> days;
  std::optional<Date> today = calendar.startOfDay(now->wall);
  if (!today) return days;
  for (int offset = -6; offset <= 0; ++offset) {
    // Stepping by calendar days and not by 86400 seconds keeps each date at a start of day, even
    // across a day of 23 or 25 hours. A day that can't be worked out is left out.
    std::optional<Date> day = calendar.date(Calendar::Component::day, offset, *today);
    if (!day) continue;
    const domain::DayCounts counts = domain::Counters::counts(*events, *day, calendar);
    days.push_back(shared::WidgetSnapshot::Day{*day, counts.breaths, counts.minutesBreathed(), counts.stayedOff});
  }
  return days;
}

}  // namespace vossa::appcore
