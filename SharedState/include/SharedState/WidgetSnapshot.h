#pragma once
// The widget snapshot: everything the widget host knows of the user's state, written by the
// application to "widgets.json" in the shared container and only read by the widget host. And the
// widget moment: the snapshot seen at one date, which is what a widget actually shows.
//
// File form (compact, sorted keys, ISO 8601 dates with whole seconds, UUIDs in upper case, unknown
// keys ignored, an absent optional left out and a null read as absent):
//   {"blockCount": int, "blocks": [BlockItem], "breathe": Breath, "days": [Day],
//    "focusMinutes": int, "horizon": date, "isRunning": bool, "lists": [ListItem],
//    "phases": [Phase], "writtenAt": date}
//   Phase     {"start": date, "state": State}
//   State     exactly one of the case names "block", "focus", "focusFilter", "next" (each holding
//             {"_0": payload}) or "nothingScheduled", "noBlocks" (each holding {}); other keys of
//             the State object and of the inner objects are ignored
//   Running   {"end": date?, "level": Level, "listNames": [s], "look": Look?, "name": s,
//              "names": [s], "start": date, "unlock": Unlock?}
//   Upcoming  {"end": date, "level": Level, "look": Look?, "name": s, "start": date}
//   Unlock    {"end": date, "name": s}
//   Look      {"color": s, "symbol": s}  (raw values of an identity colour and symbol, not checked)
//   Level     "gentle" | "firm" | "ultraHard", matched exactly
//   Day       {"breaths": int, "minutesBreathed": int, "start": date, "stayedOff": int}
//   Breath    {"minutes": int, "style": s}
//   ListItem  {"id": UUID, "look": Look, "name": s}
//   BlockItem {"id": UUID, "isEnabled": bool, "isRunning": bool, "level": Level, "look": Look, "name": s}
// Reading is all or nothing: one missing required key or one bad value anywhere gives no snapshot.
//
// Names: Running.init(name:names:...) is the Running constructor taking `names` as an optional;
// Level.init(rawValue:) and Level.rawValue are fromRawValue<Level> and rawValue (RawValue.h);
// state(at:) is state(Date); moment(at:calendar:) is moment(Date, const Calendar&);
// timelineDates(from:calendar:countdownSpan:limit:) and reloadDate(after:now:) keep their base names.
// The payload structs of the cases block and focusFilter are BlockCase and FocusFilterCase.

#include <DomainModel/RawValue.h>

#include <SharedState/SharedFile.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <VossaIdentity.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::shared {

struct WidgetMoment;

namespace widget_kind_detail {
// Joins two constant texts at compile time.
template <const std::string_view& A, const std::string_view& B>
struct Joined {
  static constexpr auto storage = [] {
    std::array<char, A.size() + B.size() + 1> out{};
    std::size_t i = 0;
    for (char c : A) out[i++] = c;
    for (char c : B) out[i++] = c;
    return out;
  }();
  static constexpr std::string_view value{storage.data(), A.size() + B.size()};
};
inline constexpr std::string_view statusSuffix = ".widget.status";
inline constexpr std::string_view breatheSuffix = ".widget.breathe";
inline constexpr std::string_view breatheControlSuffix = ".control.breathe";
inline constexpr std::string_view focusControlSuffix = ".control.focus";
}  // namespace widget_kind_detail

// The parts of a snapshot. They are named through WidgetSnapshot (WidgetSnapshot::Running, ...).
namespace widget_snapshot {

// How strict a running or coming thing is: the domain's three strictness degrees.
enum class Level { gentle, firm, ultraHard };

// A Block's or list's colour and symbol, as their raw values.
struct Look {
  std::string color;
  std::string symbol;

  bool operator==(const Look&) const = default;
  static Look fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// An open unlock of a running Block: the unlocked app's or website's name and when it closes.
struct Unlock {
  std::string name;
  Date end;

  bool operator==(const Unlock&) const = default;
  static Unlock fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// What runs: one or more Blocks, a focus session or the Focus filter.
struct Running {
  std::string name;                    // the primary Block's, the focus's or the filter's name
  std::vector<std::string> names;      // every running name
  std::optional<Look> look;            // the primary Block's look
  Date start;
  std::optional<Date> end;             // absent without a set end
  Level level = Level::gentle;
  std::vector<std::string> listNames;  // the lists a focus or the filter holds on
  std::optional<Unlock> unlock;        // Blocks only

  Running() = default;
  // Without `names`, the names are the one-element array holding `name`.
  Running(std::string name, std::optional<std::vector<std::string>> names, std::optional<Look> look, Date start,
          std::optional<Date> end, Level level, std::vector<std::string> listNames,
          std::optional<Unlock> unlock = std::nullopt);

  bool operator==(const Running&) const = default;
  static Running fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// The Block due next when nothing runs, with the occurrence it starts.
struct Upcoming {
  std::string name;
  std::optional<Look> look;
  Date start;
  Date end;
  Level level = Level::gentle;

  bool operator==(const Upcoming&) const = default;
  static Upcoming fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// What holds during a phase.
class State {
 public:
  struct BlockCase {
    Running running;
    bool operator==(const BlockCase&) const = default;
  };
  struct Focus {
    Running running;
    bool operator==(const Focus&) const = default;
  };
  struct FocusFilterCase {
    Running running;
    bool operator==(const FocusFilterCase&) const = default;
  };
  struct Next {
    Upcoming upcoming;
    bool operator==(const Next&) const = default;
  };
  struct NothingScheduled {
    bool operator==(const NothingScheduled&) const = default;
  };
  struct NoBlocks {
    bool operator==(const NoBlocks&) const = default;
  };
  using Value = std::variant<BlockCase, Focus, FocusFilterCase, Next, NothingScheduled, NoBlocks>;

  State() : value_(NoBlocks{}) {}
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, State>)
  State(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)

  static State block(Running r) { return BlockCase{std::move(r)}; }
  static State focus(Running r) { return Focus{std::move(r)}; }
  static State focusFilter(Running r) { return FocusFilterCase{std::move(r)}; }
  static State next(Upcoming u) { return Next{std::move(u)}; }
  static State nothingScheduled() { return NothingScheduled{}; }
  static State noBlocks() { return NoBlocks{}; }

  const Value& value() const { return value_; }
  // The payload when the state is of that case, else null.
  template <class Case>
  const Case* as() const { return std::get_if<Case>(&value_); }
  // The running payload of block, focus and focusFilter; null for the other cases.
  const Running* running() const;

  bool operator==(const State&) const = default;
  static State fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  Value value_;
};

// From `start` until the next phase begins (the last one until the horizon and, for a reader,
// beyond), `state` holds.
struct Phase {
  Date start;
  State state;

  bool operator==(const Phase&) const = default;
  static Phase fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// One local day's numbers.
struct Day {
  Date start;
  std::int64_t breaths = 0;
  std::int64_t minutesBreathed = 0;
  std::int64_t stayedOff = 0;

  // All three numbers are 0.
  bool isEmpty() const { return breaths == 0 && minutesBreathed == 0 && stayedOff == 0; }

  bool operator==(const Day&) const = default;
  static Day fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// The breath offered by default: a breathing style's raw value and a length in minutes.
struct Breath {
  std::string style;
  std::int64_t minutes = 0;

  bool operator==(const Breath&) const = default;
  static Breath fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

struct ListItem {
  UUID id;
  std::string name;
  Look look;

  bool operator==(const ListItem&) const = default;
  static ListItem fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

struct BlockItem {
  UUID id;
  std::string name;
  Look look;
  Level level = Level::gentle;  // the Block's strictness when the snapshot was built
  bool isEnabled = false;
  bool isRunning = false;

  bool operator==(const BlockItem&) const = default;
  static BlockItem fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace widget_snapshot

struct WidgetSnapshot {
  using Level = widget_snapshot::Level;
  using Look = widget_snapshot::Look;
  using Unlock = widget_snapshot::Unlock;
  using Running = widget_snapshot::Running;
  using Upcoming = widget_snapshot::Upcoming;
  using State = widget_snapshot::State;
  using Phase = widget_snapshot::Phase;
  using Day = widget_snapshot::Day;
  using Breath = widget_snapshot::Breath;
  using ListItem = widget_snapshot::ListItem;
  using BlockItem = widget_snapshot::BlockItem;

  // The kinds under which the widget host registers its widgets and controls.
  struct Kind {
    static constexpr std::string_view status =
        widget_kind_detail::Joined<identity::identifierPrefix, widget_kind_detail::statusSuffix>::value;
    static constexpr std::string_view breathe =
        widget_kind_detail::Joined<identity::identifierPrefix, widget_kind_detail::breatheSuffix>::value;
    static constexpr std::string_view breatheControl =
        widget_kind_detail::Joined<identity::identifierPrefix, widget_kind_detail::breatheControlSuffix>::value;
    static constexpr std::string_view focusControl =
        widget_kind_detail::Joined<identity::identifierPrefix, widget_kind_detail::focusControlSuffix>::value;
  };

  Date writtenAt;                 // the writer's moment when it built the snapshot
  bool isRunning = false;         // false only in the snapshot published as the application quits
  std::int64_t blockCount = 0;    // every Block, enabled or not
  std::vector<Phase> phases;      // starts ascending from writtenAt, none after the horizon
  Date horizon;                   // end of the period the phases cover
  std::vector<Day> days;          // the seven local days ending with the day of writtenAt, oldest first
  Breath breathe;
  std::int64_t focusMinutes = 0;  // 25, 50 or 90
  std::vector<ListItem> lists;
  std::vector<BlockItem> blocks;

  // What holds at the date: the state of the last phase starting at or before it; before every
  // phase the first phase's state; noBlocks without phases.
  State state(Date date) const;

  // The snapshot seen at the date, with days taken in the calendar's zone.
  WidgetMoment moment(Date date, const Calendar& calendar) const;

  // The dates of a timeline starting at `from`, ascending and each once: `from`, then (when the
  // snapshot is running) every phase change, every day start and, within `countdownSpan` seconds,
  // each whole minute before the end of a running Block or focus, up to the horizon. At most
  // `limit` dates, the earliest ones; a negative limit is a programming error.
  std::vector<Date> timelineDates(Date from, const Calendar& calendar, TimeInterval countdownSpan,
                                  std::int64_t limit) const;

  // When to rebuild a timeline of these dates: its last date when that is later than now, else the
  // horizon when that is later than now, else now plus six hours.
  Date reloadDate(const std::vector<Date>& dates, Date now) const;
  static constexpr TimeInterval reloadFallback = 21600;

  bool operator==(const WidgetSnapshot&) const = default;
  static WidgetSnapshot fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

  // "widgets.json" in the shared container; its path is worked out once per process.
  static const SharedFile<WidgetSnapshot>& file();
  static constexpr const char* fileName = "widgets.json";
};

// What a widget shows at one date. Never stored.
struct WidgetMoment {
  Date date;
  WidgetSnapshot::State state;
  bool isRunning = false;
  std::int64_t blockCount = 0;
  WidgetSnapshot::Day today;              // the numbers of the local day of `date`
  std::vector<WidgetSnapshot::Day> week;  // the seven local days ending with that day, oldest first
  WidgetSnapshot::Breath breathe;
  std::int64_t focusMinutes = 0;

  // The running focus session with an end later than `date`, while the application runs; absent
  // otherwise (a Focus filter never counts).
  std::optional<WidgetSnapshot::Running> focus() const;

  // What the widgets show at the date when there is no snapshot to read (no file, or one that does
  // not read): the state noBlocks, the application taken as running, no Blocks, an empty today
  // starting at the start of the date's day as the only day of the week, a one-minute "calm" breath
  // and 50 focus minutes.
  static WidgetMoment withoutSnapshot(Date date, const Calendar& calendar);
  // How long a timeline made without a snapshot lasts before it is rebuilt.
  static constexpr TimeInterval reloadDelayWithoutSnapshot = 3600;

  bool operator==(const WidgetMoment&) const = default;
};

}  // namespace vossa::shared

template <>
struct vossa::domain::RawValues<vossa::shared::widget_snapshot::Level> {
  static constexpr std::string_view typeName = "Level";
  static constexpr std::array<std::pair<vossa::shared::widget_snapshot::Level, std::string_view>, 3> table{{
      {vossa::shared::widget_snapshot::Level::gentle, "gentle"},
      {vossa::shared::widget_snapshot::Level::firm, "firm"},
      {vossa::shared::widget_snapshot::Level::ultraHard, "ultraHard"},
  }};
};
