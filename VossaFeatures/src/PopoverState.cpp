/*
 * Builds all that the popover shows at one moment: the line on what runs now, the day's numbers,
 * the breathing settings, the rows and at most one problem to fix. The constructor reads the model
 * on the main thread, gathers date, calendar and locale in a Reading and passes that to the
 * helpers, so one build uses one moment throughout. nowLine() picks the function that fits the
 * status, and these fill in a title, a detail and a spoken sentence, with mode, progress, unlock
 * or next line where they apply. move() is separate and steps a selection through a list of items.
 */
#include <VossaFeatures/PopoverState.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/StatusResolver.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Calendar.h>
#include <Foundation/DateText.h>
#include <Foundation/ListFormat.h>
#include <Foundation/Locale.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/Palette.h>
#include <VossaFeatures/MenuModel.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Popover = copy::Copy::Popover;
namespace Format = copy::Format;
using Now = PopoverState::Now;
using design::NowLead;

// What one build reads: the model, the moment and the texts' calendar and locale.
struct Reading {
  // Holds the model by reference, so a Reading must not outlive it; calendar and locale are stored
  // in the Reading for the whole build.
  Reading(const appcore::AppModel& model, Date date)
      : model(model), date(date), calendar(model.env().calendar()), locale(Copy::interfaceLocale(model.env().locale())) {}

  std::string time(Date d) const { return Format::time(d, locale, calendar.timeZone()); }

  // "at 21:30", "tomorrow at 00:10", "on Saturday at 09:00".
  std::string when(Date d) const {
    // Days are compared with the Reading's date by calendar day, not by 24 hours. Seen from Friday
    // 22:00, Saturday 00:10 is tomorrow and Sunday 09:00 gets its weekday name. A time a week or
    // more away also gets just the weekday.
    if (calendar.isDate(d, date)) return Popover::at(time(d));
    const std::optional<Date> tomorrow = calendar.date(Calendar::Component::day, 1, date);
    if (tomorrow && calendar.isDate(d, *tomorrow)) return Popover::tomorrowAt(time(d));
    const auto names = weekdaySymbols(locale, WeekdayWidth::full);
    // Raw values start at 1 for Sunday, the tables at 0. A raw value of 0 would wrap to a huge
    // index, which the size test below turns into an empty name.
    const auto day = static_cast<std::size_t>(domain::rawValue(domain::Weekdays::of(d, calendar)) - 1);
    return Popover::onDayAt(day < names.size() ? names[day] : std::string(), time(d));
  }

  std::string joined(const std::vector<std::string>& names) const { return joinedList(names, locale); }

  // The names of the lists the model still has, in the order given.
  std::vector<std::string> listNames(const std::vector<UUID>& ids) const {
    std::vector<std::string> names;
    for (const UUID& id : ids)
      if (std::optional<domain::AppList> list = model.list(id)) names.push_back(list->name);
    return names;
  }

  const appcore::AppModel& model;
  const Date date;
  const Calendar calendar;
  const Locale locale;
};

// The strictness in words: gentle and firm alike, Ultra Hard spoken or shown in its own words.
const std::string& modeWord(domain::Strictness strictness, const std::string& ultraHard) {
  // Returns a reference, for Ultra Hard the caller's own, so the string passed in must outlive the
  // result; the two functions below pass strings from the catalogue.
  switch (strictness) {
    case domain::Strictness::gentle:
      return Popover::gentle();
    case domain::Strictness::firm:
      return Popover::firm();
    case domain::Strictness::ultraHard:
      return ultraHard;
  }
  return Popover::firm();
}
const std::string& spokenMode(domain::Strictness strictness) { return modeWord(strictness, Popover::ultraHardSpoken()); }
const std::string& shownMode(domain::Strictness strictness) { return modeWord(strictness, Popover::firmUltraHard()); }

// A focus session's strictness: a gentle session is never Ultra Hard, whatever its flag.
domain::Strictness strictness(const domain::FocusSession& session) {
  if (session.mode == domain::Mode::gentle) return domain::Strictness::gentle;
  return session.ultraHard ? domain::Strictness::ultraHard : domain::Strictness::firm;
}

// The share of a span still ahead, limited to 0...1; a span of no length, or a quotient that is no
// number, gives 0.
double shareLeft(double left, double total) {
  // Written as "not greater than" so that a NaN, which fails all such comparisons, ends up here
  // too. 900 seconds left of 3600 give 0.25, 4000 of 3600 are cut to 1, and a negative rest gives
  // 0.
  if (!(total > 0)) return 0;
  const double share = left / total;
  if (!(share > 0)) return 0;
  return std::min(share, 1.0);
}

// The Block's what-comes-next line: the nearest coming start of a Block the plan does not run.
std::optional<std::string> nextLine(const Reading& r) {
  // Running Blocks are left out of the search, so none of them is announced as the next to start.
  // Sources that belong to no Block add nothing to the set.
  std::unordered_set<UUID> running;
  for (const domain::ActiveSource& source : r.model.plan->sources())
    if (std::optional<UUID> id = source.blockID()) running.insert(*id);
  std::vector<domain::Block> others;
  for (const domain::Block& block : *r.model.blocks)
    if (!running.contains(block.id)) others.push_back(block);
  const std::optional<domain::StatusResolver::NextBlock> next = domain::StatusResolver::nextBlock(others, r.date, r.calendar);
  if (!next) return std::nullopt;
  return Popover::next(next->block.name, r.when(next->startsAt));
}

// The distinct apps of the Block's lists and extra apps, by name: two named, or two and a count.
std::string appsLine(const Reading& r, const domain::Block& block) {
  std::unordered_set<domain::AppID> seen;
  std::vector<std::string> names;
  // insert() reports whether the id is new, so an app found in several lists is named once, under
  // the first name met. The Block's lists come before its extra apps, which decides the two names
  // shown.
  const auto add = [&](const domain::AppRef& app) {
    if (seen.insert(app.id).second) names.push_back(app.name);
  };
  for (const UUID& id : block.listIDs)
    if (std::optional<domain::AppList> list = r.model.list(id))
      for (const domain::AppRef& app : list->apps()) add(app);
  for (const domain::AppRef& app : block.extraApps) add(app);
  if (names.size() < 3) return r.joined(names);
  // With 5 distinct apps this gives the first two names and a count of 3; up to two are simply
  // joined above, and none gives whatever joining an empty list yields.
  return Popover::appsAndMore(names[0] + Copy::listSeparator() + names[1], static_cast<std::int64_t>(names.size() - 2));
}

Now blocksLine(const Reading& r, const domain::NowStatus::Blocks& status) {
  const appcore::AppModel& model = r.model;
  std::string names;
  for (const std::string& name : status.names) names += (names.empty() ? "" : " · ") + name;

  // Seconds from the build's date to the end of the blocking; used for the text, the spoken time
  // and the progress.
  const double left = status.until - r.date;
  std::string timeLeft = Format::remaining(left);
  // No-break spaces keep the remaining time together when the line wraps. The replacement holds no
  // plain space, so searching on from the same place finds the next one and the loop ends.
  for (std::size_t at = timeLeft.find(' '); at != std::string::npos; at = timeLeft.find(' ', at))
    timeLeft.replace(at, 1, "\u00A0");
  const std::string until = r.time(status.until);

  // This look stands when the model no longer has the primary Block; otherwise the Block's own
  // symbol and colour replace it.
  NowLead lead = NowLead::block("shield", design::IdentityTone::lavender);
  if (std::optional<domain::Block> block = model.block(status.primaryBlockID))
    lead = NowLead::block(std::string(domain::rawValue(block->look.symbol)), design::tone(block->look.color));

  const auto& sources = model.plan->sources();
  const auto primary = std::ranges::find_if(
      sources, [&](const domain::ActiveSource& source) { return source.blockID() == status.primaryBlockID; });
  // Without a matching source in the plan the span starts now, so the share left is 1. With a
  // start at 14:00, an end at 18:00 and the time at 17:00 it is 3600 of 14400 seconds, or 0.25.
  const Date start = primary != sources.end() ? primary->interval.start() : r.date;

  Now now{.lead = std::move(lead),
          .title = names,
          .detail = Popover::until(until, timeLeft),
          .mode = shownMode(status.strictness)};
  // Under Ultra Hard the note takes the place of the line on the next Block, as both use the same
  // field.
  now.next = status.strictness == domain::Strictness::ultraHard ? Popover::ultraHardNote(until) : nextLine(r);

  const auto& unlocks = model.plan->unlocks();
  // The first grant in force counts: its start is included and its end is not, so a grant that
  // ends exactly now is over.
  const auto grant = std::ranges::find_if(
      unlocks, [&](const domain::UnlockGrant& g) { return g.start <= r.date && g.end() > r.date; });
  if (grant != unlocks.end()) {
    const double grantLeft = std::max(grant->end() - r.date, 0.0);
    const std::string target = model.name(grant->target);
    // While an unlock runs, its countdown replaces the progress of the Block, and the sentence
    // speaks of the unlocked target and the time left for it.
    now.unlock = PopoverState::Unlock{Popover::openUntil(target, r.time(grant->end())),
                                      Popover::countdownLeft(Format::countdown(grantLeft))};
    now.sentence = Popover::nowUnlockSentence(names, spokenMode(status.strictness), until, target,
                                              Popover::spoken(grantLeft));
  } else {
    now.progress = shareLeft(left, status.until - start);
    now.sentence = Popover::nowSentence(names, spokenMode(status.strictness), until, Popover::spoken(left));
  }
  return now;
}

Now focusLine(const Reading& r, const domain::FocusSession& session) {
  const Date end = session.end();
  // Held at 0 so that a session already past its end does not show negative time.
  const double left = std::max(end - r.date, 0.0);
  // Rounded up, so a started minute still counts: 61 seconds give 2 and 60 give 1.
  const auto minutesLeft = static_cast<std::int64_t>(std::ceil(left / 60));
  // The session's length in seconds, the same unit as `left`, since shareLeft() divides one by the
  // other.
  const double length = minutes(session.duration) * 60.0;
  std::vector<std::string> lists = r.listNames(session.listIDs);
  // Stays empty when none of the session's lists is left in the model, so the detail can be worded
  // without them.
  std::optional<std::string> listsText;
  if (!lists.empty()) {
    listsText = lists.front();
    for (std::size_t i = 1; i < lists.size(); ++i) *listsText += Copy::listSeparator() + lists[i];
  }
  const domain::Strictness mode = strictness(session);
  const std::string until = r.time(end);
  Now now{.lead = NowLead::focus(shareLeft(left, length)),
          .title = Popover::focusTitle(),
          .detail = Popover::focusDetail(until, minutesLeft, listsText),
          .mode = shownMode(mode)};
  if (mode == domain::Strictness::ultraHard) now.next = Popover::ultraHardNote(until);
  now.sentence = Popover::nowSentence(Popover::focusTitle(), spokenMode(mode), until, Popover::spoken(left));
  return now;
}

Now focusFilterLine(const Reading& r, const domain::NowStatus::FocusFilterCase& filter) {
  // This status supplies a name, lists and a strictness but no end time here, so the line shows no
  // time left and no progress; what comes next fills that place.
  const std::string lists = r.joined(r.listNames(filter.listIDs));
  Now now{.lead = NowLead::quiet("moon"),
          .title = filter.name,
          .detail = Copy::FocusFilter::nowDetail(lists),
          .mode = shownMode(filter.strictness),
          .next = nextLine(r)};
  now.sentence = Copy::FocusFilter::sentence(filter.name, spokenMode(filter.strictness), lists);
  return now;
}

Now nothingRunning(std::string detail) {
  Now now{.lead = NowLead::quiet("moon"), .title = Popover::nothingRunning(), .detail = std::move(detail)};
  // Built from now.title and now.detail because the parameter `detail` has been moved from by this
  // point.
  now.sentence = Copy::spokenPair(now.title, now.detail);
  return now;
}

Now nextLine(const Reading& r, const domain::NowStatus::Next& next) {
  // A first start is announced with its apps while the model holds no events and still has the
  // Block. Otherwise the title says that nothing runs and the coming start moves into the detail.
  if (r.model.events->empty())
    if (std::optional<domain::Block> block = r.model.block(next.blockID)) {
      Now now{.lead = NowLead::quiet("clock"),
              .title = Popover::firstStarts(next.name, r.when(next.startsAt)),
              .detail = Popover::firstDetail(appsLine(r, *block))};
      now.sentence = now.title;
      return now;
    }
  return nothingRunning(Popover::next(next.name, r.when(next.startsAt)));
}

Now nowLine(const Reading& r, const domain::NowStatus& status) {
  // A date that is no number has no place on the clock: nothing is said to run or to come.
  if (!r.date.isFinite()) return nothingRunning(Popover::nothingThisWeek());
  if (const auto* blocks = status.as<domain::NowStatus::Blocks>()) return blocksLine(r, *blocks);
  if (const auto* focus = status.as<domain::NowStatus::Focus>()) return focusLine(r, focus->session);
  if (const auto* filter = status.as<domain::NowStatus::FocusFilterCase>()) return focusFilterLine(r, *filter);
  if (const auto* next = status.as<domain::NowStatus::Next>()) return nextLine(r, *next);
  // Reached by a status that is none of the four kinds tested above.
  Now now{.lead = NowLead::quiet("moon"), .title = Popover::noBlocksToday(), .detail = Popover::nothingThisWeek()};
  now.sentence = Popover::noBlocksToday();
  return now;
}

std::optional<std::string> keyText(const std::optional<blocking::HotKey>& hotKey, KeyText::Style style) {
  if (!hotKey) return std::nullopt;
  return KeyText::text(*hotKey, style);
}

std::vector<PopoverState::Row> rows(const Reading& r, const domain::NowStatus& status, KeyText::Style style) {
  std::vector<PopoverState::Row> rows;
  if (const auto* focus = status.as<domain::NowStatus::Focus>()) {
    // A session offers the row that matches how it may be ended; an Ultra Hard one gets none, so
    // the list then starts with the row that opens the app.
    switch (strictness(focus->session)) {
      case domain::Strictness::gentle:
        rows.push_back({PopoverItem::endFocus, Popover::endFocus(), std::nullopt});
        break;
      case domain::Strictness::firm:
        rows.push_back({PopoverItem::endFocusEarly, Popover::endFocusEarly(), std::nullopt});
        break;
      case domain::Strictness::ultraHard:
        break;
    }
  } else if (r.model.plan->strictness() != domain::Strictness::ultraHard) {
    // The row that starts a focus session is left out while the plan is Ultra Hard. Its shortcut
    // text is absent when none is set.
    rows.push_back({PopoverItem::focusNow, Popover::focusNow(), keyText(r.model.settings->focusShortcut, style)});
  }
  // Writes a Command shortcut in the same style as the others, as names or as glyphs.
  const auto menuKey = [style](std::string key) {
    const MenuKey menu{std::move(key), blocking::ModifierFlags::command};
    return style == KeyText::Style::names ? KeyText::names(menu) : KeyText::glyphs(menu);
  };
  rows.push_back({PopoverItem::openVossa, Popover::openVossa(), menuKey("o")});
  rows.push_back({PopoverItem::settings, Popover::settings(), menuKey(",")});
  return rows;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<PopoverItem> move(std::optional<PopoverItem> from, int by, std::span<const PopoverItem> in) {
  // Nothing to select in an empty list; this also keeps front() and back() below valid.
  if (in.empty()) return std::nullopt;
  const auto at = from ? std::ranges::find(in, *from) : in.end();
  // With no selection, or one that is no longer in the list, a step forward enters at the first
  // item and any other value at the last.
  if (at == in.end()) return by > 0 ? in.front() : in.back();
  const auto last = static_cast<std::ptrdiff_t>(in.size()) - 1;
  // Stops at the ends instead of wrapping round: in a list of 3, index 2 plus 1 stays 2 and index
  // 0 minus 1 stays 0. The signed type lets the sum go below 0 before the clamp.
  const std::ptrdiff_t to = std::clamp(static_cast<std::ptrdiff_t>(at - in.begin()) + by, std::ptrdiff_t{0}, last);
  return in[static_cast<std::size_t>(to)];
}

std::optional<PopoverState::Fix> PopoverState::Fix::make(const blocking::BlockingHealth& health,
                                                         const std::optional<appcore::SwitchedOffNotice>& switchedOff) {
  namespace Popover = copy::Copy::Popover;
  using Pane = appcore::Router::SettingsPane;
  // The order of the tests is the order of importance, since the first match is returned and hides
  // the rest: a failure comes before missing accessibility, and a login item that is not enabled
  // comes last.
  if (health.failure) return Fix{Popover::blockingPaused(*health.failure), Pane::blocking};
  if (!health.accessibility) return Fix{Popover::noAccessibility(), Pane::blocking};
  // The two switched-off notices name no settings pane, unlike the other fixes.
  if (switchedOff == appcore::SwitchedOffNotice::whileClosed) return Fix{Popover::switchedOffWhileClosed(), std::nullopt};
  if (switchedOff == appcore::SwitchedOffNotice::whileRunning) return Fix{Popover::switchedOff(), std::nullopt};
  using State = blocking::BrowserCoverage::State;
  // The first browser in the report that needs permission or was denied it is named; others appear
  // once that one is settled.
  for (const blocking::BrowserCoverage& browser : health.browsers)
    if (browser.state == State::needsPermission || browser.state == State::denied)
      return Fix{Popover::browserNeedsPermission(browser.browser.name), Pane::browsers};
  if (health.loginItem != blocking::LoginItemState::enabled) return Fix{Popover::loginItem(), Pane::general};
  return std::nullopt;
}

PopoverState::PopoverState(const appcore::AppModel& model, Date date, KeyText::Style keyStyle)
    : now{.lead = design::NowLead::quiet("moon")} {
  model.executor().assertMainThread();
  const VOSSA_FILE::Reading r(model, date);
  // Read once and given to both the now line and the rows, so that the two describe the same
  // state.
  const domain::NowStatus status = model.nowStatus();
  now = VOSSA_FILE::nowLine(r, status);
  // A day with nothing counted leaves `numbers` as it was initialised.
  if (const domain::DayCounts today = model.today(); !today.isEmpty()) numbers = today;
  const appcore::MacSettings& settings = *model.settings;
  breatheMinutes = domain::minutes(settings.length);
  breatheShortcut = VOSSA_FILE::keyText(settings.breatheShortcut, keyStyle);
  rows = VOSSA_FILE::rows(r, status, keyStyle);
  // Reads the health report and the switched-off notice directly, independent of the status above,
  // so a problem is reported even when nothing runs.
  fix = Fix::make(*model.health, *model.switchedOff);
}

}  // namespace vossa::features
