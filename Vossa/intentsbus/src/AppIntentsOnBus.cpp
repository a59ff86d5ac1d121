/*
 * Connects the App Intent methods of the bus table to the intents that do the work.
 * appIntentPerforms builds a map from method name to a function that makes the intent from checked
 * arguments, performs it, and turns its result into a ReplyWriter or its error into a bus error.
 * performOf supplies that shared path; each entry adds only how to make the intent and how to
 * write its result. The writers run later, on the reply message, so they own copies of what they
 * write.
 */
#include <VossaIntentsBus/AppIntentsOnBus.h>

#include <VossaIntents/AppIntents.h>

#include <systemd/sd-bus.h>

#include <utility>

namespace vossa::app::intentsbus {

namespace {
namespace VOSSA_FILE {

// The bus error an intent's failure answers; a cancelled wait answers nothing (no name).
AppIntentFault fault(const AppIntentError& error) {
  // The empty error name is the signal the service's dispatch tests for before it answers.
  if (std::holds_alternative<IntentNotReady>(error)) return {notReadyError, errorDescription(error)};
  if (std::holds_alternative<appcore::ShortcutRefusal>(error)) return {refusedError, errorDescription(error)};
  return {};
}

// The perform of an intent made from the arguments by `make`, its result written by `write`.
template <class Intent, class Make, class Write>
AppIntentPerform performOf(Make make, Write write) {
  // Calls reply at once with invalid arguments when the intent can't be made, and returns no wait.
  // Otherwise reply moves into the callback, which keeps its own copy of write and nothing of the
  // local intent, gone once this function returns.
  return [make, write](MainExecutor& executor, const Arguments& arguments, AppIntentReply reply) -> Waiting {
    IntentFromValues<Intent> intent = make(arguments);
    if (!intent) {
      reply(unexpected(AppIntentFault{invalidArgsError, intent.error().description()}));
      return nullptr;
    }
    return intent->perform(executor,
                           [write, reply = std::move(reply)](app::AppIntentAnswer<typename Intent::Result> answer) {
                             if (!answer) return reply(unexpected(fault(answer.error())));
                             reply(write(*answer));
                           });
  };
}

ReplyWriter nothing(const EmptyIntentResult&) { return {}; }

ReplyWriter dialog(const DialogResult& result) {
  return [text = result.dialog](sd_bus_message* reply) { return sd_bus_message_append(reply, "s", text.c_str()); };
}

ReplyWriter truthAndDialog(const ValueResult<bool>& result) {
  // A boolean travels through variable arguments as an int.
  return [result](sd_bus_message* reply) {
    return sd_bus_message_append(reply, "bs", static_cast<int>(result.value), result.dialog.c_str());
  };
}

ReplyWriter numbersAndDialog(const ValueResult<TodayNumbersEntity>& result) {
  return [result](sd_bus_message* reply) {
    const TodayNumbersEntity& numbers = result.value;
    // The values follow "(xxxs)s" one by one: three integers and the sentence inside the
    // structure, then the dialog. sd-bus reads each x as a 64-bit integer.
    return sd_bus_message_append(reply, "(xxxs)s", numbers.breaths, numbers.minutesBreathed, numbers.stayedOff,
                                 numbers.sentence.c_str(), result.dialog.c_str());
  };
}

std::vector<std::string> identifiersOption(const Arguments& arguments, const std::string& key) {
  // A missing key and an empty list become the same thing here.
  return optionValue<std::vector<std::string>>(arguments, key).value_or(std::vector<std::string>{});
}

}  // namespace VOSSA_FILE
}  // namespace

std::map<std::string, AppIntentPerform> appIntentPerforms() {
  using namespace VOSSA_FILE;
  // Keys must equal the names in the method table, since the service looks performs up by rule
  // name and answers "not supported" for an App Intent it can't find.
  std::map<std::string, AppIntentPerform> out;
  out["BreatheNow"] = performOf<BreatheNowIntent>(
      [](const Arguments& given) {
        return BreatheNowIntent::with(optionValue<std::int64_t>(given, "length"),
                                      optionValue<std::string>(given, "style"));
      },
      nothing);
  out["StartFocus"] = performOf<StartFocusIntent>(
      [](const Arguments& given) {
        return StartFocusIntent::with(optionValue<std::int64_t>(given, "length"), identifiersOption(given, "lists"),
                                      optionValue<std::string>(given, "mode"));
      },
      dialog);
  // With no parameters nothing can fail, but the intent is still wrapped so performOf can test it
  // like the others.
  out["EndFocus"] = performOf<EndFocusIntent>(
      [](const Arguments&) { return IntentFromValues<EndFocusIntent>(EndFocusIntent{}); }, dialog);
  out["SetBlock"] = performOf<SetBlockIntent>(
      [](const Arguments& given) {
        // The argument check has already made sure that one required string is present.
        return SetBlockIntent::with(std::get<std::string>(given.required.at(0)),
                                    optionValue<std::string>(given, "state"));
      },
      dialog);
  out["IsBlockRunning"] = performOf<IsBlockRunningIntent>(
      [](const Arguments& given) { return IsBlockRunningIntent::with(optionValue<std::string>(given, "block")); },
      truthAndDialog);
  out["GetTodaysNumbers"] = performOf<GetTodaysNumbersIntent>(
      [](const Arguments&) { return IntentFromValues<GetTodaysNumbersIntent>(GetTodaysNumbersIntent{}); },
      numbersAndDialog);
  out["OpenVossa"] = performOf<OpenVossaIntent>(
      [](const Arguments& given) { return OpenVossaIntent::with(optionValue<std::string>(given, "view")); }, nothing);
  return out;
}

}  // namespace vossa::app::intentsbus
