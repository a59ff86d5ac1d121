/*
 * Holds the one table of bus methods and turns messages into checked arguments and back. A caller
 * finds a MethodRule by name with method; read then walks the rule's arguments and options,
 * decodes each value by its kind and hands the whole to check, while append walks the same rule to
 * write a call. Because both directions follow the rule and not the signature text, the two must
 * agree in every table row. Rules refer to static arrays through spans, so the pointers and spans
 * given out stay valid for the life of the program. Entity lists have their own pair,
 * appendEntities and readEntities, which must keep the same field order.
 */
#include <VossaIntentsBus/IntentsBusInterface.h>

#include <VossaIntentsBus/IntentOptionValues.h>

#include <Foundation/UUID.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace vossa::app::intentsbus {

namespace {
namespace VOSSA_FILE {

// An option table's raw values, in case order, as T.
template <class E, class T>
constexpr auto rawValuesAs() {
  // A constexpr table lets its size fix the array's size, so a case added to the table is accepted
  // here without further edits. BreathLengthOption gives three integers, 1, 3 and 5, widened from
  // int to int64_t.
  constexpr auto& table = domain::RawValues<E>::table;
  std::array<T, table.size()> out{};
  for (std::size_t i = 0; i < table.size(); ++i) out[i] = T(table[i].second);
  return out;
}

// These arrays need static storage, because a ParameterRule keeps only a span over them.
constexpr auto breathStyles = rawValuesAs<BreathStyleOption, std::string_view>();
constexpr auto breathLengths = rawValuesAs<BreathLengthOption, std::int64_t>();
constexpr auto focusLengths = rawValuesAs<FocusLengthOption, std::int64_t>();
constexpr auto focusModes = rawValuesAs<FocusModeOption, std::string_view>();
constexpr auto blockSwitches = rawValuesAs<BlockSwitchOption, std::string_view>();
constexpr auto sections = rawValuesAs<VossaSectionOption, std::string_view>();

using K = ValueKind;
using M = MethodKind;

// The queries.
constexpr ParameterRule ids[] = {{"id", K::identifiers}};
// The Focus filter.
constexpr ParameterRule focusFilter[] = {{"lists", K::identifiers}, {"mode", K::text, focusModes}};
// The controls: any style name and any minute count (the application falls back to the settings).
constexpr ParameterRule openBreathe[] = {{"style", K::text}, {"minutes", K::integer}};
constexpr ParameterRule focusNow[] = {{"value", K::truth}};
// The App Intents.
constexpr ParameterRule breatheNow[] = {{"length", K::integer, {}, breathLengths}, {"style", K::text, breathStyles}};
// The empty third field is the text table; integer choices go in the fourth.
constexpr ParameterRule startFocus[] = {
    {"length", K::integer, {}, focusLengths}, {"lists", K::identifiers}, {"mode", K::text, focusModes}};
// SetBlock takes its block as a leading argument and its state as an option, so the block can't be
// left out but the state can.
constexpr ParameterRule setBlock[] = {{"block", K::identifier}};
constexpr ParameterRule setBlockOptions[] = {{"state", K::text, blockSwitches}};
// The same key is an option here, so a call may leave the block out.
constexpr ParameterRule isBlockRunning[] = {{"block", K::identifier}};
constexpr ParameterRule openVossa[] = {{"view", K::text, sections}};

// Each signature must spell out the row's rules: "sa{sv}" is one leading string, the block, and
// then the options dictionary. The reply signature must match what the method's writer appends, as
// "(xxxs)s" does for three integers and a string in a structure, followed by a string outside it.
constexpr MethodRule table[] = {
    // The entity queries, the Focus filter and the two controls.
    {"ListEntities", M::query, ids, false, {}, "as", entitiesSignature},
    {"SuggestedLists", M::query, {}, false, {}, "", entitiesSignature},
    {"BlockEntities", M::query, ids, false, {}, "as", entitiesSignature},
    {"SuggestedBlocks", M::query, {}, false, {}, "", entitiesSignature},
    {"SetFocusFilter", M::focusFilter, {}, true, focusFilter, "a{sv}", ""},
    {"OpenBreathe", M::control, {}, true, openBreathe, "a{sv}", ""},
    {"FocusNow", M::control, focusNow, false, {}, "b", ""},
    // The seven App Intents: checked here like the rest; their performs are the service's
    // appIntents, set by the application.
    {"BreatheNow", M::appIntent, {}, true, breatheNow, "a{sv}", ""},
    {"StartFocus", M::appIntent, {}, true, startFocus, "a{sv}", "s"},
    {"EndFocus", M::appIntent, {}, false, {}, "", "s"},
    {"SetBlock", M::appIntent, setBlock, true, setBlockOptions, "sa{sv}", "s"},
    {"IsBlockRunning", M::appIntent, {}, true, isBlockRunning, "a{sv}", "bs"},
    {"GetTodaysNumbers", M::appIntent, {}, false, {}, "", "(xxxs)s"},
    {"OpenVossa", M::appIntent, {}, true, openVossa, "a{sv}", ""},
};

// Gives a pointer into the static rules, or null when no rule has the name.
const ParameterRule* named(std::span<const ParameterRule> rules, std::string_view name) {
  for (const auto& rule : rules)
    if (rule.name == name) return &rule;
  return nullptr;
}

// Text and identifier are both strings here; checkText tells them apart later.
bool holdsKind(ValueKind kind, const Value& value) {
  switch (kind) {
    case K::text:
    case K::identifier: return std::holds_alternative<std::string>(value);
    case K::integer: return std::holds_alternative<std::int64_t>(value);
    case K::truth: return std::holds_alternative<bool>(value);
    case K::identifiers: return std::holds_alternative<std::vector<std::string>>(value);
  }
  return false;
}

// Size is tested first, so UUID parsing and the table search only see text of at most 4096 bytes;
// 4097 is refused.
std::optional<std::string> checkText(const ParameterRule& rule, const std::string& text) {
  const std::string name(rule.name);
  if (text.size() > maxTextBytes) return name + " is longer than " + std::to_string(maxTextBytes) + " bytes";
  // Only string-based kinds reach this point, so anything but text is an identifier or one entry
  // of an identifier list.
  if (rule.kind != K::text && !UUID::parse(text)) return name + " is not a UUID";
  if (!rule.texts.empty() && std::ranges::find(rule.texts, text) == rule.texts.end())
    return name + " must be one of: " + acceptedValues(rule);
  return std::nullopt;
}

// Reads the next value and moves the message on. sd-bus returns a positive number when it read
// something, so both the end of the data (0) and an error (negative) fall through to the one
// message at the end.
Expected<Value, std::string> readValue(sd_bus_message* call, ValueKind kind) {
  int r = 0;
  switch (kind) {
    case K::text:
    case K::identifier: {
      const char* text = nullptr;
      r = sd_bus_message_read_basic(call, 's', &text);
      // The pointer belongs to the message, so the text is copied.
      if (r > 0) return Value(std::string(text));
      break;
    }
    case K::integer: {
      std::int64_t number = 0;
      r = sd_bus_message_read_basic(call, 'x', &number);
      if (r > 0) return Value(number);
      break;
    }
    case K::truth: {
      // sd-bus writes a boolean through an int pointer; a bool variable would be too small.
      int truth = 0;
      r = sd_bus_message_read_basic(call, 'b', &truth);
      if (r > 0) return Value(truth != 0);
      break;
    }
    case K::identifiers: {
      // The array and its strings are allocated for the caller, so each string is freed once
      // copied, and the array last. The loop also accepts a null array, which gives an empty list.
      char** strv = nullptr;
      r = sd_bus_message_read_strv(call, &strv);
      if (r > 0) {
        std::vector<std::string> out;
        for (char** s = strv; s && *s; ++s) {
          out.emplace_back(*s);
          std::free(*s);
        }
        std::free(static_cast<void*>(strv));
        return Value(std::move(out));
      }
      break;
    }
  }
  return unexpected(std::string("malformed arguments"));
}

// The value must already have passed check: std::get throws when the alternative doesn't fit the
// kind.
int appendValue(sd_bus_message* call, ValueKind kind, const Value& value) {
  switch (kind) {
    case K::text:
    // For strings sd-bus takes the character pointer itself, for the other basic types the address
    // of the value.
    case K::identifier: return sd_bus_message_append_basic(call, 's', std::get<std::string>(value).c_str());
    case K::integer: {
      const std::int64_t number = std::get<std::int64_t>(value);
      return sd_bus_message_append_basic(call, 'x', &number);
    }
    case K::truth: {
      const int truth = std::get<bool>(value) ? 1 : 0;
      return sd_bus_message_append_basic(call, 'b', &truth);
    }
    case K::identifiers: {
      // A null-terminated array of borrowed pointers, as sd-bus expects; the strings stay owned by
      // value, which outlives the call.
      std::vector<char*> strv;
      for (const auto& s : std::get<std::vector<std::string>>(value)) strv.push_back(const_cast<char*>(s.c_str()));
      strv.push_back(nullptr);
      return sd_bus_message_append_strv(call, strv.data());
    }
  }
  return -EINVAL;
}

}  // namespace VOSSA_FILE
}  // namespace

// read compares this text with the contents of a received variant, and append opens its variants
// with it, so a change here changes what both sides accept.
const char* busType(ValueKind kind) {
  switch (kind) {
    case ValueKind::text:
    case ValueKind::identifier: return "s";
    case ValueKind::integer: return "x";
    case ValueKind::truth: return "b";
    case ValueKind::identifiers: return "as";
  }
  return "";
}

std::span<const MethodRule> methods() { return VOSSA_FILE::table; }

const MethodRule* method(std::string_view name) {
  for (const auto& rule : VOSSA_FILE::table)
    if (name == rule.name) return &rule;
  return nullptr;
}

const ParameterRule* option(const MethodRule& method, std::string_view key) {
  return VOSSA_FILE::named(method.options, key);
}

const ParameterRule* argument(const MethodRule& method, std::string_view name) {
  return VOSSA_FILE::named(method.arguments, name);
}

// The separator is left out only while the result is empty: focusLengths gives "25, 50, 90".
std::string acceptedValues(const ParameterRule& rule) {
  std::string out;
  for (auto text : rule.texts) out += (out.empty() ? "" : ", ") + std::string(text);
  for (auto number : rule.integers) out += (out.empty() ? "" : ", ") + std::to_string(number);
  return out;
}

// Kind comes first, so the later branches can rely on the alternative they find. A truth value has
// no further rule and falls through to the end.
std::optional<std::string> check(const ParameterRule& rule, const Value& value) {
  const std::string name(rule.name);
  if (!VOSSA_FILE::holdsKind(rule.kind, value)) return name + " must be of type " + busType(rule.kind);
  if (const auto* text = std::get_if<std::string>(&value)) return VOSSA_FILE::checkText(rule, *text);
  // The first bad entry decides the answer; an empty list passes.
  if (const auto* texts = std::get_if<std::vector<std::string>>(&value)) {
    for (const auto& text : *texts)
      if (auto fault = VOSSA_FILE::checkText(rule, text)) return fault;
    return std::nullopt;
  }
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    // For BreatheNow a length of 4 gives "length must be one of: 1, 3, 5", while OpenBreathe's
    // minutes have no table and take any integer.
    if (!rule.integers.empty() && std::ranges::find(rule.integers, *number) == rule.integers.end())
      return name + " must be one of: " + acceptedValues(rule);
  }
  return std::nullopt;
}

// The count is compared before the loop, which keeps the index within both sequences.
std::optional<std::string> check(const MethodRule& method, const Arguments& arguments) {
  if (arguments.required.size() != method.arguments.size())
    return std::string(method.name) + " takes " + std::to_string(method.arguments.size()) + " arguments";
  for (std::size_t i = 0; i < method.arguments.size(); ++i)
    if (auto fault = check(method.arguments[i], arguments.required[i])) return fault;
  if (!method.takesOptions && !arguments.options.empty()) return std::string(method.name) + " takes no options";
  // The map is sorted by key, so with several faults the one under the lowest key is reported.
  for (const auto& [key, value] : arguments.options) {
    const ParameterRule* rule = option(method, key);
    // Cutting the key at 64 bytes keeps a long one from filling the error message.
    if (!rule) return "unknown key " + key.substr(0, 64);
    if (auto fault = check(*rule, value)) return fault;
  }
  return std::nullopt;
}

// Values must be read in the order they lie in the message, leading arguments first. On failure
// the message is left partly read, so it can't be read again from where it stands.
Expected<Arguments, std::string> read(sd_bus_message* call, const MethodRule& method) {
  Arguments out;
  for (const auto& rule : method.arguments) {
    auto value = VOSSA_FILE::readValue(call, rule.kind);
    if (!value) return unexpected(value.error());
    out.required.push_back(std::move(*value));
  }
  if (method.takesOptions) {
    if (sd_bus_message_enter_container(call, 'a', "{sv}") <= 0) return unexpected(std::string("malformed options"));
    int r;
    // Entering an entry returns 0 at the end of the array, which ends the loop; a negative result
    // ends it too and is told apart below.
    while ((r = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
      const char* key = nullptr;
      if (sd_bus_message_read_basic(call, 's', &key) <= 0) return unexpected(std::string("malformed options"));
      const std::string name(key);
      const ParameterRule* rule = option(method, name);
      if (!rule) return unexpected("unknown key " + name.substr(0, 64));
      // Tested here because emplace would silently keep the first value and drop the second.
      if (out.options.contains(name)) return unexpected(name + " is given twice");
      // The variant's type is looked at before it is entered, so a wrong type is reported by key.
      // Minutes sent as a 32-bit "i" is refused, since the rule's type is "x".
      char type = 0;
      const char* contents = nullptr;
      if (sd_bus_message_peek_type(call, &type, &contents) <= 0 || type != 'v' || !contents ||
          std::strcmp(contents, busType(rule->kind)) != 0)
        return unexpected(name + " must be of type " + busType(rule->kind));
      if (sd_bus_message_enter_container(call, 'v', contents) <= 0) return unexpected(std::string("malformed options"));
      auto value = VOSSA_FILE::readValue(call, rule->kind);
      if (!value) return unexpected(value.error());
      // Leaves the variant first, then the dictionary entry around it.
      if (sd_bus_message_exit_container(call) < 0 || sd_bus_message_exit_container(call) < 0)
        return unexpected(std::string("malformed options"));
      out.options.emplace(name, std::move(*value));
    }
    if (r < 0 || sd_bus_message_exit_container(call) < 0) return unexpected(std::string("malformed options"));
  }
  // Kinds are already right at this point; this adds the lengths, UUIDs and accepted values.
  if (auto fault = check(method, out)) return unexpected(*fault);
  return out;
}

// Stops at the first failure, which can leave the message half written, so a negative result means
// the call shouldn't be sent.
int append(sd_bus_message* call, const MethodRule& method, const Arguments& arguments) {
  int r = 0;
  for (std::size_t i = 0; i < method.arguments.size() && i < arguments.required.size(); ++i)
    if ((r = VOSSA_FILE::appendValue(call, method.arguments[i].kind, arguments.required[i])) < 0) return r;
  if (!method.takesOptions) return 0;
  // Opened even when no option is given, because the signature requires the dictionary; it is then
  // empty.
  if ((r = sd_bus_message_open_container(call, 'a', "{sv}")) < 0) return r;
  for (const auto& [key, value] : arguments.options) {
    const ParameterRule* rule = option(method, key);
    if (!rule) return -EINVAL;
    if ((r = sd_bus_message_open_container(call, 'e', "sv")) < 0) return r;
    if ((r = sd_bus_message_append_basic(call, 's', key.c_str())) < 0) return r;
    if ((r = sd_bus_message_open_container(call, 'v', busType(rule->kind))) < 0) return r;
    if ((r = VOSSA_FILE::appendValue(call, rule->kind, value)) < 0) return r;
    if ((r = sd_bus_message_close_container(call)) < 0) return r;
    if ((r = sd_bus_message_close_container(call)) < 0) return r;
  }
  return sd_bus_message_close_container(call);
}

// No entities still gives a valid, empty array.
int appendEntities(sd_bus_message* reply, const std::vector<EntityRecord>& entities) {
  int r = sd_bus_message_open_container(reply, 'a', "(sss)");
  if (r < 0) return r;
  for (const auto& entity : entities)
    if ((r = sd_bus_message_append(reply, "(sss)", entity.id.c_str(), entity.name.c_str(), entity.symbol.c_str())) < 0)
      return r;
  return sd_bus_message_close_container(reply);
}

Expected<std::vector<EntityRecord>, std::string> readEntities(sd_bus_message* reply) {
  if (sd_bus_message_enter_container(reply, 'a', "(sss)") <= 0)
    return unexpected(std::string("not a list of entities"));
  std::vector<EntityRecord> out;
  // These point into the message and are replaced by each read; push_back copies them into the
  // record's strings before the next one.
  const char *id = nullptr, *name = nullptr, *symbol = nullptr;
  int r;
  while ((r = sd_bus_message_read(reply, "(sss)", &id, &name, &symbol)) > 0) out.push_back({id, name, symbol});
  // A loop ended by an error gives no partial list.
  if (r < 0 || sd_bus_message_exit_container(reply) < 0) return unexpected(std::string("not a list of entities"));
  return out;
}

}  // namespace vossa::app::intentsbus
