#pragma once
// Everything the Insights section shows for one range (the last 7 or the last 30 days), worked out
// from the app model in one pass: the phase the section is in, its heading and the line under it,
// the period's summary for the cards, one bar per day for the screen-time chart with its spoken
// description, the daily average over the measured days, and the first week's values.
//
// A plain value with no behaviour: the Insights view builds a new one whenever the model changes.
// Days are counted in the environment's calendar at the wall date of the model's `now`; weekday
// names, their joining and the range text are written in the interface's locale
// (Phrasing::locale: the environment's locale when it speaks the interface's language) and the
// calendar's time zone. A stored screen time that is negative or no number reads as not measured,
// so no bar and no average is ever negative. It stores nothing and changes nothing in the model.
// Main thread only.
//
// Names: InsightsContent.init(model:range:) is InsightsContent(model, range); rangeText(_:model:)
// is rangeText(interval, model).

#include <DomainModel/Insights.h>
#include <Foundation/Date.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

struct InsightsContent {
  enum class Phase { loading, firstWeek, data };

  // One day of the chart.
  struct Bar {
    int id = 0;                     // the day's position in the summary's days, from 0
    Date date;                      // the start of the day
    std::optional<double> seconds;  // screen time that day; none when it was not measured
    std::int64_t breaths = 0;       // completed breaths that day
    bool isToday = false;
    std::string letter;             // the very short weekday name ("W")
    std::string spoken;             // "Wednesday 1 h 30 m, 2 breaths."

    bool operator==(const Bar&) const = default;
  };

  // The content of the range at the model's current moment. Never fails, changes nothing.
  InsightsContent(const appcore::AppModel& model, domain::InsightsRange range);

  // The interval's days as text, from its start to one second before its end ("14–20 May" in
  // en_GB): day of month and full month name, arranged and collapsed by the locale.
  static std::string rangeText(const DateInterval& interval, const appcore::AppModel& model);

  // The chart read aloud: the range, the average when there is one, then every bar's spoken text.
  std::string chartSentence() const;

  domain::InsightsRange range;
  Phase phase = Phase::loading;
  std::string heading;
  std::string summaryLine;
  domain::InsightsSummary summary;  // as the model gives it; the cards read it
  std::vector<Bar> bars;            // one per day of the summary, oldest first
  std::optional<double> average;    // mean seconds over the measured days; none when none is
  std::string firstDays;            // the weekdays from the first day of use to today, joined
  // Screen time on each of the first seven days of use, the first day first; none for a day not
  // measured or not reached yet.
  std::array<std::optional<double>, 7> firstWeek;
};

}  // namespace vossa::features
