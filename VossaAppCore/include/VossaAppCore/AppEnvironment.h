#pragma once
// Everything outside the app model, in one record: clocks, the calendar and locale, the store and
// the keychain, the blocking service, the installed-app catalogue, the notifier, the breathing
// factory and the sound's output route, the activity sampler, the system setup and the widget
// publisher. A normal run fills it
// with live services, a demonstration run with fakes over sample data; the model never makes a
// service itself and tells the two apart only through `isSeeded`.
//
// A value record: copying it copies the references, so every copy reaches the same services. It
// is built once per run and used on the main thread.

#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/CalendarSource.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/Notifier.h>
#include <VossaAppCore/SystemSetup.h>
#include <VossaAppCore/WidgetPublishing.h>

#include <DomainModel/AppID.h>
#include <VossaBlocking/ActivitySampler.h>
#include <VossaBlocking/BlockingService.h>
#include <VossaBreathing/AudioRoute.h>
#include <VossaBreathing/SessionPorts.h>
#include <VossaData/SecureStore.h>
#include <VossaData/VossaStore.h>

#include <Foundation/RGBA.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vossa::appcore {

enum class Seed;
struct SeededPorts;

struct AppEnvironment {
  // Built with named fields (designated initialisers, in the order below); a field left out takes
  // its default: no sampler, breath speed 1, not seeded; without `setup` a FakeSystemSetup that
  // reports accessibility as trusted and is tied (weakly) to the blocking service when that is a
  // FakeBlockingService; without `widgets` a FakeWidgetPublisher that has published nothing.
  //
  //   AppEnvironment{.clocks = clocks, .calendarSource = calendar, .store = store, ...,
  //                  .ownBundleID = AppEnvironment::mainBundleID(), .setup = setup}
  std::shared_ptr<Clocks> clocks{};
  std::shared_ptr<const CalendarSource> calendarSource{};
  std::shared_ptr<data::VossaStore> store{};
  std::shared_ptr<data::SecureStore> secure{};
  std::shared_ptr<blocking::BlockingService> blocking{};
  std::shared_ptr<AppCatalog> catalog{};
  std::shared_ptr<Notifier> notifier{};
  std::shared_ptr<breathing::BreathingFactory> breathing{};
  // The sound output's route (whether breaths are heard on headphones); none: speakers.
  std::shared_ptr<const breathing::AudioRouteReader> audioRoute = nullptr;
  // The live run's input-activity sampler; null in seeded runs (no input activity is measured).
  std::shared_ptr<blocking::ActivitySampler> sampler = nullptr;
  // The speed a seeded run gave its breathing factory; 1 in the live run.
  double breathSpeed = 1.0;
  bool isSeeded = false;
  std::string ownBundleID{};
  std::shared_ptr<SystemSetup> setup = trustingFakeSetup(blocking);
  std::shared_ptr<WidgetPublishing> widgets = std::make_shared<FakeWidgetPublisher>();
  // A seeded run's pretend veils take the desktop's look through this (their fill and whether
  // they blur), so they look like the live ones; null in the live run, whose veils ask the
  // desktop themselves.
  std::function<void(RGBA fill, bool blurred)> usePretendVeilLook = nullptr;

  // The setup a record gets when none is given: a FakeSystemSetup that reports accessibility as
  // trusted, tied (weakly) to `blocking` when that is a FakeBlockingService.
  static std::shared_ptr<SystemSetup> trustingFakeSetup(const std::shared_ptr<blocking::BlockingService>& blocking);

  // A demonstration run's environment of fakes over the seed's sample data, at `now` or the
  // seed's default moment (SeededEnvironment.h).
  static AppEnvironment seeded(Seed seed, std::optional<Date> now, double breathSpeed);
  static AppEnvironment seeded(Seed seed, std::optional<Date> now, double breathSpeed, const SeededPorts& ports);

  // The calendar Blocks, schedules, days and weeks are computed in, and the formatting locale,
  // read from the source at each use (a live source follows the machine's time zone).
  Calendar calendar() const { return calendarSource->calendar(); }
  Locale locale() const { return calendarSource->locale(); }
  // The running program's bundle identifier, or the application's built-in one when its
  // information dictionary names none.
  static std::string mainBundleID();
  // The applications that are never blocked, this one among them.
  std::set<domain::AppID> alwaysOpen() const;
};

}  // namespace vossa::appcore
