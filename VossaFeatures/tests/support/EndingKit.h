#pragma once
// A seeded app model for the ending sheet: Monday 12 October 2026 at 10:48 (Deep Work runs 09:00
// to 12:00 on weekdays, gentle, firm or Ultra Hard by the seed) in a zone of the test's choice,
// with the recording breathing factory, whose 10 s breaths run on the ManualExecutor.
//
//   EndingKit k(appcore::Seed::ultraHard);
//   k.useExits(1);
//   auto* sheet = EndingSheet::make(Router::Sheet::emergencyExit(k.deepWork(), std::nullopt), k.model(), close);
//   k.advance(k.breathDone);   // the breath completes: the question shows

#include <support/BreathKit.h>
#include <support/SeededModel.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaCopy/Copy.h>

#include <DomainModel/EmergencyExit.h>

#include <memory>
#include <optional>
#include <vector>

namespace vossa::features::endingtest {

struct EndingKit {
  static constexpr double breathDone = breathtest::RecordingBreathingFactory::scriptLength + 1;

  explicit EndingKit(appcore::Seed seed, std::optional<Locale> locale = std::nullopt,
                     const char* zone = "Europe/Berlin")
      : seeded(std::make_unique<featuretest::SeededModel>(seed, zone, 10, 48, std::nullopt, breathing, locale)) {}

  appcore::AppModel& model() { return *seeded->model; }
  appcore::FakeSystemSetup& setup() { return dynamic_cast<appcore::FakeSystemSetup&>(*seeded->env.setup); }
  // The seed's Deep Work, by its name in the interface language.
  UUID deepWork() const { return seeded->block(copy::Copy::Blocks::deepWork()).id; }
  void advance(TimeInterval seconds) { seeded->exec.advance(seconds); }
  bool running() { return model().runningSource(deepWork(), std::nullopt).has_value(); }

  // Sets the exits used this month.
  void useExits(int used) {
    domain::EmergencyExitLedger ledger;
    for (int i = 0; i < used; ++i) ledger.use(model().now->wall, model().env().calendar());
    appcore::AppModelTestAccess::assign(model().ledger, ledger);
  }

  template <class Case>
  std::vector<domain::ActivityEvent> events() const {
    std::vector<domain::ActivityEvent> out;
    for (const domain::ActivityEvent& event : *seeded->model->events)
      if (event.as<Case>()) out.push_back(event);
    return out;
  }
  // Whether each breath taken before ending something was completed, in order.
  std::vector<bool> breaths() const {
    std::vector<bool> out;
    for (const auto& event : events<domain::ActivityEvent::Breath>()) {
      const domain::BreathRecord& record = event.as<domain::ActivityEvent::Breath>()->record;
      if (record.entry == domain::BreathEntry::endEarly || record.entry == domain::BreathEntry::emergencyExit)
        out.push_back(record.completed);
    }
    return out;
  }

  std::shared_ptr<breathtest::RecordingBreathingFactory> breathing =
      std::make_shared<breathtest::RecordingBreathingFactory>([this] { return seeded->env.clocks->now(); });
  std::unique_ptr<featuretest::SeededModel> seeded;
};

}  // namespace vossa::features::endingtest
