#pragma once
// Focus sessions: chosen app lists kept quiet at once for 25, 50 or 90 minutes, gentle or firm
// and, when firm, optionally Ultra Hard. FocusSession is one started session, FocusSetup the
// choices before a start, FocusMemory the last choices, used to prefill the next setup.
//
// Ultra Hard counts only together with firm mode: the makers store the flag and-ed with the test
// that the mode is firm; assigning a field or decoding stores it unchanged, and every rule that
// reads the flag tests the mode again.
//
// JSON (keys other than these are ignored; every key is required unless marked):
//   FocusSession  {"id", "startedAt", "duration" (25, 50 or 90), "listIDs", "mode", "ultraHard",
//                  "endedEarlyAt" (left out when absent; missing or null reads as absent)}
//   FocusSetup    {"duration", "listIDs", "mode", "ultraHard", "arrive"}
//   FocusMemory   {"lists", "duration", "arrive"}
// "ultraHard" is taken as stored. Any other "duration" fails the whole value.
//
// Names: FocusSession.Duration's cases `short` and `long` are short_ and long_ (C++ keywords);
// Duration.minutes and .interval are minutes(d) and interval(d); Duration(rawValue:) is
// fromRawValue<FocusSession::Duration>(n); Duration.allCases is allCases<FocusSession::Duration>().
// opening(memory:blocks:lists:) is FocusSetup::opening(memory, blocks, lists);
// session(startedAt:id:) is session(startedAt, id).

#include <DomainModel/Block.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/Strictness.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace vossa::domain {

struct FocusSession {
  // The lengths a session can have, stored as minutes.
  enum class Duration : int { short_ = 25, medium = 50, long_ = 90 };

  UUID id;
  Date startedAt;
  Duration duration = Duration::medium;
  std::vector<UUID> listIDs;  // in the order chosen
  Mode mode = Mode::firm;
  bool ultraHard = false;               // counts only together with firm mode
  std::optional<Date> endedEarlyAt;  // set when the session is ended before its scheduled end

  // Every field from its argument; ultraHard and-ed with the test that the mode is firm.
  FocusSession(UUID id, Date startedAt, Duration duration, std::vector<UUID> listIDs, Mode mode, bool ultraHard,
               std::optional<Date> endedEarlyAt);

  // startedAt plus the duration's interval.
  Date scheduledEnd() const;
  // scheduledEnd, or the earlier of it and endedEarlyAt.
  Date end() const;
  // From startedAt to end; empty at startedAt when end is not after startedAt.
  DateInterval interval() const;
  // startedAt <= date < end.
  bool isActive(Date date) const;
  // Ran its course (never ended early) and date >= scheduledEnd.
  bool isComplete(Date date) const;
  // end - date, at least 0.
  TimeInterval remaining(Date date) const;
  // (date - startedAt) over the scheduled length, held between 0 and 1; endedEarlyAt plays no part.
  double progress(Date date) const;
  Strictness strictness() const { return makeStrictness(mode, ultraHard); }
  bool isUltraHard() const { return mode == Mode::firm && ultraHard; }
  // The named lists that exist, in order: apps and categories by set union, websites each once
  // in the order first met.
  BlockContent content(const AppListsByID& lists) const;

  bool operator==(const FocusSession&) const = default;

  static FocusSession fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

template <>
struct RawValues<FocusSession::Duration> {
  static constexpr std::string_view typeName = "Duration";
  static constexpr std::array<std::pair<FocusSession::Duration, int>, 3> table{{
      {FocusSession::Duration::short_, 25},
      {FocusSession::Duration::medium, 50},
      {FocusSession::Duration::long_, 90},
  }};
};

constexpr int minutes(FocusSession::Duration d) { return rawValue(d); }
// 1500, 3000 or 5400 seconds.
constexpr TimeInterval interval(FocusSession::Duration d) { return static_cast<TimeInterval>(minutes(d)) * 60.0; }

struct FocusMemory;

struct FocusSetup {
  // The breath offered on arrival: a one-minute calm breath.
  static constexpr SessionKey arriveBreath{BreathStyle::calm, BreathLength::one};

  FocusSession::Duration duration = FocusSession::Duration::medium;
  std::vector<UUID> listIDs;
  Mode mode = Mode::firm;
  bool ultraHard = false;  // counts only together with firm mode
  bool arrive = false;     // take the arrival breath before the session starts

  // Every field from its argument; ultraHard and-ed with the test that the mode is firm.
  FocusSetup(FocusSession::Duration duration, std::vector<UUID> listIDs, Mode mode, bool ultraHard, bool arrive);

  // The setup the focus sheet opens with: the remembered lists that still exist, in the memory's
  // order; else the lists of the enabled Blocks (Blocks and their list ids in order, each known
  // id once); else the first given list alone; else none. The memory's duration and arrival,
  // firm mode, no Ultra Hard.
  static FocusSetup opening(const FocusMemory& memory, const std::vector<Block>& blocks,
                            const std::vector<AppList>& lists);

  // Whether the lists resolve to at least one app, category or website.
  bool canStart(const AppListsByID& lists) const;
  // The session with this id and start, the setup's duration, lists and mode, Ultra Hard only
  // when set under firm mode, not ended early.
  FocusSession session(Date startedAt, UUID id) const;

  bool operator==(const FocusSetup&) const = default;

  static FocusSetup fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

struct FocusMemory {
  std::vector<UUID> lists;
  FocusSession::Duration duration = FocusSession::Duration::medium;
  bool arrive = false;

  FocusMemory(std::vector<UUID> lists, FocusSession::Duration duration, bool arrive)
      : lists(std::move(lists)), duration(duration), arrive(arrive) {}

  // Keeps the setup's lists, duration and arrival (neither its mode nor its Ultra Hard choice).
  void remember(const FocusSetup& setup);

  bool operator==(const FocusMemory&) const = default;

  static FocusMemory fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::FocusSession> {
  std::size_t operator()(const vossa::domain::FocusSession& s) const noexcept;
};

template <>
struct std::hash<vossa::domain::FocusSetup> {
  std::size_t operator()(const vossa::domain::FocusSetup& s) const noexcept;
};

template <>
struct std::hash<vossa::domain::FocusMemory> {
  std::size_t operator()(const vossa::domain::FocusMemory& m) const noexcept;
};
