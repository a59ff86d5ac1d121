#pragma once
// An app model for the settings panes' tests: Europe/Berlin with en_GB times, the wall clock on
// Friday 14 March 2025 at 16:00, and the given Blocks stored before the model starts.
//
//   SettingsKit kit({testBlock({.name = "Study", .schedule = daily({15, 0}, {20, 25})})});
//   SettingsState state(*kit.model);

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/Notifier.h>

#include <DomainModel/Block.h>

#include <support/Calendars.h>

#include <functional>
#include <memory>
#include <vector>

namespace vossa::features::settingstest {

using appcore::modeltest::daily;
using appcore::modeltest::testBlock;

// A notifier that counts the requests for permission and never answers them (the user is still
// deciding), and answers the permission with `granted`, or not at all while `readable` is false.
class AskingNotifier final : public appcore::Notifier {
 public:
  explicit AskingNotifier(appcore::NotificationPermission granted) : granted(granted) {}
  void permission(std::function<void(appcore::NotificationPermission)> answer) override {
    if (readable) answer(granted);
  }
  void requestPermission(std::function<void(bool)>) override { ++asks; }
  void schedule(const appcore::VossaNotification&) override {}
  void cancel(const std::vector<std::string>&) override {}

  appcore::NotificationPermission granted;
  bool readable = true;
  int asks = 0;
};

struct SettingsKit {
  explicit SettingsKit(const std::vector<domain::Block>& blocks = {}) : SettingsKit(blocks, nullptr) {}
  // `prepare` may change the environment before the model is made.
  SettingsKit(const std::vector<domain::Block>& blocks, const std::function<void(appcore::AppEnvironment&)>& prepare) {
    kit.zone = "Europe/Berlin";
    kit.clocks = std::make_shared<appcore::PinnedClocks>(now, 1.0, [this] { return kit.exec.now(); });
    for (const domain::Block& block : blocks) kit.store->save(block);
    appcore::AppEnvironment env = kit.environment();
    if (prepare) prepare(env);
    model = kit.makeModel(std::move(env));
    model->start(false);
  }

  // Friday 14 March 2025, 16:00 in Berlin.
  const Date now = testsupport::isoDate("2025-03-14T15:00:00Z");
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
};

}  // namespace vossa::features::settingstest
