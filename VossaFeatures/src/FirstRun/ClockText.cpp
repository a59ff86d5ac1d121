/*
 * Writes a clock time after its short weekday, by setting the hour and minute on the model's
 * current day. It must run on the main thread, and uses the present moment if the calendar can't
 * make that time.
 */
#include <VossaFeatures/FirstRun/ClockText.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Format.h>

#include <Foundation/Calendar.h>
#include <Foundation/DateText.h>

namespace vossa::features {

std::string clockText(int hour, int minute, const appcore::AppModel& model) {
  model.executor().assertMainThread();
  const Date wall = model.now->wall;
  const Calendar calendar = model.env().calendar();
  const Locale locale = model.env().locale();
  const Date date = calendar.dateBySettingHour(hour, minute, 0, wall).value_or(wall);
  return formatSkeleton(date, "EEE", locale, calendar.timeZone()) + " " +
         copy::Format::time(date, locale, calendar.timeZone());
}

}  // namespace vossa::features
