// vossa-intent: performs Vossa's intents from the command line, through the application's
// session-bus interface (starting the application when it is not running).
//
//   vossa-intent [--json] lists [--id UUID]...       the lists (all, or those with these ids)
//   vossa-intent [--json] blocks [--id UUID]...      the Blocks, the same way
//   vossa-intent control breathe [--style NAME] [--minutes N]
//   vossa-intent control focus on|off
//   vossa-intent breathe-now [--length 1|3|5] [--style calm|reset|ground]
//   vossa-intent start-focus [--length 25|50|90] [--list UUID]... [--mode gentle|firm]
//   vossa-intent end-focus
//   vossa-intent set-block --block UUID [--state on|off]
//   vossa-intent is-block-running [--block UUID]
//   vossa-intent todays-numbers
//   vossa-intent open [--view today|blocks|lists|breathe|insights]
//   vossa-intent shortcuts                           the App Shortcuts (no call)
//   vossa-intent focus-filter on [--list UUID]... [--mode gentle|firm]
//   vossa-intent focus-filter off
//   vossa-intent focus-filter show
//
// Values are checked against the interface's own table before any call: a bad one ends the
// program with 64 and the accepted values. A refusal, or an application that did not become ready,
// prints its message on standard error and ends with 1. Entities print one name a line, or with
// --json as a list of {"id", "name", "symbol"} objects. An intent prints its dialog; "Is a Block
// Running?" first prints true or false, "Get Today's Numbers" first prints the three numbers.
//
// The Focus filter's stand-in: a Focus carrying Vossa's filter turning on is `focus-filter on`,
// which writes the filter to $XDG_CONFIG_HOME/app.vossa.Vossa/focus-filter.json (read by the
// application at launch) and performs it in the running application; `focus-filter off` removes
// the file and performs the filter with no lists; `focus-filter show` prints what the Focus
// settings show for the filter in the file, the lists named by the application.

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <VossaIntents/AppIntents.h>
#include <VossaIntents/IntentEntities.h>
#include <VossaIntents/VossaFocusFilter.h>

#include <DomainModel/RawValue.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vossa::app::intentsbus;
using vossa::app::FocusFilterFile;
using vossa::app::FocusFilterValue;
using vossa::app::FocusModeOption;

constexpr int usageFault = 64;                              // EX_USAGE
constexpr std::uint64_t callTimeout = 60ull * 1000 * 1000;  // the application may have to start first

const char* const usageText =
    "usage: vossa-intent [--json] lists [--id UUID]...\n"
    "       vossa-intent [--json] blocks [--id UUID]...\n"
    "       vossa-intent control breathe [--style NAME] [--minutes N]\n"
    "       vossa-intent control focus on|off\n"
    "       vossa-intent breathe-now [--length 1|3|5] [--style calm|reset|ground]\n"
    "       vossa-intent start-focus [--length 25|50|90] [--list UUID]... [--mode gentle|firm]\n"
    "       vossa-intent end-focus\n"
    "       vossa-intent set-block --block UUID [--state on|off]\n"
    "       vossa-intent is-block-running [--block UUID]\n"
    "       vossa-intent todays-numbers\n"
    "       vossa-intent open [--view today|blocks|lists|breathe|insights]\n"
    "       vossa-intent shortcuts\n"
    "       vossa-intent focus-filter on [--list UUID]... [--mode gentle|firm]\n"
    "       vossa-intent focus-filter off|show\n";

// The App Intents' subcommands and their methods.
struct Subcommand {
  std::string_view word;
  const char* method;
};
constexpr Subcommand appIntentCommands[] = {
    {"breathe-now", "BreatheNow"}, {"start-focus", "StartFocus"},          {"end-focus", "EndFocus"},
    {"set-block", "SetBlock"},     {"is-block-running", "IsBlockRunning"}, {"todays-numbers", "GetTodaysNumbers"},
    {"open", "OpenVossa"},
};

int usage(const std::string& fault) {
  if (!fault.empty()) std::fprintf(stderr, "vossa-intent: %s\n", fault.c_str());
  std::fputs(usageText, stderr);
  return usageFault;
}

struct Call {
  const MethodRule* method = nullptr;
  Arguments arguments;
  bool entities = false;
  // The parameters given by name.
  std::set<std::string> given;
  // `shortcuts`: the list, with no call.
  bool shortcuts = false;
  // `focus-filter`: what to do with the stand-in file around the call.
  enum class FilterStep { none, on, off, show } filter = FilterStep::none;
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
    if (!rule) rule = argument(*call.method, name);
    // A repeatable parameter also goes by its singular ("--list" for "lists").
    if (const ParameterRule* plural = option(*call.method, name + "s");
        !rule && plural && plural->kind == ValueKind::identifiers)
      rule = plural;
    if (!rule) return "unknown option --" + name;
    const bool isOption = option(*call.method, rule->name) == rule;
    name = std::string(rule->name);
    call.given.insert(name);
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
  for (const auto& subcommand : appIntentCommands) {
    if (command != subcommand.word) continue;
    call.method = method(subcommand.method);
    call.arguments.required.assign(call.method->arguments.size(), Value{});
    if (auto fault = readOptions(words, call)) return fault;
    for (const auto& rule : call.method->arguments)
      if (!call.given.contains(std::string(rule.name)))
        return command + " needs --" + std::string(rule.name) + (rule.kind == ValueKind::text ? " TEXT" : " UUID");
    return std::nullopt;
  }
  if (command == "shortcuts") {
    call.shortcuts = true;
    return words.empty() ? std::nullopt : std::optional<std::string>("shortcuts takes no options");
  }
  if (command == "focus-filter") {
    const std::string step = words.empty() ? "" : words.front();
    if (step != "on" && step != "off" && step != "show") return "focus-filter must be one of: on, off, show";
    words.erase(words.begin());
    call.method = method("SetFocusFilter");
    if (step != "on") {
      call.filter = step == "off" ? Call::FilterStep::off : Call::FilterStep::show;
      return words.empty() ? std::nullopt : std::optional<std::string>("focus-filter " + step + " takes no options");
    }
    call.filter = Call::FilterStep::on;
    if (auto fault = readOptions(words, call)) return fault;
    call.arguments.options.try_emplace("lists", std::vector<std::string>{});
    call.arguments.options.try_emplace("mode", std::string(vossa::domain::rawValue(FocusModeOption::gentle)));
    return std::nullopt;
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

// Calls the method and hands its answer to `answered`, whose status is the program's; a call that
// fails prints why (a refusal or not-ready: the application's sentence alone) and gives 1.
int callBus(const MethodRule& method, const Arguments& arguments,
            const std::function<int(sd_bus_message* reply)>& answered) {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) {
    std::fprintf(stderr, "vossa-intent: cannot connect to the session bus: %s\n", std::strerror(-r));
    return 1;
  }
  sd_bus_message* message = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  r = sd_bus_message_new_method_call(bus, &message, busName, objectPath, interfaceName, method.name);
  if (r >= 0) r = append(message, method, arguments);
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
  } else {
    status = answered(reply);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(message);
  sd_bus_flush_close_unref(bus);
  return status;
}

int malformedReply() {
  std::fprintf(stderr, "vossa-intent: the application's answer is malformed\n");
  return 1;
}

void printLine(const char* text) {
  if (text && *text) std::printf("%s\n", text);
}

// An App Intent's answer: the values it returns, then its dialog.
int printAnswer(sd_bus_message* reply, std::string_view signature) {
  const char* dialog = nullptr;
  if (signature == "s") {
    if (sd_bus_message_read(reply, "s", &dialog) <= 0) return malformedReply();
  } else if (signature == "bs") {
    int truth = 0;
    if (sd_bus_message_read(reply, "bs", &truth, &dialog) <= 0) return malformedReply();
    std::printf("%s\n", truth ? "true" : "false");
  } else if (signature == "(xxxs)s") {
    std::int64_t breaths = 0, minutes = 0, stayedOff = 0;
    const char* sentence = nullptr;
    if (sd_bus_message_read(reply, "(xxxs)s", &breaths, &minutes, &stayedOff, &sentence, &dialog) <= 0)
      return malformedReply();
    using vossa::app::TodayNumbersEntity;
    std::printf("%s: %lld\n%s: %lld\n%s: %lld\n", std::string(TodayNumbersEntity::breathsTitle).c_str(),
                static_cast<long long>(breaths), std::string(TodayNumbersEntity::minutesBreathedTitle).c_str(),
                static_cast<long long>(minutes), std::string(TodayNumbersEntity::stayedOffTitle).c_str(),
                static_cast<long long>(stayedOff));
  }
  printLine(dialog);
  return 0;
}

// The App Shortcuts: each one's short title, symbol and intent, then its phrases.
int printShortcuts() {
  constexpr std::string_view applicationName = "Vossa";
  for (const auto& shortcut : vossa::app::VossaShortcuts::appShortcuts()) {
    std::printf("%s · %s · %s\n", std::string(shortcut.shortTitle).c_str(),
                std::string(shortcut.systemImageName).c_str(), std::string(shortcut.intent->title).c_str());
    for (auto phrase : shortcut.phrases)
      std::printf("  %s\n", vossa::app::AppShortcut::spoken(phrase, applicationName).c_str());
  }
  return 0;
}

// What the Focus settings show for the filter in the stand-in file (none: the filter's defaults),
// its lists named by the application.
int showFocusFilter() {
  auto current = FocusFilterFile::read();
  FocusFilterValue value;
  if (current) {
    value = *current;
  } else if (const auto* unreadable = std::get_if<FocusFilterFile::Unreadable>(&current.error())) {
    std::fprintf(stderr, "vossa-intent: %s\n", unreadable->reason.c_str());
    return 1;
  }
  vossa::app::VossaFocusFilter filter{std::nullopt, value.mode};
  auto print = [&] {
    std::printf("%s\n", filter.displayRepresentation().title.c_str());
    return 0;
  };
  if (value.lists.empty()) return print();
  Arguments ids;
  std::vector<std::string> texts;
  for (const auto& id : value.lists) texts.push_back(id.uuidString());
  ids.required.push_back(std::move(texts));
  return callBus(*method("ListEntities"), ids, [&](sd_bus_message* reply) {
    auto entities = readEntities(reply);
    if (!entities) return malformedReply();
    filter.lists.emplace();
    for (const auto& entity : *entities)
      if (auto id = vossa::UUID::parse(entity.id)) filter.lists->push_back({*id, entity.name, entity.symbol});
    return print();
  });
}

// `focus-filter on|off`: the stand-in file first, then the perform in the application.
int setFocusFilter(const Call& call) {
  std::error_code written;
  if (call.filter == Call::FilterStep::on) {
    FocusFilterValue value;
    for (const auto& text : std::get<std::vector<std::string>>(call.arguments.options.at("lists")))
      if (auto id = vossa::UUID::parse(text)) value.lists.push_back(*id);
    const auto& modeName = std::get<std::string>(call.arguments.options.at("mode"));
    value.mode = vossa::domain::fromRawValue<FocusModeOption>(std::string_view(modeName)).value_or(value.mode);
    written = FocusFilterFile::write(value);
  } else {
    written = FocusFilterFile::remove();
  }
  if (written) {
    std::fprintf(stderr, "vossa-intent: %s: %s\n", FocusFilterFile::standardPath().c_str(), written.message().c_str());
    return 1;
  }
  return callBus(*call.method, call.arguments, [](sd_bus_message*) { return 0; });
}

int perform(const Call& call, bool json) {
  if (call.shortcuts) return printShortcuts();
  switch (call.filter) {
    case Call::FilterStep::none: break;
    case Call::FilterStep::show: return showFocusFilter();
    case Call::FilterStep::on:
    case Call::FilterStep::off: return setFocusFilter(call);
  }
  return callBus(*call.method, call.arguments, [&](sd_bus_message* reply) {
    if (call.entities) return printEntities(reply, json);
    return printAnswer(reply, call.method->replySignature);
  });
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
  if (call.method)
    if (auto fault = check(*call.method, call.arguments)) return usage(*fault);
  return perform(call, json);
}
