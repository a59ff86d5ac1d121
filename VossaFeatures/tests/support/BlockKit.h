#pragma once
// A model for the Block page and the Block menu: no seed data, Europe/Berlin with en_GB times,
// pinned at 15:00 on Monday 12 October 2026; Blocks and lists are put in as a user's edits leave
// them, and a pass then plans them (a daily 14:00 to 18:00 Block runs).
//
//   BlockKit kit;
//   kit.use({kit.work(domain::Mode::firm)});          // running, guarded
//   kit.holdUntil(kit.work().id, kit.at(20));          // an Ultra Hard run holds it to 20:00

#include <VossaFeatures/MainWindowView.h>

#include <support/SeededModel.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Date.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features::featuretest {

struct BlockKit {
  // The one Block most tests show.
  static inline const UUID workID = *UUID::parse("0A1B2C3D-0000-4000-8000-00000000F00D");

  SeededModel seeded{appcore::Seed::empty, "Europe/Berlin", 15, 0};
  appcore::AppModel& model = *seeded.model;
  appcore::Router router;
  MainWindowState state;

  // The wall time at this hour and minute today.
  Date at(int hour, int minute = 0) const { return *seeded.calendar.dateBySettingHour(hour, minute, 0, seeded.moment); }

  // "Work": every day 14:00 to 18:00, one website of its own and the lists given.
  static domain::Block work(domain::Mode mode = domain::Mode::firm, bool ultraHard = false, bool enabled = true,
                            std::vector<UUID> lists = {}) {
    return domain::domaintest::testBlock({.id = workID,
                                          .name = "Work",
                                          .lists = std::move(lists),
                                          .websites = {"news.example"},
                                          .schedule = domain::domaintest::daily(14, 18),
                                          .mode = mode,
                                          .ultraHard = ultraHard,
                                          .enabled = enabled});
  }
  // A gentle Block of one website of its own and the lists given, on Saturdays from 09:00 to 10:00:
  // it does not run on the kit's Monday.
  static domain::Block saturday(std::string name, std::vector<UUID> lists = {}, bool enabled = true) {
    return domain::domaintest::testBlock({.id = UUID(),
                                          .name = std::move(name),
                                          .lists = std::move(lists),
                                          .websites = {"b.example"},
                                          .schedule = domain::Schedule::range({domain::Weekday::saturday},
                                                                              domain::TimeOfDay(9, 0),
                                                                              domain::TimeOfDay(10, 0)),
                                          .mode = domain::Mode::gentle,
                                          .enabled = enabled});
  }
  // `count` more Blocks that never run, named "Other 1", "Other 2", ...
  static std::vector<domain::Block> others(int count) {
    std::vector<domain::Block> out;
    for (int i = 1; i <= count; ++i)
      out.push_back(domain::domaintest::testBlock(
          {.id = UUID(), .name = "Other " + std::to_string(i), .websites = {"other.example"}, .enabled = false}));
    return out;
  }

  // The model holds these Blocks and lists; a pass plans them.
  void use(std::vector<domain::Block> blocks, std::vector<domain::AppList> lists = {}) {
    appcore::AppModelTestAccess::setLists(model, std::move(lists));
    appcore::AppModelTestAccess::assign(model.blocks, std::move(blocks));
    model.refresh();
  }
  // The plan's source of the Block, held by an Ultra Hard run until `until`.
  void holdUntil(const UUID& block, Date until) {
    std::vector<domain::ActiveSource> sources = model.plan->sources();
    for (domain::ActiveSource& source : sources)
      if (source.kind == domain::ActiveSource::Kind::block(block)) source.ultraHardUntil = until;
    appcore::AppModelTestAccess::setPlan(model, domain::BlockPlan(sources, {}, {}, {}, std::nullopt, std::nullopt));
  }
  // Every emergency exit of this month used.
  void useEveryExit() {
    domain::EmergencyExitLedger ledger;
    ledger.used = {at(9), at(10)};
    appcore::AppModelTestAccess::assign(model.ledger, ledger);
  }
};

}  // namespace vossa::features::featuretest
