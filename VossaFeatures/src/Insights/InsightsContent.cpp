/*
 * Gathers what the Insights section shows into one value, read from the model once, in the
 * constructor. The rolling summary supplies the days; each becomes a bar with its screen time,
 * weekday letter and spoken sentence, while the same loop adds up the average and the breaths.
 * Days of use then choose between loading, first week and data, which decides the heading and the
 * summary line. Later model changes do not reach a finished value, so a new one has to be built
 * for them. The chart's sentence needs only the stored bars, average and range.
 */
#include <VossaFeatures/Insights/InsightsContent.h>

#include <VossaFeatures/Phrasing.h>

#include <DomainModel/Weekday.h>
#include <Foundation/Calendar.h>
#include <Foundation/DateText.h>
#include <Foundation/ListFormat.h>
#include <Foundation/Locale.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <cmath>
#include <cstddef>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Insights = copy::Copy::Insights;
namespace Format = copy::Format;

// Seconds of screen time on the date's day; a stored figure that is negative or no number was
// never a measurement, and reads as none.
std::optional<double> measured(const appcore::AppModel& model, Date date) {
  const std::optional<double> seconds = model.screenTimeOn(date);
  // Zero passes, so a day measured at 0 seconds counts toward the average while a day without a
  // figure does not.
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::nullopt;
  return seconds;
}

std::size_t weekdayIndex(Date date, const Calendar& calendar) {
  // Weekday raw values count from 1, the symbol lists from 0.
  return static_cast<std::size_t>(domain::rawValue(domain::Weekdays::of(date, calendar)) - 1);
}

std::string heading(domain::InsightsRange range) {
  return range == domain::InsightsRange::thirtyDays ? Insights::lastThirtyDays() : Insights::lastSevenDays();
}

}  // namespace VOSSA_FILE
}  // namespace

InsightsContent::InsightsContent(const appcore::AppModel& model, domain::InsightsRange range) : range(range) {
  using namespace VOSSA_FILE;
  const Locale locale = Phrasing(model).locale();  // asserts the main thread
  const Calendar calendar = model.env().calendar();
  const Date wall = model.now->wall;
  const Date today = calendar.startOfDay(wall).value_or(wall);
  const auto letters = weekdaySymbols(locale, WeekdayWidth::veryShort);
  const auto names = weekdaySymbols(locale, WeekdayWidth::full);

  summary = model.rollingInsights(range);

  double sum = 0;
  int measuredDays = 0;
  std::int64_t totalBreaths = 0;
  bars.reserve(summary.days.size());
  for (std::size_t i = 0; i < summary.days.size(); ++i) {
    const domain::InsightsSummary::Day& day = summary.days[i];
    const std::optional<double> seconds = measured(model, day.date);
    const std::size_t weekday = weekdayIndex(day.date, calendar);
    const std::string time = seconds ? Format::screenTime(*seconds) : Insights::notMeasured();
    bars.push_back(Bar{.id = static_cast<int>(i),
                       .date = day.date,
                       .seconds = seconds,
                       .breaths = day.breaths,
                       .isToday = calendar.isDate(day.date, today),
                       .letter = letters[weekday],
                       .spoken = Insights::chartDay(names[weekday], time, day.breaths)});
    if (seconds) {
      sum += *seconds;
      ++measuredDays;
    }
    totalBreaths += day.breaths;
  }
  // Divides by the measured days, not by the length of the range: 3,600 and 7,200 seconds among
  // seven days give 5,400. With no measured day the average stays empty.
  if (measuredDays > 0) average = sum / measuredDays;

  // A first use still ahead (a clock set back) is no day of use yet: the section waits as it does
  // before the first use.
  if (!model.isLoaded() || model.daysOfUse() < 1) {
    phase = Phase::loading;
    // Qualified because the member of the same name hides the function here.
    heading = VOSSA_FILE::heading(range);
    summaryLine = rangeText(model.rollingInterval(range), model);
  } else if (model.daysOfUse() < 7) {
    // Reached from 1 day of use and left at 7, when the section switches to data.
    phase = Phase::firstWeek;
    heading = Insights::firstWeek();
    summaryLine = Insights::soFar(totalBreaths, summary.stayedOff);
  } else {
    phase = Phase::data;
    heading = VOSSA_FILE::heading(range);
    summaryLine = Insights::summary(rangeText(model.rollingInterval(range), model), totalBreaths,
                                    Insights::minutes(summary.minutesBreathed));
  }

  const std::optional<Date> firstUse = model.firstUseDate();
  const Date firstDay = firstUse ? calendar.startOfDay(*firstUse).value_or(today) : today;
  for (std::size_t offset = 0; offset < firstWeek.size(); ++offset) {
    // Calendar days rather than blocks of 86,400 seconds keep each slot on its date when the
    // clocks change. Days after today stay empty: a first use two days ago fills slots 0 to 2 at
    // most.
    const std::optional<Date> date = calendar.date(Calendar::Component::day, static_cast<std::int64_t>(offset), firstDay);
    if (date && *date <= today) firstWeek[offset] = measured(model, *date);
  }

  std::vector<std::string> days;
  for (const Bar& bar : bars)
    if (bar.date >= firstDay && bar.date <= today) days.push_back(names[weekdayIndex(bar.date, calendar)]);
  firstDays = joinedList(days, locale);
}

std::string InsightsContent::rangeText(const DateInterval& interval, const appcore::AppModel& model) {
  const Locale locale = Phrasing(model).locale();
  // The end is stepped back so that an interval ending at midnight does not name the day that
  // begins there.
  return formatInterval(interval.start(), interval.end() - 1, "dMMMM", locale, model.env().calendar().timeZone());
}

std::string InsightsContent::chartSentence() const {
  namespace Insights = copy::Copy::Insights;
  const std::string words =
      range == domain::InsightsRange::thirtyDays ? Insights::rangeMonthSpoken() : Insights::rangeWeekSpoken();
  std::string days;
  for (const Bar& bar : bars) {
    if (!days.empty()) days += ' ';
    days += bar.spoken;
  }
  // Kept in a local because the sentence takes only a view of it, which has to stay valid through
  // the call.
  const std::string averageText = average ? copy::Format::screenTime(*average) : std::string();
  return Insights::chartSentence(words, average ? std::optional<std::string_view>(averageText) : std::nullopt, days);
}

}  // namespace vossa::features
