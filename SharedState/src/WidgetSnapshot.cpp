/*
 * Maps the widget snapshot and its nested values to and from JSON, and names the shared file that
 * holds it. Decoding and encoding run down the same tree, from the snapshot through phases and
 * states to the running or upcoming item, each type handling its own keys. The two directions of a
 * type must therefore change together, or a written snapshot will not read back. Optional values
 * are left out when absent rather than written as a placeholder.
 */
#include <SharedState/WidgetSnapshot.h>

#include <SharedState/AppGroup.h>

#include <DomainModel/RawValue.h>

#include <array>

namespace vossa::shared {

namespace {
namespace VOSSA_FILE {

// These strings are the stored form of the cases: they must match the names compared in
// State::fromJSON and written in State::toJSON.
constexpr std::array<std::string_view, 6> stateCaseNames{"block",    "focus",           "focusFilter",
                                                         "next",     "nothingScheduled", "noBlocks"};

// The inner object of a case without a payload: any object will do, its keys are ignored.
void requireObject(const json::Decoder& inner) {
  if (!inner.isObject()) inner.fail("Expected to decode a keyed container (object) but found " + inner.dump());
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Look, Unlock, Running, Upcoming ---------------------------------------------------------------

widget_snapshot::Look widget_snapshot::Look::fromJSON(const json::Decoder& d) {
  Look l;
  l.color = d.decode<std::string>("color");
  l.symbol = d.decode<std::string>("symbol");
  return l;
}

void widget_snapshot::Look::toJSON(json::Encoder& e) const {
  e.encode("color", color);
  e.encode("symbol", symbol);
}

widget_snapshot::Unlock widget_snapshot::Unlock::fromJSON(const json::Decoder& d) {
  Unlock u;
  u.name = d.decode<std::string>("name");
  u.end = d.decode<Date>("end");
  return u;
}

void widget_snapshot::Unlock::toJSON(json::Encoder& e) const {
  e.encode("name", name);
  e.encode("end", end);
}

widget_snapshot::Running::Running(std::string name, std::optional<std::vector<std::string>> names,
                                 std::optional<Look> look, Date start, std::optional<Date> end, Level level,
                                 std::vector<std::string> listNames, std::optional<Unlock> unlock)
    : name(std::move(name)),
      look(std::move(look)),
      start(start),
      end(end),
      level(level),
      listNames(std::move(listNames)),
      unlock(std::move(unlock)) {
  // The parameter name has already been moved from, so the fallback reads the member. Without
  // names, a name of "Work" gives the list {"Work"}; an empty list passed in stays empty.
  this->names = names ? std::move(*names) : std::vector<std::string>{this->name};
}

widget_snapshot::Running widget_snapshot::Running::fromJSON(const json::Decoder& d) {
  Running r;
  r.name = d.decode<std::string>("name");
  // Decoding does not go through the constructor that falls back to name, so names must be present
  // in the JSON.
  r.names = d.decode<std::vector<std::string>>("names");
  r.look = d.decodeIfPresent<Look>("look");
  r.start = d.decode<Date>("start");
  // A running item may have no end; timelineDates then adds no countdown ticks for it.
  r.end = d.decodeIfPresent<Date>("end");
  r.level = d.decode<Level>("level");
  r.listNames = d.decode<std::vector<std::string>>("listNames");
  r.unlock = d.decodeIfPresent<Unlock>("unlock");
  return r;
}

void widget_snapshot::Running::toJSON(json::Encoder& e) const {
  e.encode("name", name);
  e.encode("names", names);
  e.encodeIfPresent("look", look);
  e.encode("start", start);
  e.encodeIfPresent("end", end);
  e.encode("level", level);
  e.encode("listNames", listNames);
  e.encodeIfPresent("unlock", unlock);
}

widget_snapshot::Upcoming widget_snapshot::Upcoming::fromJSON(const json::Decoder& d) {
  Upcoming u;
  u.name = d.decode<std::string>("name");
  u.look = d.decodeIfPresent<Look>("look");
  u.start = d.decode<Date>("start");
  // Unlike a running item, an upcoming one must have an end.
  u.end = d.decode<Date>("end");
  u.level = d.decode<Level>("level");
  return u;
}

void widget_snapshot::Upcoming::toJSON(json::Encoder& e) const {
  e.encode("name", name);
  e.encodeIfPresent("look", look);
  e.encode("start", start);
  e.encode("end", end);
  e.encode("level", level);
}

// ---- State ----------------------------------------------------------------------------------------

const widget_snapshot::Running* widget_snapshot::State::running() const {
  if (const auto* b = as<BlockCase>()) return &b->running;
  if (const auto* f = as<Focus>()) return &f->running;
  if (const auto* f = as<FocusFilterCase>()) return &f->running;
  return nullptr;
}

widget_snapshot::State widget_snapshot::State::fromJSON(const json::Decoder& d) {
  using namespace VOSSA_FILE;
  // The branches below go by the matched name, not the index, so the order of stateCaseNames does
  // not affect the result.
  auto [index, found, inner] = d.oneCase(stateCaseNames);
  using json::payloadKey;
  if (found == "block") return BlockCase{inner.decode<Running>(payloadKey)};
  if (found == "focus") return Focus{inner.decode<Running>(payloadKey)};
  if (found == "focusFilter") return FocusFilterCase{inner.decode<Running>(payloadKey)};
  if (found == "next") return Next{inner.decode<Upcoming>(payloadKey)};
  // From here on only cases without a payload remain, so one check of the inner value serves both.
  requireObject(inner);
  if (found == "nothingScheduled") return NothingScheduled{};
  // Takes whatever name is left. A name added to stateCaseNames without a branch above would be
  // read as noBlocks.
  return NoBlocks{};
}

void widget_snapshot::State::toJSON(json::Encoder& e) const {
  auto withPayload = [&](std::string_view name, const auto& payload) { e.encodeCase(name, payload); };
  // A case without a payload is still written with an empty object as its value, because fromJSON
  // rejects anything but an object there.
  auto empty = [&](std::string_view name) { e.encodeWith(name, [](json::Encoder& inner) { inner.emptyObject(); }); };
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // The final else writes noBlocks for any type not matched before it, so a new case needs
        // its own branch here as well as in fromJSON.
        if constexpr (std::is_same_v<C, BlockCase>)
          withPayload("block", c.running);
        else if constexpr (std::is_same_v<C, Focus>)
          withPayload("focus", c.running);
        else if constexpr (std::is_same_v<C, FocusFilterCase>)
          withPayload("focusFilter", c.running);
        else if constexpr (std::is_same_v<C, Next>)
          withPayload("next", c.upcoming);
        else if constexpr (std::is_same_v<C, NothingScheduled>)
          empty("nothingScheduled");
        else
          empty("noBlocks");
      },
      value_);
}

// ---- Phase, Day, Breath, ListItem, BlockItem --------------------------------------------------------

widget_snapshot::Phase widget_snapshot::Phase::fromJSON(const json::Decoder& d) {
  Phase p;
  // A phase stores no end: it lasts until a later one starts. WidgetSnapshot::state scans from the
  // back for the first start not after the date, so phases must be stored in ascending order of
  // start.
  p.start = d.decode<Date>("start");
  p.state = d.decode<State>("state");
  return p;
}

void widget_snapshot::Phase::toJSON(json::Encoder& e) const {
  e.encode("start", start);
  e.encode("state", state);
}

widget_snapshot::Day widget_snapshot::Day::fromJSON(const json::Decoder& d) {
  Day day;
  // Any time within the day will do, since lookups compare calendar days. If two entries fall in
  // the same day, the later one in the list is used.
  day.start = d.decode<Date>("start");
  day.breaths = d.decode<std::int64_t>("breaths");
  day.minutesBreathed = d.decode<std::int64_t>("minutesBreathed");
  day.stayedOff = d.decode<std::int64_t>("stayedOff");
  return day;
}

void widget_snapshot::Day::toJSON(json::Encoder& e) const {
  e.encode("start", start);
  e.encode("breaths", breaths);
  e.encode("minutesBreathed", minutesBreathed);
  e.encode("stayedOff", stayedOff);
}

widget_snapshot::Breath widget_snapshot::Breath::fromJSON(const json::Decoder& d) {
  Breath b;
  b.style = d.decode<std::string>("style");
  b.minutes = d.decode<std::int64_t>("minutes");
  return b;
}

void widget_snapshot::Breath::toJSON(json::Encoder& e) const {
  e.encode("style", style);
  e.encode("minutes", minutes);
}

widget_snapshot::ListItem widget_snapshot::ListItem::fromJSON(const json::Decoder& d) {
  ListItem item;
  item.id = d.decode<UUID>("id");
  item.name = d.decode<std::string>("name");
  // Required here and in BlockItem, while running and upcoming items may come without a look.
  item.look = d.decode<Look>("look");
  return item;
}

void widget_snapshot::ListItem::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("name", name);
  e.encode("look", look);
}

widget_snapshot::BlockItem widget_snapshot::BlockItem::fromJSON(const json::Decoder& d) {
  BlockItem item;
  item.id = d.decode<UUID>("id");
  item.name = d.decode<std::string>("name");
  item.look = d.decode<Look>("look");
  item.level = d.decode<Level>("level");
  item.isEnabled = d.decode<bool>("isEnabled");
  item.isRunning = d.decode<bool>("isRunning");
  return item;
}

void widget_snapshot::BlockItem::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("name", name);
  e.encode("look", look);
  e.encode("level", level);
  e.encode("isEnabled", isEnabled);
  e.encode("isRunning", isRunning);
}

// ---- The snapshot ----------------------------------------------------------------------------------

WidgetSnapshot WidgetSnapshot::fromJSON(const json::Decoder& d) {
  WidgetSnapshot s;
  s.writtenAt = d.decode<Date>("writtenAt");
  // When false, timelineDates returns just its starting date, whatever the phases hold.
  s.isRunning = d.decode<bool>("isRunning");
  s.blockCount = d.decode<std::int64_t>("blockCount");
  s.phases = d.decode<std::vector<Phase>>("phases");
  // Bounds the timeline: phase starts and midnights after the horizon are not offered. For phases
  // starting at 100 and 300 with a horizon of 200, a timeline from 50 includes 100 but not 300.
  s.horizon = d.decode<Date>("horizon");
  s.days = d.decode<std::vector<Day>>("days");
  s.breathe = d.decode<Breath>("breathe");
  s.focusMinutes = d.decode<std::int64_t>("focusMinutes");
  s.lists = d.decode<std::vector<ListItem>>("lists");
  s.blocks = d.decode<std::vector<BlockItem>>("blocks");
  return s;
}

void WidgetSnapshot::toJSON(json::Encoder& e) const {
  e.encode("writtenAt", writtenAt);
  e.encode("isRunning", isRunning);
  e.encode("blockCount", blockCount);
  e.encode("phases", phases);
  e.encode("horizon", horizon);
  e.encode("days", days);
  e.encode("breathe", breathe);
  e.encode("focusMinutes", focusMinutes);
  e.encode("lists", lists);
  e.encode("blocks", blocks);
}

const SharedFile<WidgetSnapshot>& WidgetSnapshot::file() {
  // Built on the first call and kept for the life of the process, so the container path is looked
  // up once and later calls return the same object.
  static const SharedFile<WidgetSnapshot> f(fileName, AppGroup::container());
  return f;
}

}  // namespace vossa::shared
