#pragma once
// An app model on virtual time for the breath player and the pause: the app model's test kit
// (wall clock and executor in step, Monday 2 March 2026 09:59:30 in Europe/Berlin) with the en_GB
// locale, seeded (so captions "when no headphones" read as on), "Mailbox" installed, and a
// breathing factory that writes down what it is asked for.
//
//   BreathKit k;
//   k.store(studyBlock(domain::Mode::gentle));   // stored state first,
//   appcore::AppModel& model = k.start();        // then the model loads it
//   auto pause = PauseModel::make(mailboxReach(), model);
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaBreathing/SessionTestKit.h>
#include <VossaBreathing/WallClock.h>

#include <DomainModel/Weekday.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features::breathtest {

// A breathing factory whose script of any key lasts 10 s (or the `length` a test gives it): settle
// 2 s, in 4 s, hold 2 s, out 2 s, then out to the end (with the pause variant named for a pause),
// with the captions a test gives it (none unless given). Its clocks count the kit's wall clock, its audio
// ports are scripted ones the test can reach; it keeps every script, port and centre it made.
class RecordingBreathingFactory final : public breathing::BreathingFactory {
 public:
  static constexpr double scriptLength = 10;

  explicit RecordingBreathingFactory(std::function<Date()> now) : now_(std::move(now)) {}

  std::shared_ptr<breathing::SessionAudio> makeAudio() override {
    audios.push_back(std::make_shared<breathing::testkit::ScriptedSessionAudio>());
    return audios.back();
  }
  std::shared_ptr<breathing::PhaseAnnouncer> makeAnnouncer() override {
    return std::make_shared<breathing::testkit::RecordingAnnouncer>();
  }
  using breathing::BreathingFactory::script;
  breathing::SessionScript script(const domain::SessionKey& key, breathing::SessionVariant variant) override {
    scripts.emplace_back(key, variant);
    if (scriptFor) return scriptFor(key);
    using breathing::BreathPhase;
    return breathing::SessionScript(
        key, length,
        {{0, BreathPhase::settle}, {2, BreathPhase::inhale}, {6, BreathPhase::holdIn}, {8, BreathPhase::exhale}}, captions,
        variant == breathing::SessionVariant::pause ? std::optional<std::string>("pause") : std::nullopt);
  }
  std::shared_ptr<breathing::SessionClock> makeClock() override { return std::make_shared<breathing::WallClock>(now_); }
  std::shared_ptr<breathing::NowPlayingCenter> makeNowPlaying() override {
    nowPlayings.push_back(std::make_shared<breathing::testkit::RecordingNowPlaying>());
    return nowPlayings.back();
  }

  // When set, the script of every key in place of the default one below.
  std::function<breathing::SessionScript(const domain::SessionKey&)> scriptFor;
  // The default script's length and captions.
  double length = scriptLength;
  std::vector<breathing::CaptionMarker> captions;
  std::vector<std::pair<domain::SessionKey, breathing::SessionVariant>> scripts;
  std::vector<std::shared_ptr<breathing::testkit::ScriptedSessionAudio>> audios;
  std::vector<std::shared_ptr<breathing::testkit::RecordingNowPlaying>> nowPlayings;

 private:
  std::function<Date()> now_;
};

// A calm minute for pictures: settling, then in, hold and out, with `captions` (none unless given).
inline breathing::SessionScript calmMinute(const domain::SessionKey& key,
                                           std::vector<breathing::CaptionMarker> captions = {}) {
  using breathing::BreathPhase;
  return breathing::SessionScript(key, 60,
                                  {{0, BreathPhase::settle}, {4, BreathPhase::inhale}, {8, BreathPhase::holdIn},
                                   {10, BreathPhase::exhale}, {16, BreathPhase::inhale}, {22, BreathPhase::exhale},
                                   {28, BreathPhase::inhale}, {34, BreathPhase::exhale}, {40, BreathPhase::inhale}},
                                  std::move(captions));
}

// An hour of breaths for the frame benchmarks: in, hold and out every 4 s, cycling, under one
// caption, so every frame shows a cue and a caption.
inline breathing::SessionScript hourOfBreaths(const domain::SessionKey& key) {
  using breathing::BreathPhase;
  constexpr BreathPhase cycle[] = {BreathPhase::inhale, BreathPhase::holdIn, BreathPhase::exhale};
  std::vector<breathing::PhaseMarker> markers;
  for (int i = 0; i < 900; ++i) markers.push_back({i * 4.0, cycle[i % 3]});
  return breathing::SessionScript(
      key, 3600, std::move(markers),
      {breathing::CaptionMarker{0, 3600, "Let the shoulders drop. Nothing needs you for a minute."}});
}

inline const domain::AppRef mailbox{domain::AppID("com.example.mailbox"), "Mailbox"};

// A reach for Mailbox over its window.
inline blocking::Reach mailboxReach() {
  return blocking::Reach{UUID(),
                         blocking::ReachTarget::app(blocking::AppIdentity{mailbox.id.bundleIdentifier(), mailbox.name,
                                                                          4242, std::nullopt}),
                         blocking::Reach::Presentation::veil(), Date(0)};
}

// "Study", every day from 09:00 to `end` (20:25 unless given), over Mailbox.
inline domain::Block studyBlock(domain::Mode mode, bool ultraHard = false,
                                domain::TimeOfDay end = domain::TimeOfDay(20, 25)) {
  return domain::Block(UUID(), "Study", domain::Look{}, {}, {mailbox}, {},
                       domain::Schedule::range(domain::Weekdays::everyDay(), domain::TimeOfDay(9, 0), end),
                       mode, ultraHard, std::nullopt, true, std::nullopt, Date(0));
}

struct BreathKit {
  appcore::modeltest::AppModelKit kit;
  std::shared_ptr<RecordingBreathingFactory> breathing =
      std::make_shared<RecordingBreathingFactory>([clocks = kit.clocks] { return clocks->now(); });
  std::unique_ptr<appcore::AppModel> model;

  // Stored state, for start() to load.
  void store(const domain::Block& block) { kit.store->save(block); }
  void store(const domain::AppList& list) { kit.store->save(list); }
  void store(const domain::ActivityEvent& event) { kit.store->append(event); }
  void settings(const std::function<void(appcore::MacSettings&)>& change) {
    appcore::MacSettings s;
    change(s);
    kit.store->set(appcore::MacSettings::key(), s);
  }
  // The breath's sound settings.
  void sound(std::optional<domain::Voice> voice, domain::Ambience ambience, appcore::CaptionsSetting captions) {
    settings([&](appcore::MacSettings& s) {
      s.voice = voice;
      s.ambience = ambience;
      s.captions = captions;
    });
  }

  appcore::AppModel& start() {
    appcore::AppEnvironment env = kit.environment();
    env.calendarSource = std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar("Europe/Berlin"),
                                                                        Locale("en_GB"));
    env.catalog = std::make_shared<appcore::FakeAppCatalog>(
        std::vector<appcore::InstalledApp>{{mailbox.id, mailbox.name, std::nullopt, std::nullopt}});
    env.breathing = breathing;
    env.isSeeded = true;
    model = std::make_unique<appcore::AppModel>(env, kit.exec);
    model->start(false);
    return *model;
  }

  // How many of the model's events are of a case.
  template <class Case>
  std::size_t count() const {
    std::size_t n = 0;
    for (const domain::ActivityEvent& event : *model->events) n += event.as<Case>() ? 1 : 0;
    return n;
  }
  // The repeating timers of the breath drivers.
  std::size_t drivers() const {
    std::size_t n = 0;
    for (const auto& timer : kit.exec.armedTimers()) n += timer.interval == 0.1 ? 1 : 0;
    return n;
  }
};

}  // namespace vossa::features::breathtest
