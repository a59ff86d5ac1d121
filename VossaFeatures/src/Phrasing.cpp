/*
 * Turns domain values such as day sets, time windows, app lists, browser coverage and shortcuts
 * into text in the interface language. The public methods read the model through model(), which
 * checks for the main thread, or make that check themselves, and pass locale and calendar to
 * helpers that take them as arguments. Larger phrases are built from smaller ones: a Block's
 * summary joins the texts for its lists, days and hours. The wording itself comes from the copy
 * catalogue, and this code picks which phrase applies.
 */
#include <VossaFeatures/Phrasing.h>

#include <Foundation/Calendar.h>
#include <Foundation/DateText.h>
#include <Foundation/ListFormat.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <cstddef>
#include <cstdint>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using domain::Weekday;

// A weekday's place in the symbol tables, which start with Sunday.
std::size_t symbolIndex(Weekday day) { return static_cast<std::size_t>(domain::rawValue(day) - 1); }

// The names joined by the catalogue's separator (", ").
std::string separated(const std::vector<std::string>& names) {
  // An empty `text` marks the first name, so no separator leads the result; no names give an empty
  // string.
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += Copy::listSeparator();
    text += name;
  }
  return text;
}

// The clock time as the locale writes it, placed on the day that holds `day` in the calendar. A
// time the zone skips on that day (the hour lost to summer time) would come out as the time after
// the jump: it is written from the same day in UTC instead, where every clock time exists.
std::string clockTime(const domain::TimeOfDay& time, Date day, const Calendar& calendar, const Locale& locale) {
  // Reading the placed date back shows whether the time exists that day. Where clocks jump from
  // 02:00 to 03:00, 02:30 may come back as 03:30, which differs and leads to the UTC path.
  if (std::optional<Date> placed = time.on(day, calendar); placed && domain::TimeOfDay::of(*placed, calendar) == time)
    return copy::Format::time(*placed, locale, calendar.timeZone());
  using Component = Calendar::Component;
  Calendar utc = calendar;
  utc.setTimeZone(TimeZone::utc());
  std::optional<Date> midnight;
  // Year, month and day are read in the local calendar and then turned into a date in UTC, so the
  // day stays the local one.
  if (const auto date = calendar.dateComponents({Component::year, Component::month, Component::day}, day))
    midnight = utc.date(*date);
  // For 02:30 this adds 150 minutes, or 9000 seconds, to midnight. UTC has no jumps, so the sum
  // reads as 02:30, provided it is formatted in UTC as below.
  const Date placed = midnight.value_or(Date(0)) + static_cast<double>(time.minutesSinceMidnight()) * 60;
  return copy::Format::time(placed, locale, utc.timeZone());
}

// The short names of the days, in the order given, in the interface locale, joined.
std::string dayNames(const std::vector<Weekday>& days, const Locale& interface) {
  const auto symbols = weekdaySymbols(interface, WeekdayWidth::abbreviated);
  std::vector<std::string> names;
  names.reserve(days.size());
  for (const Weekday day : days) names.push_back(symbols[symbolIndex(day)]);
  return separated(names);
}

}  // namespace VOSSA_FILE
}  // namespace

// The way to the model for the methods here that read it, so that the thread check comes with the
// access.
const appcore::AppModel& Phrasing::model() const {
  model_->executor().assertMainThread();
  return *model_;
}

Locale Phrasing::locale() const { return copy::Copy::interfaceLocale(model().env().locale()); }

std::string Phrasing::joinedNames(const std::vector<std::string>& names) const { return joinedList(names, locale()); }

// Passes on the environment's locale rather than locale(), because the other overload derives the
// interface locale itself.
std::string Phrasing::days(const domain::WeekdaySet& days) const { return Phrasing::days(days, model().env().locale()); }

std::string Phrasing::days(const domain::WeekdaySet& days, const Locale& locale) {
  namespace Blocks = VOSSA_FILE::Copy::Blocks;
  using Description = domain::DaySetDescription;
  const Locale interface = copy::Copy::interfaceLocale(locale);
  const Description description(days);
  // Sets with a phrase of their own are tested first; the rest are spelled out as short day names.
  // A weekend has no phrase here and becomes its two names, Saturday first.
  if (description.is<Description::EveryDay>()) return Blocks::everyDay();
  if (description.is<Description::Weekdays>()) return Blocks::weekdays();
  if (description.is<Description::None>()) return Blocks::noDays();
  if (description.is<Description::Weekends>())
    return VOSSA_FILE::dayNames({domain::Weekday::saturday, domain::Weekday::sunday}, interface);
  if (const auto* single = description.get<Description::Single>()) return VOSSA_FILE::dayNames({single->day}, interface);
  // Whatever reaches this line is read as a List, so a new kind of description needs its own test
  // above.
  return VOSSA_FILE::dayNames(description.get<Description::List>()->days, interface);
}

std::string Phrasing::dayNames(const std::vector<domain::Weekday>& days) const {
  return VOSSA_FILE::dayNames(days, locale());
}

std::array<Phrasing::DayLabel, 7> Phrasing::weekdays() const {
  const Locale interface = locale();
  const auto letters = weekdaySymbols(interface, WeekdayWidth::veryShort);
  const auto names = weekdaySymbols(interface, WeekdayWidth::full);
  std::array<DayLabel, 7> labels;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The position in the display order and the position in the symbol tables differ, so the
    // tables are indexed by the day and not by `i`: Sunday has raw value 1 and index 0, Monday 2
    // and 1.
    const domain::Weekday day = domain::Weekdays::displayOrder[i];
    labels[i] = {day, letters[VOSSA_FILE::symbolIndex(day)], names[VOSSA_FILE::symbolIndex(day)]};
  }
  return labels;
}

std::string Phrasing::hours(const domain::Schedule::Window& window) const {
  // A window without a range covers the whole day and has no times to write.
  const auto* range = window.asRange();
  if (range == nullptr) return VOSSA_FILE::Copy::Blocks::allDay();
  return VOSSA_FILE::Copy::Today::span(clockTime(range->start), clockTime(range->end));
}

std::string Phrasing::clockTime(const domain::TimeOfDay& time) const {
  const appcore::AppModel& m = model();
  // The model's current wall time picks the day on which the time is placed, which matters when
  // the zone changes its clocks on that day.
  return VOSSA_FILE::clockTime(time, m.now->wall, m.env().calendar(), locale());
}

std::string Phrasing::blockSummary(const domain::Block& block) const {
  namespace Blocks = VOSSA_FILE::Copy::Blocks;
  const std::string lists = listNames(block.listIDs);
  const std::string dayText = days(block.schedule.days);
  const std::string hourText = hours(block.schedule.window);
  // Tests the text and not the ids: a Block whose lists are all gone from the model also gets the
  // summary without lists.
  if (lists.empty()) return Blocks::schedule(dayText, hourText);
  return Blocks::scheduleWithLists(dayText, hourText, lists);
}

std::string Phrasing::listNames(const std::vector<UUID>& ids) const {
  const appcore::AppModel& m = model();
  std::vector<std::string> names;
  // Ids the model no longer knows are skipped; the others keep their order, and a repeated id
  // repeats its name.
  for (const UUID& id : ids)
    if (const auto list = m.list(id)) names.push_back(list->name);
  return VOSSA_FILE::separated(names);
}

std::string Phrasing::listContents(const domain::AppList& list) const {
  return listContents(list, model().env().catalog->installed(list));
}

std::string Phrasing::listContents(const domain::AppList& list,
                                   const std::vector<appcore::InstalledApp>& installed) const {
  namespace Copy = VOSSA_FILE::Copy;
  std::optional<std::string> apps;
  // One installed app is named, unless the list is ready-made, in which case it is counted like
  // several. A list of one's own with one installed app and 3 websites gives the app's name joined
  // with the website count.
  if (installed.size() == 1 && !list.readyMade)
    apps = installed.front().name;
  else if (!installed.empty())
    apps = Copy::Lists::appsOnThisMac(static_cast<std::int64_t>(installed.size()));
  std::optional<std::string> websites;
  if (!list.websites.empty()) websites = Copy::Blocks::websites(static_cast<std::int64_t>(list.websites.size()));
  if (apps && websites) return Copy::Blocks::joined(*apps, *websites);
  if (apps) return *apps;
  if (websites) return *websites;
  // Reached when no app of the list is installed and it holds no website.
  return Copy::Lists::nothingYet();
}

namespace {
namespace VOSSA_FILE {

std::vector<std::string> browserNames(const appcore::AppModel& model, blocking::BrowserCoverage::State state) {
  std::vector<std::string> names;
  // Keeps the order of the health report; no match gives an empty vector.
  for (const auto& coverage : model.health->browsers)
    if (coverage.state == state) names.push_back(coverage.browser.name);
  return names;
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<std::string> Phrasing::coveredBrowsers() const {
  return VOSSA_FILE::browserNames(model(), blocking::BrowserCoverage::State::covered);
}

// Browsers in another state, such as needsPermission or denied, appear neither here nor among the
// covered ones.
std::vector<std::string> Phrasing::uncoveredBrowsers() const {
  return VOSSA_FILE::browserNames(model(), blocking::BrowserCoverage::State::notCoveredYet);
}

std::string Phrasing::coverage(const SentenceMaker& sentence) const {
  const std::vector<std::string> uncoveredNames = uncoveredBrowsers();
  std::optional<std::string> uncovered;
  if (!uncoveredNames.empty()) uncovered = joinedNames(uncoveredNames);
  const std::vector<std::string> covered = coveredBrowsers();
  // With nothing covered the caller's sentence has no subject, so a shared text is used and
  // `sentence` is not called. An absent `uncovered` means that no browser is waiting to be
  // covered.
  if (covered.empty()) return VOSSA_FILE::Copy::Blocks::coverageNone(uncovered);
  // The joined names are a temporary that lives until this call returns, so a sentence maker may
  // read its views but must not keep them.
  return sentence(joinedNames(covered), uncovered);
}

std::string Phrasing::blockCoverage() const {
  return coverage([](std::string_view covered, std::optional<std::string_view> uncovered) {
    return VOSSA_FILE::Copy::Blocks::coverage(covered, uncovered);
  });
}

std::string Phrasing::listCoverage() const {
  return coverage([](std::string_view covered, std::optional<std::string_view> uncovered) {
    return VOSSA_FILE::Copy::Lists::coverage(covered, uncovered);
  });
}

std::string Phrasing::spokenStrictness(domain::Strictness strictness) const {
  // Checked here because this method does not go through model().
  model_->executor().assertMainThread();
  namespace Blocks = VOSSA_FILE::Copy::Blocks;
  switch (strictness) {
    case domain::Strictness::gentle:
      return Blocks::gentle();
    case domain::Strictness::firm:
      return Blocks::firm();
    case domain::Strictness::ultraHard:
      return Blocks::firmUltraHardSpoken();
  }
  // Reached by a value none of the cases names, which then reads as firm.
  return Blocks::firm();
}

std::string Phrasing::shortcut(const blocking::HotKey& hotKey, KeyText::Style style) const {
  model_->executor().assertMainThread();
  return KeyText::text(hotKey, style, KeyText::SpaceBar::unnamed);
}

}  // namespace vossa::features
