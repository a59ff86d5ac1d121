#pragma once
// An app model over a seeded environment, for the features' state objects: the seed's sample data
// in its in-memory store, the Gregorian calendar of a chosen zone with en_GB times, and clocks
// pinned to a wall time on Monday 12 October 2026 that move only with the ManualExecutor.
//
//   SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 48);
//   appcore::AppModel& model = *seeded.model;   // started; Deep Work runs 09:00 to 12:00
//   seeded.exec.advance(60);                     // both clocks move, the heartbeat's pass runs

#include <VossaAppCore/AppModel.h>
#include <Foundation/CalendarSource.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <Foundation/Fatal.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/Screens.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::features::featuretest {

struct SeededModel {
  // `firstWeekday` (1 Sunday, 2 Monday) replaces the calendar's own when given; `breathing`
  // replaces the seed's silent breathing factory and `locale` en_GB when given.
  SeededModel(appcore::Seed seed, const char* zone, int hour, int minute, std::optional<int> firstWeekday = std::nullopt,
              std::shared_ptr<breathing::BreathingFactory> breathing = nullptr,
              std::optional<Locale> locale = std::nullopt)
      : calendar(withFirstWeekday(testsupport::zonedCalendar(zone), firstWeekday)),
        moment(at(calendar, hour, minute)),
        env(appcore::AppEnvironment::seeded(seed, moment, 1.0,
                                            appcore::SeededPorts{nullptr, nullptr,
                                                                 std::make_shared<platform::FakeScreens>()})) {
    env.calendarSource = std::make_shared<FixedCalendarSource>(calendar, locale.value_or(Locale("en_GB")));
    if (breathing) env.breathing = std::move(breathing);
    env.clocks = std::make_shared<appcore::PinnedClocks>(moment, 1.0, [this] { return exec.now(); });
    model = std::make_unique<appcore::AppModel>(env, exec);
    model->start(false);
  }
  SeededModel(const SeededModel&) = delete;
  SeededModel& operator=(const SeededModel&) = delete;

  // The stored Block or list of that name; a missing one is a mistake in the test.
  domain::Block block(std::string_view name) const {
    for (const domain::Block& b : *model->blocks)
      if (b.name == name) return b;
    fatal("SeededModel: no Block of that name");
  }
  domain::AppList list(domain::ReadyMadeListID entry) const {
    for (const domain::AppList& l : *model->lists)
      if (l.readyMade == entry) return l;
    fatal("SeededModel: no list made from that entry");
  }
  domain::AppList list(std::string_view name) const {
    for (const domain::AppList& l : *model->lists)
      if (l.name == name) return l;
    fatal("SeededModel: no list of that name");
  }

  Calendar calendar;
  Date moment;
  ManualExecutor exec{0};
  appcore::AppEnvironment env;
  std::unique_ptr<appcore::AppModel> model;

 private:
  static Calendar withFirstWeekday(Calendar calendar, std::optional<int> firstWeekday) {
    if (firstWeekday) calendar.setFirstWeekday(*firstWeekday);
    return calendar;
  }
  // Monday 12 October 2026 at the wall time in the calendar's zone.
  static Date at(const Calendar& calendar, int hour, int minute) {
    std::optional<Date> date = calendar.dateBySettingHour(hour, minute, 0, testsupport::isoDate("2026-10-12T12:00:00Z"));
    if (!date) fatal("SeededModel: the calendar cannot place the time");
    return *date;
  }
};

// The zones the state objects are tested in, as the values of a parameterised suite:
//   INSTANTIATE_TEST_SUITE_P(Zones, SomeTest, ::testing::ValuesIn(zones), zoneName);
inline const std::vector<const char*> zones{"UTC", "Europe/Berlin"};
inline std::string zoneName(const ::testing::TestParamInfo<const char*>& info) {
  return std::string_view(info.param) == "UTC" ? "UTC" : "Berlin";
}

// Counts the notifications of an observed member.
template <class T>
struct Notifications {
  explicit Notifications(Observed<T>& field) : connection(field.changed.connect([this](const T&) { ++count; })) {}
  int count = 0;
  Connection connection;
};

}  // namespace vossa::features::featuretest
