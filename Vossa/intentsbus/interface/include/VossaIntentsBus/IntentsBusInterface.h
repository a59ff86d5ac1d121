#pragma once
// The intents' session-bus interface, as both sides see it: the application's service and the
// command-line client read the same table of methods, their arguments and the values each accepts,
// so a value the client lets through is one the service accepts, and the other way round.
//
//   name       app.vossa.Vossa
//   object     /app/vossa/Vossa/Intents
//   interface  app.vossa.Vossa.Intents
//
// Required parameters are the method's leading arguments; optional ones travel in a trailing
// a{sv} dictionary (a key left out is a value left out). Entities travel as (id, name, symbol)
// structures, the id in its canonical text. A call the table refuses (an unknown or duplicated
// key, a value of the wrong type, a value outside the option's table, an identifier that is not a
// UUID, a text over 4 KiB) answers org.freedesktop.DBus.Error.InvalidArgs with the reason and does
// nothing; a refusal answers app.vossa.Vossa.Error.Refused, an application that did not become
// ready app.vossa.Vossa.Error.NotReady, each carrying the sentence to show.

#include <Foundation/Expected.h>
#include <VossaIdentity.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sd_bus_message;

namespace vossa::app::intentsbus {

inline constexpr const char* busName = identity::busName.data();
inline constexpr const char* objectPath = identity::intentsObjectPath.data();
inline constexpr const char* interfaceName = identity::intentsInterface.data();
inline constexpr const char* refusedError = identity::refusedError.data();
inline constexpr const char* notReadyError = identity::notReadyError.data();
inline constexpr const char* invalidArgsError = "org.freedesktop.DBus.Error.InvalidArgs";

// The longest text any argument may carry, in bytes.
inline constexpr std::size_t maxTextBytes = 4096;
// How many calls may wait for the application to become ready; later ones are not ready at once.
inline constexpr std::size_t maxWaitingCalls = 64;

// What a parameter holds, and its bus type: text "s", integer "x", truth value "b", identifier
// (a UUID's text) "s", identifiers "as".
enum class ValueKind { text, integer, truth, identifier, identifiers };

const char* busType(ValueKind kind);

struct ParameterRule {
  std::string_view name;
  ValueKind kind;
  // The accepted texts or integers (an option table's raw values); empty: any.
  std::span<const std::string_view> texts = {};
  std::span<const std::int64_t> integers = {};
};

// What a method does: an entity query, a control intent, the Focus filter, or one of the App
// Intents (whose performs the service is given).
enum class MethodKind { query, control, focusFilter, appIntent };

struct MethodRule {
  const char* name;
  MethodKind kind;
  // The required parameters, in argument order.
  std::span<const ParameterRule> arguments;
  // Whether an a{sv} of optional parameters follows, and its keys.
  bool takesOptions = false;
  std::span<const ParameterRule> options = {};
  // The bus signatures of the call and of the reply.
  const char* signature;
  const char* replySignature;
};

// Every method of the interface, in interface order.
std::span<const MethodRule> methods();
// The method of that name, if the interface has one.
const MethodRule* method(std::string_view name);
// The option or argument of that name, if the method has one.
const ParameterRule* option(const MethodRule& method, std::string_view key);
const ParameterRule* argument(const MethodRule& method, std::string_view name);

using Value = std::variant<std::string, std::int64_t, bool, std::vector<std::string>>;

struct Arguments {
  std::vector<Value> required;           // in argument order
  std::map<std::string, Value> options;  // the keys given
  bool operator==(const Arguments&) const = default;
};

// The option given under `key` as T (the kind its rule holds), absent when the key was left out.
template <class T>
std::optional<T> optionValue(const Arguments& arguments, const std::string& key) {
  auto it = arguments.options.find(key);
  if (it == arguments.options.end()) return std::nullopt;
  return std::get<T>(it->second);
}

// Why `value` is not acceptable for the parameter (wrong kind, too long, outside its table, not a
// UUID), or nothing when it is.
std::optional<std::string> check(const ParameterRule& rule, const Value& value);
// The accepted values of a parameter for a message ("on, off"); empty when any value is accepted.
std::string acceptedValues(const ParameterRule& rule);
// Every required argument present and each value checked; the reason of the first fault.
std::optional<std::string> check(const MethodRule& method, const Arguments& arguments);

// Reads a call's arguments (after its signature has been matched) and checks them; the reason of
// the first fault otherwise.
Expected<Arguments, std::string> read(sd_bus_message* call, const MethodRule& method);
// Appends checked arguments to a call; a negative errno when sd-bus refuses.
int append(sd_bus_message* call, const MethodRule& method, const Arguments& arguments);

// An entity on the bus: (id, name, symbol).
struct EntityRecord {
  std::string id;
  std::string name;
  std::string symbol;
  bool operator==(const EntityRecord&) const = default;
};
inline constexpr const char* entitiesSignature = "a(sss)";
int appendEntities(sd_bus_message* reply, const std::vector<EntityRecord>& entities);
Expected<std::vector<EntityRecord>, std::string> readEntities(sd_bus_message* reply);

}  // namespace vossa::app::intentsbus
