/*
 * Builds the fixed ids, Blocks, lists, breaths and events that the store tests save and then
 * expect back. The same arguments give equal values, so a test can write its expected result by
 * calling the helper again instead of keeping the original. Only what the tests vary is a
 * parameter; the rest is filled in here.
 */
#pragma once
// Values and helpers shared by the store tests.

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BreathRecord.h>

#include <Foundation/UUID.h>
#include <VossaDomainTestKit/Blocks.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <filesystem>
#include <optional>
#include <string>

namespace storetestvalues {

using namespace vossa;
using namespace vossa::domain;

// Puts n into the last two bytes, high byte first: 900 is 0x0384 and ends the id in 0384. Bytes 6
// and 8 carry the version 4 and variant marks. Ids are distinct for n from 0 to 65535; beyond that
// they repeat, so 65537 gives the id of 1.
inline UUID uuid(int n) {
  UUID::Bytes bytes{};
  bytes[6] = 0x40;
  bytes[8] = 0x80;
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return UUID(bytes);
}

inline Block makeBlock(UUID id, std::string name, Date createdAt) {
  return domaintest::testBlock({.id = id,
                                .name = std::move(name),
                                .look = Look{IdentityColor::lavender, IdentitySymbol::book},
                                .lists = {uuid(900)},
                                .apps = {AppRef{AppID("com.example.Chat"), "Chat"}},
                                .websites = {"example.com"},
                                .schedule = Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(12, 0)),
                                .createdAt = createdAt});
}

inline AppList makeList(UUID id, std::string name, Date createdAt) {
  return domaintest::testList({.id = id,
                               .name = std::move(name),
                               .look = Look{IdentityColor::sky, IdentitySymbol::book},
                               .apps = {AppRef{AppID("com.example.News"), "News"}},
                               .websites = {"news.example"},
                               .createdAt = createdAt});
}

// Calling it again with the same id and another mood or start gives the changed record that the
// updateBreath tests pass in.
inline BreathRecord makeBreath(UUID id, Date startedAt, std::optional<Mood> mood = std::nullopt) {
  return BreathRecord(id, SessionKey{BreathStyle::calm, BreathLength::three}, BreathEntry::breathe, startedAt, 180.0,
                      true, mood);
}

inline ActivityEvent stayedOff(Date at) { return ActivityEvent::stayedOff(StayedOffSource::picker, at); }

using vossa::testsupport::TempFolder;

}  // namespace storetestvalues
