#pragma once
// An app model for the Today section's content: the app model's test kit in Europe/London with the
// en_GB locale, its wall clock at a chosen time around Monday 1 June 2026 (summer time), started
// over stored Blocks, lists, events and a first use, or left unstarted (no first use at all). A
// test may then set the model's fields as a pass would have left them.
//
//   TodayKit kit(TodayKit::at(12, 0), {.blocks = {work}, .firstUse = TodayKit::at(9, 0, -3)});
//   kit.setScreenTime({{"com.example.mail", 600}}, 7200);   // today's apps, a usual day
//   TodayContent content(*kit.model);
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/LocalDay.h>
#include <DomainModel/ScreenTime.h>
#include <DomainModel/TrustedTime.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Fatal.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Clocks.h>
#include <VossaData/StoredKey.h>

#include <support/Calendars.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features::featuretest {

struct TodayKit {
  // What the store holds when the model starts.
  struct Stored {
    std::vector<domain::Block> blocks;
    std::vector<domain::AppList> lists;
    std::vector<domain::ActivityEvent> events;
    // Three days before 1 June unless given.
    std::optional<Date> firstUse;
  };

  static Calendar calendar() { return testsupport::zonedCalendar("Europe/London"); }

  // The London wall time on Monday 1 June 2026, or that many days before or after.
  static Date at(int hour, int minute, int days = 0) {
    const Calendar london = calendar();
    const std::optional<Date> day = london.date(Calendar::Component::day, days, testsupport::isoDate("2026-06-01T11:00:00Z"));
    const std::optional<Date> date = day ? london.dateBySettingHour(hour, minute, 0, *day) : std::nullopt;
    if (!date) fatal("TodayKit: the calendar cannot place the time");
    return *date;
  }

  // A model started over what is stored, at the wall date.
  TodayKit(Date wall, Stored stored) {
    prepare(wall);
    for (const domain::Block& block : stored.blocks) kit.store->save(block);
    for (const domain::AppList& list : stored.lists) kit.store->save(list);
    for (const domain::ActivityEvent& event : stored.events) kit.store->append(event);
    kit.store->set(data::StoredKey<Date>("firstUse"), stored.firstUse.value_or(at(9, 0, -3)));
    model = kit.makeModel();
    model->start(false);
  }
  explicit TodayKit(Date wall) : TodayKit(wall, Stored{}) {}
  // A model never started: no first use, no plan; a test assigns what it needs.
  TodayKit(Date wall, std::nullopt_t) {
    prepare(wall);
    model = kit.makeModel();
  }

  // The wall date moves; the trusted clock and the plan stay.
  void setWall(Date wall) {
    appcore::AppModelTestAccess::assign(model->now, domain::Moment{wall, model->now->trusted});
  }
  void setBlocks(std::vector<domain::Block> blocks) { appcore::AppModelTestAccess::assign(model->blocks, std::move(blocks)); }
  void setEvents(std::vector<domain::ActivityEvent> events) {
    appcore::AppModelTestAccess::assign(model->events, std::move(events));
  }
  // Today's seconds per app, and yesterday's one total as the usual day when given.
  void setScreenTime(const std::vector<std::pair<std::string, double>>& today, std::optional<double> usual) {
    const Calendar london = calendar();
    domain::ScreenTime record;
    auto& day = record.days[domain::LocalDay(model->now->wall, london)];
    for (const auto& [app, seconds] : today) day[domain::AppID(app)] = seconds;
    if (usual) record.days[domain::LocalDay(model->now->wall - 86'400, london)][domain::AppID("com.example.usual")] = *usual;
    appcore::AppModelTestAccess::assign(model->screenTime, record);
  }

  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;

 private:
  void prepare(Date wall) {
    kit.zone = "Europe/London";
    kit.clocks = std::make_shared<appcore::PinnedClocks>(wall, 1.0, [this] { return kit.exec.now(); });
  }
};

}  // namespace vossa::features::featuretest
