#pragma once
// The sample data of one seed at one moment: the store's lists, Blocks, activity log and keyed
// values, the blocking health, and the pretend applications with windows on the main screen.
// Every call makes its data afresh with new identifiers; apart from those, two builders with the
// same seed, moment and calendar make equal data.
//
// The story every seed but `fresh` shares: six lists made two weeks ago (the five ready-made ones
// and "Inbox"), the Blocks Deep Work, Wind Down and Weekend Off, a week of reaches with their
// breaths and stays, screen time for today and the twelve days before yesterday, and a healthy
// blocking service. `fresh` is an empty install with nothing granted.

#include <VossaAppCore/Seed.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/ScreenTime.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Platform/Screens.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaData/InMemoryStore.h>

#include <memory>
#include <optional>
#include <vector>

namespace vossa::appcore {

struct SeedBuilder {
  Seed seed;
  Date now;
  Calendar calendar;

  // The Inbox list's one web-mail site.
  static constexpr const char* inboxWebsite = "mail.google.com";

  // A store holding the lists, Blocks, events and keyed values below; empty for `fresh`.
  std::shared_ptr<data::InMemoryStore> store() const;

  // The lists in order, all created 14 days before the moment: social, chat, video, news, games
  // (ready-made, named from the catalogue) and "Inbox" (Mail and one web-mail site).
  std::vector<domain::AppList> lists() const;
  // Deep Work, Wind Down and Weekend Off over the given lists (as lists() makes them); Deep Work
  // alone for `firstDay`, none for `empty` and `fresh`.
  std::vector<domain::Block> blocks(const std::vector<domain::AppList>& lists) const;
  // The last seven days of reaches, breaths and stays, oldest day first; nothing after the moment.
  std::vector<domain::ActivityEvent> events() const;
  // The screen-time record of the sample runs of use; none for `fresh`.
  std::optional<domain::ScreenTime> screenTime() const;

  // The pretend blocking service's health.
  blocking::BlockingHealth health() const;
  // Slack and Discord with one window each, placed on the screen's visible frame; none without a
  // screen.
  std::vector<blocking::FakeBlockingService::FakeApp> sampleWindows(const std::optional<platform::Screen>& screen) const;
};

}  // namespace vossa::appcore
