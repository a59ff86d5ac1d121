#pragma once
// A model with a blocking service that keeps every finished reach, its outcome and what the model
// had done by then, plus makers of Blocks, lists, focus sessions and reaches for the pause tests.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaData/StoredKey.h>

#include <DomainModel/Weekday.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vossa::appcore::pausetest {

// What the service saw when a reach was finished.
struct Finished {
  blocking::Reach reach;
  blocking::PauseOutcome outcome;
  std::size_t eventsThen;  // events in the model at the call
  std::size_t passesThen;  // refreshes asked for before the call
};

class FinishingService final : public blocking::BlockingService {
 public:
  std::function<std::size_t()> eventCount;
  void start() override {}
  void stop() override {}
  void refresh() override { ++refreshes; }
  void finish(const blocking::Reach& reach, const blocking::PauseOutcome& outcome) override {
    finished.push_back(Finished{reach, outcome, eventCount ? eventCount() : 0, refreshes});
  }
  void recheckHealth() override {}
  std::size_t refreshes = 0;
  std::vector<Finished> finished;
};

// 09:00 to 17:00 every day over the given apps and websites.
inline domain::Block dayBlock(std::string name, domain::Mode mode, std::vector<domain::AppRef> apps,
                              std::vector<std::string> websites, std::vector<UUID> lists = {}) {
  return modeltest::testBlock({.name = std::move(name),
                               .lists = std::move(lists),
                               .apps = std::move(apps),
                               .websites = std::move(websites),
                               .schedule = modeltest::daily(9, 17),
                               .mode = mode});
}

inline domain::AppList listOf(std::vector<domain::AppRef> apps, std::vector<std::string> websites = {}) {
  return modeltest::testList({.name = "Chatty", .apps = std::move(apps), .websites = std::move(websites)});
}

inline blocking::Reach appReach(std::string bundleID, std::string name,
                                blocking::Reach::Presentation presentation = blocking::Reach::Presentation::veil(),
                                std::optional<std::string> category = std::nullopt) {
  return blocking::Reach{UUID(), blocking::ReachTarget::app(blocking::AppIdentity{std::move(bundleID), std::move(name),
                                                                                   4242, std::move(category)}),
                         presentation, Date(0)};
}

inline blocking::Reach siteReach(std::string host,
                                 blocking::Reach::Presentation presentation = blocking::Reach::Presentation::tabPage()) {
  return blocking::Reach{UUID(),
                         blocking::ReachTarget::website(std::move(host), *blocking::KnownBrowser::named("com.google.Chrome")),
                         presentation, Date(0)};
}

// The kit with its clock at 09:00:30 on a Monday (a 09:00 to 17:00 Block runs) and a model over
// the finishing service; state is stored first, then `start()` loads it.
struct PauseModel {
  modeltest::AppModelKit kit;
  std::shared_ptr<FinishingService> service = std::make_shared<FinishingService>();
  std::unique_ptr<AppModel> model;

  PauseModel() { kit.clocks->advance(60); }

  void settings(const std::function<void(MacSettings&)>& change) {
    MacSettings s;
    change(s);
    kit.store->set(MacSettings::key(), s);
  }
  AppModel& start(bool seeded = false) {
    AppEnvironment env = kit.environment();
    env.blocking = service;
    env.isSeeded = seeded;
    model = std::make_unique<AppModel>(env, kit.exec);
    service->eventCount = [this] { return model->events->size(); };
    model->start(false);
    service->refreshes = 0;
    kit.store->resetCounts();
    return *model;
  }
};

}  // namespace vossa::appcore::pausetest
