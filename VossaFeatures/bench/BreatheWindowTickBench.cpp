// One tick of a breathe window's running breath: the player's 0.1 s driver steps the session, and
// the window then reads what its views show (the step, pause state, captions, key, cue line,
// progress and pose). The breath is a five-minute script with a marker every second cycling
// through every phase, on virtual time; a breath that ends is followed by another minute outside
// the measured time.

#include <VossaFeatures/Breathe/BreatheWindowModel.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaBreathing/SessionTestKit.h>
#include <VossaBreathing/WallClock.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

class LongScriptFactory final : public breathing::BreathingFactory {
 public:
  explicit LongScriptFactory(std::shared_ptr<appcore::PinnedClocks> clocks) : clocks_(std::move(clocks)) {}
  std::shared_ptr<breathing::SessionAudio> makeAudio() override { return nullptr; }
  std::shared_ptr<breathing::PhaseAnnouncer> makeAnnouncer() override {
    return std::make_shared<breathing::testkit::RecordingAnnouncer>();
  }
  using breathing::BreathingFactory::script;
  breathing::SessionScript script(const domain::SessionKey& key, breathing::SessionVariant) override {
    using breathing::BreathPhase;
    constexpr BreathPhase cycle[] = {BreathPhase::settle, BreathPhase::inhale, BreathPhase::topUp,
                                     BreathPhase::holdIn, BreathPhase::exhale, BreathPhase::holdOut};
    std::vector<breathing::PhaseMarker> markers;
    for (int i = 0; i < 300; ++i) markers.push_back({i * 1.0, cycle[i % 6]});
    return breathing::SessionScript(key, 300, std::move(markers), {});
  }
  std::shared_ptr<breathing::SessionClock> makeClock() override {
    return std::make_shared<breathing::WallClock>([clocks = clocks_] { return clocks->now(); });
  }
  std::shared_ptr<breathing::NowPlayingCenter> makeNowPlaying() override {
    return std::make_shared<breathing::SilentNowPlaying>();
  }

 private:
  std::shared_ptr<appcore::PinnedClocks> clocks_;
};

void BM_BreatheWindowTick(benchmark::State& state) {
  appcore::modeltest::AppModelKit kit;
  appcore::AppEnvironment env = kit.environment();
  env.breathing = std::make_shared<LongScriptFactory>(kit.clocks);
  // Not started: no pass or heartbeat of the app model shares the executor with the driver.
  appcore::AppModel model(env, kit.exec);
  features::BreatheWindowModel window(model, domain::SessionKey{domain::BreathStyle::reset, domain::BreathLength::five},
                                      features::PauseTiming::immediate);
  long breaths = 1;
  for (auto _ : state) {
    kit.exec.advance(0.1);
    const breathing::BreathSession& session = window.player()->session();
    benchmark::DoNotOptimize(window.step());
    benchmark::DoNotOptimize(window.isPaused());
    benchmark::DoNotOptimize(window.captionsOn());
    benchmark::DoNotOptimize(window.key());
    benchmark::DoNotOptimize(features::cueLine(session));
    benchmark::DoNotOptimize(session.liveProgress());
    benchmark::DoNotOptimize(session.livePose());
    if (window.step() == features::BreatheWindowStep::done) {
      state.PauseTiming();
      window.anotherMinute();
      ++breaths;
      state.ResumeTiming();
    }
  }
  state.counters["breaths"] = static_cast<double>(breaths);
}

BENCHMARK(BM_BreatheWindowTick)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
