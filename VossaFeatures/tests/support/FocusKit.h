#pragma once
// A seeded app model for the focus sheet: the seed "running" on Monday 12 October 2026 at 21:50 in
// Europe/London (en_GB), its lists plus "Empty" (nothing in it) and "Notes only" (one app), the
// recording breathing factory whose 10 s breaths run on the ManualExecutor, and every focus
// session the model starts, in order.
//
//   FocusKit k;
//   FocusSheet sheet(k.model(), close, FocusSetup(Duration::short_, {k.oneApp.id}, Mode::firm, false, true));
//   sheet.start();
//   k.advance(FocusKit::breathDone);   // the arrival breath ends: k.started holds the session

#include <support/BreathKit.h>
#include <support/SeededModel.h>

#include <DomainModel/AppList.h>
#include <DomainModel/FocusSession.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace vossa::features::focustest {

struct FocusKit {
  static constexpr double breathDone = breathtest::RecordingBreathingFactory::scriptLength + 1;

  FocusKit() {
    EXPECT_TRUE(model().save(empty).has_value());
    EXPECT_TRUE(model().save(oneApp).has_value());
    focusStarts = model().focus.changed().connect([this](const std::optional<domain::FocusSession>& session) {
      if (session) started.push_back(*session);
    });
  }
  FocusKit(const FocusKit&) = delete;
  FocusKit& operator=(const FocusKit&) = delete;

  appcore::AppModel& model() { return *seeded.model; }
  void advance(double seconds) { seeded.exec.advance(seconds); }

  // The arrival breaths recorded, completed or not, in order.
  std::vector<bool> arrivals() const {
    std::vector<bool> out;
    for (const domain::ActivityEvent& event : *seeded.model->events)
      if (const auto* breath = event.as<domain::ActivityEvent::Breath>();
          breath && breath->record.entry == domain::BreathEntry::arrive)
        out.push_back(breath->record.completed);
    return out;
  }

  std::shared_ptr<breathtest::RecordingBreathingFactory> breathing =
      std::make_shared<breathtest::RecordingBreathingFactory>([this] { return seeded.env.clocks->now(); });
  featuretest::SeededModel seeded{appcore::Seed::running, "Europe/London", 21, 50, std::nullopt, breathing};
  domain::AppList empty{UUID(), "Empty", domain::Look{}, std::nullopt, {}, {}, {}, seeded.moment};
  domain::AppList oneApp{UUID(),
                         "Notes only",
                         domain::Look{},
                         std::nullopt,
                         {domain::AppRef{domain::AppID("com.apple.Notes"), "Notes"}},
                         {},
                         {},
                         seeded.moment};
  std::vector<domain::FocusSession> started;
  Connection focusStarts;
};

}  // namespace vossa::features::focustest
