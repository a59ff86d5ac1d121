#pragma once
// Values and helpers shared by the store tests.

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BreathRecord.h>

#include <Foundation/UUID.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <filesystem>
#include <optional>
#include <string>

namespace storetestvalues {

using namespace vossa;
using namespace vossa::domain;

inline UUID uuid(int n) {
  UUID::Bytes bytes{};
  bytes[6] = 0x40;
  bytes[8] = 0x80;
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return UUID(bytes);
}

inline Block makeBlock(UUID id, std::string name, Date createdAt) {
  return Block(id, std::move(name), Look{IdentityColor::lavender, IdentitySymbol::book}, {uuid(900)},
               {AppRef{AppID("com.example.Chat"), "Chat"}}, {"example.com"},
               Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(12, 0)), Mode::firm, false,
               std::nullopt, true, std::nullopt, createdAt);
}

inline AppList makeList(UUID id, std::string name, Date createdAt) {
  return AppList(id, std::move(name), Look{IdentityColor::sky, IdentitySymbol::book}, std::nullopt,
                 {AppRef{AppID("com.example.News"), "News"}}, {}, {"news.example"}, createdAt);
}

inline BreathRecord makeBreath(UUID id, Date startedAt, std::optional<Mood> mood = std::nullopt) {
  return BreathRecord(id, SessionKey{BreathStyle::calm, BreathLength::three}, BreathEntry::breathe, startedAt, 180.0,
                      true, mood);
}

inline ActivityEvent stayedOff(Date at) { return ActivityEvent::stayedOff(StayedOffSource::picker, at); }

using vossa::testsupport::TempFolder;

}  // namespace storetestvalues
