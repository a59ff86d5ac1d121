/*
 * Turns one reading of the app model into the plain values the Today page shows. The constructor
 * makes a Context, which fixes the moment, calendar and locale, and hands it to helpers for the
 * greeting, the current state, the day's rows and the screen-time sentence, so that these agree on
 * what time it is. The current state, when Blocks run, and the day's rows both look into the
 * plan's sources. Nothing is updated afterwards: a later moment needs a new object.
 */
#include <VossaFeatures/Today/TodayContent.h>

#include <VossaFeatures/Phrasing.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/ScreenTime.h>
#include <DomainModel/StatusResolver.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Calendar.h>
#include <Foundation/DateText.h>
#include <Foundation/Text.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <algorithm>
#include <cstddef>
#include <set>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Format = copy::Format;
using Now = TodayContent::Now;
using DayRow = TodayContent::DayRow;
using Tag = DayRow::Tag;

// What one build reads more than once: the moment, the calendar and the texts' locale and zone.
struct Context {
  // Members are initialised in the order they are declared below, and some read earlier ones: wall
  // needs moment, locale needs phrasing, and hour needs calendar and wall. Reordering the
  // declarations would read a member before it is set. An hour the calendar cannot give becomes 0,
  // which the greeting counts as evening.
  explicit Context(const appcore::AppModel& model)
      : model(model),
        phrasing(model),
        moment(*model.now),
        wall(moment.wall),
        calendar(model.env().calendar()),
        locale(phrasing.locale()),
        hour(calendar.component(Calendar::Component::hour, wall).value_or(0)),
        firstDay(model.isFirstDay()) {}

  std::string time(Date date) const { return Format::time(date, locale, calendar.timeZone()); }

  // Held by reference, so a Context must not outlive the model it was made from.
  const appcore::AppModel& model;
  const Phrasing phrasing;
  const domain::Moment moment;
  const Date wall;
  const Calendar calendar;
  const Locale locale;
  const int hour;
  const bool firstDay;
};

// Both ends of each range count: 11 is still morning, 12 and 17 are afternoon, and 18 through 4
// falls to the evening texts. On the first day the same hours pick the first-use wording.
std::string greeting(const Context& c) {
  namespace Today = Copy::Today;
  if (c.hour >= 5 && c.hour <= 11) return c.firstDay ? Today::firstMorning() : Today::morning();
  if (c.hour >= 12 && c.hour <= 17) return c.firstDay ? Today::firstAfternoon() : Today::afternoon();
  return c.firstDay ? Today::firstEvening() : Today::evening();
}

// The names of the lists that still exist, in the order given.
std::vector<std::string> listNames(const appcore::AppModel& model, const std::vector<UUID>& ids) {
  std::vector<std::string> names;
  // An id without a list is skipped, so the result can be shorter than ids, or empty.
  for (const UUID& id : ids)
    if (std::optional<domain::AppList> list = model.list(id)) names.push_back(list->name);
  return names;
}

// The open unlock that started last; of equal starts the first in the model's list.
std::optional<domain::UnlockGrant> latestOpenUnlock(const appcore::AppModel& model, Date wall) {
  std::optional<domain::UnlockGrant> latest;
  for (const domain::UnlockGrant& grant : *model.grants)
    if (grant.isActive(wall) && (!latest || grant.start > latest->start)) latest = grant;
  return latest;
}

// Names and strictness come from the status, the look from the model's Block and the start from
// the plan, with a fallback where the primary Block is not found.
Now::Blocks runningBlocks(const Context& c, const domain::NowStatus::Blocks& status) {
  const appcore::AppModel& model = c.model;
  Now::Blocks out{.names = status.names, .blockID = status.primaryBlockID, .strictness = status.strictness};
  // A primary Block deleted since the plan was made keeps a neutral look.
  out.look = domain::Look{domain::IdentityColor::periwinkle, domain::IdentitySymbol::sun};
  if (std::optional<domain::Block> block = model.block(status.primaryBlockID)) out.look = block->look;
  const auto& sources = model.plan->sources();
  const auto primary = std::ranges::find_if(
      sources, [&](const domain::ActiveSource& source) { return source.blockID() == status.primaryBlockID; });
  // Without a source for the primary Block, the run is shown as starting at this moment.
  out.start = primary != sources.end() ? primary->interval.start() : c.wall;
  // A source's ultraHardUntil, where set, replaces the status's own end, whichever of the two is
  // later.
  out.until = primary != sources.end() && primary->ultraHardUntil ? *primary->ultraHardUntil : status.until;
  out.unlock = latestOpenUnlock(model, c.wall);
  return out;
}

Now nowCase(const Context& c) {
  const appcore::AppModel& model = c.model;
  const domain::NowStatus status = model.nowStatus();
  if (const auto* focus = status.as<domain::NowStatus::Focus>())
    return Now::Focus{focus->session, listNames(model, focus->session.listIDs)};
  if (const auto* blocks = status.as<domain::NowStatus::Blocks>()) return runningBlocks(c, *blocks);
  if (const auto* filter = status.as<domain::NowStatus::FocusFilterCase>())
    return Now::FocusFilterCase{filter->name, listNames(model, filter->listIDs), filter->strictness};
  if (const auto* next = status.as<domain::NowStatus::Next>()) return Now::Next{next->name, next->look, next->startsAt};
  // Reached when the status is none of the cases above. An empty list of Blocks is told apart from
  // Blocks that exist but have nothing coming up.
  if (model.blocks->empty()) return Now::NoBlocks{};
  return Now::NothingThisWeek{};
}

// Whether the log holds an ended-early event of the name at or after the date.
bool endedEarlySince(const appcore::AppModel& model, const std::string& name, Date since) {
  return std::ranges::any_of(*model.events, [&](const domain::ActivityEvent& event) {
    const auto* ended = event.as<domain::ActivityEvent::EndedEarly>();
    // Events are matched by name, not by id, and one exactly at the given date counts.
    return ended && ended->at >= since && text::canonicallyEqual(ended->name, name);
  });
}

// Today's row of one enabled Block, paired with the start it sorts by.
std::pair<DayRow, Date> dayRow(const Context& c, const domain::Block& block, bool running) {
  const domain::Schedule& schedule = block.schedule;
  std::optional<DateInterval> occurrence;
  // A running Block may have begun yesterday. At 01:00 a window from 22:00 to 06:00 gives the
  // occurrence that started last evening, so its row sorts ahead of those starting today.
  if (running) occurrence = schedule.occurrenceContaining(c.wall, c.calendar);
  Date start = c.wall;
  Date end = c.wall;
  if (occurrence) {
    start = occurrence->start();
    end = occurrence->end();
  } else {
    // Today's window at its nominal length: a window that passes midnight, or whose start equals
    // its end, lasts into tomorrow.
    start = schedule.startTime().on(c.wall, c.calendar).value_or(c.wall);
    // Minutes become seconds here: a start at 22:00 with 480 nominal minutes adds 28800 seconds
    // and ends at 06:00 tomorrow.
    end = start + static_cast<double>(schedule.nominalMinutes()) * 60;
  }

  Tag tag = Tag::done();
  // The order matters: running wins over the clock, and the end is tested before the start. For a
  // window from 9:00 to 10:00 that is not running, 10:00 sharp is already past, 9:00 sharp is
  // inside it, and 8:59 is still ahead and shows the mode.
  if (running) {
    tag = Tag::now();
  } else if (end <= c.wall) {
    tag = endedEarlySince(c.model, block.name, start) ? Tag::endedEarly() : Tag::done();
  } else if (start <= c.wall) {
    tag = Tag::endedEarly();  // its window runs, yet it does not
  } else {
    tag = Tag::mode(block.strictness(c.moment));
  }

  DayRow row{.id = block.id, .name = block.name, .tone = design::tone(block.look.color), .tag = tag};
  if (const auto* range = schedule.window.asRange()) {
    // The window's own times of day, also when the running occurrence began yesterday.
    const std::string from = c.phrasing.clockTime(range->start);
    const std::string to = c.phrasing.clockTime(range->end);
    row.span = Copy::Today::span(from, to);
    row.spoken = Copy::Today::spanSpoken(from, to);
  } else {
    row.span = row.spoken = Copy::Today::allDay();
  }
  return {std::move(row), start};
}

std::vector<DayRow> dayRows(const Context& c) {
  // Sources that carry no Block id are left out, as they have no row here.
  std::set<UUID> running;
  for (const domain::ActiveSource& source : c.model.plan->sources())
    if (std::optional<UUID> id = source.blockID()) running.insert(*id);

  std::vector<std::pair<DayRow, Date>> placed;
  for (const domain::Block& block : *c.model.blocks) {
    if (!block.isEnabled) continue;
    const bool isRunning = running.contains(block.id);
    // A running Block keeps its row even if its schedule does not start today, as with one left
    // over from last night.
    if (!isRunning && !block.schedule.startsOnDay(c.wall, c.calendar)) continue;
    placed.push_back(dayRow(c, block, isRunning));
  }
  // The sort is stable, so Blocks with the same start keep the model's order.
  std::ranges::stable_sort(placed, [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<DayRow> rows;
  rows.reserve(placed.size());
  for (auto& [row, start] : placed) rows.push_back(std::move(row));
  return rows;
}

std::string screenTimeLine(const Context& c, double seconds) {
  namespace Today = Copy::Today;
  const appcore::AppModel& model = c.model;
  if (c.firstDay) return Today::measuredSince(c.time(model.firstUseDate().value_or(c.wall)));

  const auto names = weekdaySymbols(c.locale, WeekdayWidth::full);
  // The weekday's raw value counts from 1 and the names from 0. A raw value of 0 would wrap to a
  // huge index, which the next check turns into an empty name.
  const auto day = static_cast<std::size_t>(domain::rawValue(domain::Weekdays::of(c.wall, c.calendar)) - 1);
  const std::string dayName = day < names.size() ? names[day] : std::string();
  const std::optional<double> usual = model.screenTimeRecentAverage();
  // With no average to compare with, the day is worded as usual.
  if (!usual) return Today::aboutUsual(dayName);
  const double difference = seconds - *usual;
  // The threshold is 900 seconds, a quarter of an hour, and counts itself: 8100 seconds against a
  // usual 7200 is already more, 8099 is not.
  if (difference >= 900) return Today::moreThanUsual(Format::screenTime(difference));
  // A lower day counts as less only once the evening has come.
  if (difference <= -900 && c.hour >= 18) return Today::lessThanUsual(Format::screenTime(-difference));
  return Today::aboutUsual(dayName);
}

std::vector<TodayContent::AppRow> appRows(const appcore::AppModel& model) {
  std::vector<domain::AppTime> today = model.screenTimeAppsToday();
  if (today.size() > 4) today.resize(4);
  // Written so that a top figure that is no number gives no rows either.
  if (today.empty() || !(today.front().seconds > 0)) return {};
  // The first entry is the measure for the others: with 3600 seconds at the front, an app with
  // 1800 gets a share of 0.5.
  const double top = today.front().seconds;
  std::vector<TodayContent::AppRow> rows;
  rows.reserve(today.size());
  for (const domain::AppTime& app : today)
    rows.push_back({app.app, model.name(domain::UnlockTarget::app(app.app)), app.seconds, app.seconds / top});
  return rows;
}

}  // namespace VOSSA_FILE
}  // namespace

TodayContent::TodayContent(const appcore::AppModel& model) : now(Now::NoBlocks{}) {
  // The helpers are called with their namespace because members such as greeting and
  // screenTimeLine have the same names and would hide them.
  const VOSSA_FILE::Context c(model);
  greeting = VOSSA_FILE::greeting(c);
  date = formatSkeleton(c.wall, "EEEEdMMMM", c.locale, c.calendar.timeZone());
  now = VOSSA_FILE::nowCase(c);
  counts = model.today();
  day = VOSSA_FILE::dayRows(c);
  screenTime = model.screenTimeToday();
  // Reads the screenTime member, so that one has to be assigned first.
  screenTimeLine = VOSSA_FILE::screenTimeLine(c, screenTime);
  apps = VOSSA_FILE::appRows(model);
}

}  // namespace vossa::features
