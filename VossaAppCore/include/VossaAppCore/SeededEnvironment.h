#pragma once
// The environment of a demonstration run: only fakes, over one seed's sample data, at a fixed
// moment, touching nothing on the machine (an in-memory store and keychain, a pretend blocking
// service, catalogue, notifier, system setup and widget publisher, no activity sampler).
//
// AppEnvironment::seeded(seed, now, breathSpeed[, ports]):
// - the seed calendar and locale (Seeds), as a fixed calendar source; the moment is `now`, else
//   the seed's default moment in that calendar;
// - pinned clocks from the moment at speed 1 (the breath speed only speeds up breathing);
// - the builder's store, an empty secure store;
// - a FakeBlockingService with the builder's health and sample windows on the primary screen;
// - the standard sample catalogue; a notifier whose permission is "not asked" for `fresh` and
//   "allowed" otherwise; a silent breathing factory at the breath speed; no sampler;
// - a FakeSystemSetup tied to the blocking service, trusted exactly when the health grants
//   accessibility, its keep-alive agent registered as the health says; an empty widget publisher;
// - the program's own bundle identifier (its information dictionary), else the built-in one.

#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/Seed.h>

#include <Platform/Screens.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/VeilPanel.h>

#include <memory>

namespace vossa::appcore {

// Where the pretend blocking service draws. A demonstration program passes its real veil panels,
// placeholder windows and screens; each one left null is filled in: recording panels and windows,
// and no screens.
struct SeededPorts {
  std::shared_ptr<blocking::VeilPanelFactory> panels = nullptr;
  std::shared_ptr<blocking::StandInWindows> standIns = nullptr;
  std::shared_ptr<platform::Screens> screens = nullptr;
};

}  // namespace vossa::appcore
