#pragma once
// The seven App Intents the user, shortcuts and the command-line client perform inside the running
// application: start a breath, start or end a focus session, turn a Block on or off, ask whether a
// Block runs, get today's numbers, open the application on a view.
//
// Each intent is a value holding its parameters (defaults filled in) with the static description
// the system shows (title, parameters, summary, modes). Performing one first waits for the intent
// services (IntentServices::awaitShared: not ready after 10 s, or cancelled), then acts through
// the app model or the router on the main thread. A refusal is the model's ShortcutRefusal, handed
// back as the intent's error with the model's own sentence; nothing in the model changed then.
//
//   perform(executor, done)   waits, then answers through `done`, exactly once, on the main thread
//   perform(services)         the same once the services exist (what `done` gets)
//   with(...)                 the intent from stored values (a bus call's): an absent value takes
//                             the default; a value outside an option's table, or an id that is no
//                             UUID, is an InvalidParameter naming the parameter
//
// Names: the entity parameters hold the chosen entities' identifiers, which is all a perform uses
// (a deleted Block answers noSuchBlock, deleted lists are ignored by the model).

#include <VossaIntents/IntentAnswer.h>
#include <VossaIntents/IntentEntities.h>
#include <VossaIntents/IntentOptions.h>
#include <VossaIntents/IntentServices.h>

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/ShortcutRefusal.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::app {

// ---- What the system shows of an intent ----------------------------------------------------------

// How an intent may run: in the background, bringing the application forward, at once.
enum class IntentMode { background, foreground, immediate };

// One parameter, in declaration order: its name, its title, the stored value of its default (empty
// for none) and whether it must be given.
struct IntentParameter {
  std::string_view name;
  std::string_view title;
  std::string_view defaultValue;
  bool required = false;
};

// A piece of a parameter summary: literal text, or the place where a parameter's value is shown.
struct SummaryPiece {
  std::string_view text;  // the text, or the parameter's name
  bool isParameter = false;
};

struct IntentDescription {
  std::string_view typeName;
  std::string_view title;
  std::span<const IntentParameter> parameters;
  std::span<const SummaryPiece> summary;  // empty: the framework's default
  std::span<const IntentMode> modes;
  bool discoverable = true;
};

// ---- Answers -------------------------------------------------------------------------------------

// Why an intent did nothing: the services were not ready, the caller cancelled, or the model
// refused.
using AppIntentError = std::variant<IntentNotReady, IntentCancelled, appcore::ShortcutRefusal>;
// The sentence the system shows for it (empty for a cancelled wait, which shows nothing).
std::string errorDescription(const AppIntentError& error);

// An answer that is a spoken and shown line.
struct DialogResult {
  std::string dialog;
  bool operator==(const DialogResult&) const = default;
};

// An answer with a value and a line.
template <class Value>
struct ValueResult {
  Value value;
  std::string dialog;
  bool operator==(const ValueResult&) const = default;
};

template <class Result>
using AppIntentAnswer = Expected<Result, AppIntentError>;
template <class Result>
using AppIntentDone = std::function<void(AppIntentAnswer<Result>)>;

// A stored value that names no case of its parameter.
struct InvalidParameter {
  std::string parameter;  // the parameter's name
  std::string value;      // the value as given
  // "<parameter>: <value> is not a valid value"
  std::string description() const;
  bool operator==(const InvalidParameter&) const = default;
};

template <class Intent>
using IntentFromValues = Expected<Intent, InvalidParameter>;

// The shared perform: wait for the services, then the intent's perform(services).
template <class Intent, class IntentResult>
struct AppIntent {
  using Result = IntentResult;
  Waiting perform(MainExecutor& executor, AppIntentDone<Result> done) const {
    return IntentServices::awaitShared(executor, [intent = static_cast<const Intent&>(*this),
                                                  done = std::move(done)](IntentServices::SharedAnswer answer) {
      if (!answer) {
        return std::visit([&](const auto& failure) { done(unexpected(AppIntentError(failure))); }, answer.error());
      }
      done(intent.perform(**answer));
    });
  }
};

// ---- The intents ---------------------------------------------------------------------------------

// "Breathe Now": the breathe window on the chosen session; no dialog.
struct BreatheNowIntent : AppIntent<BreatheNowIntent, EmptyIntentResult> {
  using AppIntent::perform;
  static const IntentDescription description;

  BreathLengthOption length = BreathLengthOption::one;
  BreathStyleOption style = BreathStyleOption::calm;

  static IntentFromValues<BreatheNowIntent> with(std::optional<std::int64_t> length, std::optional<std::string> style);
  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// "Start Focus": a focus of 25, 50 or 90 minutes on the chosen lists (none: the last focus
// setup's), gentle or firm; answers "Focus started: ..." or the model's refusal.
struct StartFocusIntent : AppIntent<StartFocusIntent, DialogResult> {
  using AppIntent::perform;
  static const IntentDescription description;

  FocusLengthOption length = FocusLengthOption::fifty;
  std::vector<UUID> lists;
  FocusModeOption mode = FocusModeOption::firm;

  static IntentFromValues<StartFocusIntent> with(std::optional<std::int64_t> length,
                                                 const std::vector<std::string>& lists,
                                                 std::optional<std::string> mode);
  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// "End Focus": ends a gentle focus ("Focus ended. That’s okay."), says when none runs, and refuses
// a firm or Ultra Hard one with the shortcut's wording.
struct EndFocusIntent : AppIntent<EndFocusIntent, DialogResult> {
  using AppIntent::perform;
  static const IntentDescription description;

  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// "Turn Block On or Off": the model's sentence, or its refusal.
struct SetBlockIntent : AppIntent<SetBlockIntent, DialogResult> {
  using AppIntent::perform;
  static const IntentDescription description;

  UUID block;
  BlockSwitchOption state = BlockSwitchOption::off;

  static IntentFromValues<SetBlockIntent> with(const std::string& block, std::optional<std::string> state);
  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// "Is a Block Running?": whether the chosen Block (none: any Block) runs now, with the line that
// says so. Focus sessions and the Focus filter do not count.
struct IsBlockRunningIntent : AppIntent<IsBlockRunningIntent, ValueResult<bool>> {
  using AppIntent::perform;
  static const IntentDescription description;

  std::optional<UUID> block;

  static IntentFromValues<IsBlockRunningIntent> with(const std::optional<std::string>& block);
  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// "Get Today’s Numbers": today's breaths, minutes breathed and stays off, and the line.
struct GetTodaysNumbersIntent : AppIntent<GetTodaysNumbersIntent, ValueResult<TodayNumbersEntity>> {
  using AppIntent::perform;
  static const IntentDescription description;

  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// "Open Vossa": the main window on the chosen view; no dialog.
struct OpenVossaIntent : AppIntent<OpenVossaIntent, EmptyIntentResult> {
  using AppIntent::perform;
  static const IntentDescription description;

  VossaSectionOption view = VossaSectionOption::today;

  static IntentFromValues<OpenVossaIntent> with(std::optional<std::string> view);
  AppIntentAnswer<Result> perform(IntentServices& services) const;
};

// ---- App Shortcuts -------------------------------------------------------------------------------

// One App Shortcut: an intent performed with its defaults, the phrases that start it (each holding
// the application-name token once), its short title and its system symbol.
struct AppShortcut {
  const IntentDescription* intent;
  std::span<const std::string_view> phrases;
  std::string_view shortTitle;
  std::string_view systemImageName;

  // The phrase with the application's name in place of the token.
  static std::string spoken(std::string_view phrase, std::string_view applicationName);
};

// The application's App Shortcuts, in the order the system offers them. Spoken phrases have no
// counterpart on this desktop; they are kept as data and listed by the command-line client.
struct VossaShortcuts {
  static constexpr std::string_view applicationNameToken = "${applicationName}";
  static std::span<const AppShortcut> appShortcuts();
};

}  // namespace vossa::app
