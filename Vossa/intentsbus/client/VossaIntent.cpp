// vossa-intent: performs Vossa's intents from the command line, through the application's
// session-bus interface (starting the application when it is not running).
//
//   vossa-intent [--json] lists [--id UUID]...       the lists (all, or those with these ids)
//   vossa-intent [--json] blocks [--id UUID]...      the Blocks, the same way
//   vossa-intent control breathe [--style NAME] [--minutes N]
//   vossa-intent control focus on|off
//
// Values are checked against the interface's own table before any call: a bad one ends the
// program with 64 and the accepted values. A refusal, or an application that did not become ready,
// prints its message on standard error and ends with 1. Entities print one name a line, or with
// --json as a list of {"id", "name", "symbol"} objects.

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <Foundation/JSON.h>

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vossa::app::intentsbus;

constexpr int usageFault = 64;                              // EX_USAGE
constexpr std::uint64_t callTimeout = 60ull * 1000 * 1000;  // the application may have to start first

const char* const usageText =
    "usage: vossa-intent [--json] lists [--id UUID]...\n"
    "       vossa-intent [--json] blocks [--id UUID]...\n"
    "       vossa-intent control breathe [--style NAME] [--minutes N]\n"
    "       vossa-intent control focus on|off\n";

int usage(const std::string& fault) {
  if (!fault.empty()) std::fprintf(stderr, "vossa-intent: %s\n", fault.c_str());
  std::fputs(usageText, stderr);
  return usageFault;
}

struct Call {
  const MethodRule* method = nullptr;
  Arguments arguments;
  bool entities = false;
};

// Reads "--name value" (or "--name=value") pairs into the method's arguments and options, each
// converted to its parameter's kind; the reason of the first fault otherwise.
std::optional<std::string> readOptions(const std::vector<std::string>& words, Call& call) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    if (!word.starts_with("--")) return "unexpected " + word;
    std::string name = word.substr(2), text;
    if (auto equals = name.find('='); equals != std::string::npos) {
      text = name.substr(equals + 1);
      name.resize(equals);
    } else if (i + 1 < words.size()) {
      text = words[++i];
    } else {
      return "--" + name + " needs a value";
    }
    const ParameterRule* rule = option(*call.method, name);
    const bool isOption = rule != nullptr;
    if (!rule) rule = argument(*call.method, name);
    if (!rule) return "unknown option --" + name;
    Value value;
    switch (rule->kind) {
      case ValueKind::text:
      case ValueKind::identifier: value = text; break;
      case ValueKind::integer: {
        errno = 0;
        char* end = nullptr;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno == ERANGE) return "--" + name + " must be a whole number";
        value = static_cast<std::int64_t>(number);
        break;
      }
      case ValueKind::truth: return "--" + name + " is not an option";
      case ValueKind::identifiers: {
        // Repeatable: each one adds an identifier.
        Value* given = nullptr;
        if (isOption) {
          given = &call.arguments.options.try_emplace(name, std::vector<std::string>{}).first->second;
        } else {
          for (std::size_t at = 0; at < call.method->arguments.size(); ++at)
            if (&call.method->arguments[at] == rule) given = &call.arguments.required[at];
        }
        std::get<std::vector<std::string>>(*given).push_back(text);
        continue;
      }
    }
    if (isOption) {
      if (!call.arguments.options.emplace(name, value).second) return "--" + name + " is given twice";
    } else {
      for (std::size_t at = 0; at < call.method->arguments.size(); ++at)
        if (&call.method->arguments[at] == rule) call.arguments.required[at] = value;
    }
  }
  return std::nullopt;
}

// The call the words ask for, or the usage fault.
std::optional<std::string> parse(std::vector<std::string> words, Call& call) {
  if (words.empty()) return "";
  const std::string command = words.front();
  words.erase(words.begin());
  if (command == "lists" || command == "blocks") {
    call.entities = true;
    const bool lists = command == "lists";
    bool byID = false;
    for (const auto& word : words) byID = byID || word.starts_with("--id");
    call.method =
        method(byID ? (lists ? "ListEntities" : "BlockEntities") : (lists ? "SuggestedLists" : "SuggestedBlocks"));
    if (byID) call.arguments.required = {std::vector<std::string>{}};
    return readOptions(words, call);
  }
  if (command == "control") {
    if (words.empty()) return "control needs breathe or focus";
    const std::string which = words.front();
    words.erase(words.begin());
    if (which == "breathe") {
      call.method = method("OpenBreathe");
      return readOptions(words, call);
    }
    if (which == "focus") {
      call.method = method("FocusNow");
      if (words.size() != 1 || (words[0] != "on" && words[0] != "off")) return "control focus must be one of: on, off";
      call.arguments.required = {words[0] == "on"};
      return std::nullopt;
    }
    return "control needs breathe or focus";
  }
  return "unknown command " + command;
}

int printEntities(sd_bus_message* reply, bool json) {
  auto entities = readEntities(reply);
  if (!entities) {
    std::fprintf(stderr, "vossa-intent: %s\n", entities.error().c_str());
    return 1;
  }
  if (!json) {
    for (const auto& entity : *entities) std::printf("%s\n", entity.name.c_str());
    return 0;
  }
  auto text = vossa::json::encodeWith(vossa::json::DateStrategy::iso8601, vossa::json::Formatting::pretty,
                                      [&](vossa::json::Encoder& out) {
                                        if (entities->empty()) return out.emptyArray();
                                        for (const auto& entity : *entities)
                                          out.appendWith([&](vossa::json::Encoder& item) {
                                            item.encode("id", entity.id);
                                            item.encode("name", entity.name);
                                            item.encode("symbol", entity.symbol);
                                          });
                                      });
  if (!text) {
    std::fprintf(stderr, "vossa-intent: %s\n", text.error().description().c_str());
    return 1;
  }
  std::printf("%s\n", text->c_str());
  return 0;
}

int perform(const Call& call, bool json) {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) {
    std::fprintf(stderr, "vossa-intent: cannot connect to the session bus: %s\n", std::strerror(-r));
    return 1;
  }
  sd_bus_message* message = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  r = sd_bus_message_new_method_call(bus, &message, busName, objectPath, interfaceName, call.method->name);
  if (r >= 0) r = append(message, *call.method, call.arguments);
  if (r >= 0) r = sd_bus_call(bus, message, callTimeout, &error, &reply);
  int status = 0;
  if (r < 0) {
    const bool answered = sd_bus_error_is_set(&error);
    const bool ours =
        answered && (sd_bus_error_has_name(&error, refusedError) || sd_bus_error_has_name(&error, notReadyError));
    if (ours) {
      std::fprintf(stderr, "%s\n", error.message ? error.message : "");
    } else {
      std::fprintf(stderr, "vossa-intent: %s\n", answered && error.message ? error.message : std::strerror(-r));
    }
    status = 1;
  } else if (call.entities) {
    status = printEntities(reply, json);
  } else if (std::strcmp(call.method->replySignature, "s") == 0) {
    const char* dialog = nullptr;
    if (sd_bus_message_read_basic(reply, 's', &dialog) > 0 && dialog && *dialog) std::printf("%s\n", dialog);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(message);
  sd_bus_flush_close_unref(bus);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--json") {
      json = true;
    } else if (word == "--help" || word == "-h") {
      std::fputs(usageText, stdout);
      return 0;
    } else {
      words.emplace_back(word);
    }
  }
  Call call;
  if (auto fault = parse(words, call)) return usage(*fault);
  if (auto fault = check(*call.method, call.arguments)) return usage(*fault);
  return perform(call, json);
}
