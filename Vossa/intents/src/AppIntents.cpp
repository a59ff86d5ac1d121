/*
 * Builds the App Intents from plain stored values and carries them out on the running application.
 * A `with` starts from a default-made intent, checks its values one after the other and answers
 * the first bad one as an InvalidParameter. A `perform` takes the intent's fields to the model or
 * the router of the services and wraps the outcome as an empty result, a dialog, or a value with
 * its line; a refusal by the model becomes the error. The descriptions and the App Shortcuts are
 * static tables built on the constant arrays here.
 */
#include <VossaIntents/AppIntents.h>

#include <DomainModel/RawValue.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Format.h>
#include <VossaCopy/Generated/Copy.Shortcuts.h>

#include <type_traits>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

using P = IntentParameter;
using S = SummaryPiece;

// For the two intents whose perform shows something through the router, Breathe Now and Open
// Vossa. The others work on the model and answer in words, so they use `background`.
constexpr IntentMode foregroundImmediate[] = {IntentMode::foreground, IntentMode::immediate};
constexpr IntentMode background[] = {IntentMode::background};

// `with` does not read these tables: a missing length or style takes the initial value of the
// intent's field. A default changed here alone does not change what a missing value becomes.
constexpr P breatheNowParameters[] = {{"length", "Length", "1"}, {"style", "Style", "calm"}};
// A piece marked true names a parameter by its key and must match a key in the parameter array;
// the rest is literal text. With 1 and calm it reads "Breathe Now for 1, calm".
constexpr S breatheNowSummary[] = {{"Breathe Now for "}, {"length", true}, {", "}, {"style", true}};

constexpr P startFocusParameters[] = {{"length", "Length", "50"}, {"lists", "Lists", ""}, {"mode", "How firm", "firm"}};
constexpr S startFocusSummary[] = {{"Start Focus for "}, {"length", true}, {" keeping "},
                                   {"lists", true},      {" quiet, "},     {"mode", true}};

// The block is the one parameter here with the fourth field set, and SetBlockIntent::with takes it
// as a plain string that has no fallback.
constexpr P setBlockParameters[] = {{"block", "Block", "", true}, {"state", "Turn", "off"}};
constexpr S setBlockSummary[] = {{"Turn "}, {"block", true}, {" "}, {"state", true}};

constexpr P isBlockRunningParameters[] = {{"block", "Block", ""}};
constexpr S isBlockRunningSummary[] = {{"Is "}, {"block", true}, {" running?"}};

constexpr P openVossaParameters[] = {{"view", "View", "today"}};
constexpr S openVossaSummary[] = {{"Open Vossa on "}, {"view", true}};

// The option with the stored value, the default when none is given, or the value named as invalid.
template <class Option, class Raw>
Expected<Option, InvalidParameter> option(std::string_view parameter, const std::optional<Raw>& raw, Option fallback) {
  // Only a missing value falls back; a value that is present but unknown is an error, so a typing
  // mistake is never replaced by the default.
  if (!raw) return fallback;
  if (auto named = domain::fromRawValue<Option>(*raw)) return *named;
  // The choice must be made at compile time: std::to_string takes no string, and std::string
  // cannot be made from an integer, so the branch not taken would not compile.
  if constexpr (std::is_integral_v<Raw>) {
    return unexpected(InvalidParameter{std::string(parameter), std::to_string(*raw)});
  } else {
    return unexpected(InvalidParameter{std::string(parameter), std::string(*raw)});
  }
}

// Checks only the form of the id. Whether a list or Block with that id exists is not looked up
// here.
Expected<UUID, InvalidParameter> identifier(std::string_view parameter, const std::string& text) {
  if (auto id = UUID::parse(text)) return *id;
  return unexpected(InvalidParameter{std::string(parameter), text});
}

// Uses the locale and time zone of the model's environment, not those of the process, so the text
// follows the same settings as the model.
std::string timeText(const appcore::AppModel& model, Date date) {
  return copy::Format::time(date, model.env().locale(), model.env().calendar().timeZone());
}

}  // namespace VOSSA_FILE
}  // namespace

// An error that is neither of these two has no sentence and gives an empty string, so a caller
// must cope with having no message.
std::string errorDescription(const AppIntentError& error) {
  if (std::holds_alternative<IntentNotReady>(error)) return IntentNotReady::errorDescription();
  if (const auto* refusal = std::get_if<appcore::ShortcutRefusal>(&error)) return refusal->localizedDescription();
  return {};
}

// Parameter "mode" with value "loud" gives "mode: loud is not a valid value".
std::string InvalidParameter::description() const { return parameter + ": " + value + " is not a valid value"; }

// ---- Descriptions ----------------------------------------------------------------------------------

const IntentDescription BreatheNowIntent::description{"BreatheNowIntent", "Breathe Now",
                                                      VOSSA_FILE::breatheNowParameters, VOSSA_FILE::breatheNowSummary,
                                                      VOSSA_FILE::foregroundImmediate};
const IntentDescription StartFocusIntent::description{"StartFocusIntent", "Start Focus",
                                                      VOSSA_FILE::startFocusParameters, VOSSA_FILE::startFocusSummary,
                                                      VOSSA_FILE::background};
const IntentDescription EndFocusIntent::description{"EndFocusIntent", "End Focus", {}, {}, VOSSA_FILE::background};
const IntentDescription SetBlockIntent::description{"SetBlockIntent", "Turn Block On or Off",
                                                    VOSSA_FILE::setBlockParameters, VOSSA_FILE::setBlockSummary,
                                                    VOSSA_FILE::background};
const IntentDescription IsBlockRunningIntent::description{"IsBlockRunningIntent", "Is a Block Running?",
                                                          VOSSA_FILE::isBlockRunningParameters,
                                                          VOSSA_FILE::isBlockRunningSummary, VOSSA_FILE::background};
const IntentDescription GetTodaysNumbersIntent::description{
    "GetTodaysNumbersIntent", "Get Today’s Numbers", {}, {}, VOSSA_FILE::background};
const IntentDescription OpenVossaIntent::description{"OpenVossaIntent", "Open Vossa", VOSSA_FILE::openVossaParameters,
                                                     VOSSA_FILE::openVossaSummary, VOSSA_FILE::foregroundImmediate};

// ---- From stored values ------------------------------------------------------------------------------

IntentFromValues<BreatheNowIntent> BreatheNowIntent::with(std::optional<std::int64_t> length,
                                                          std::optional<std::string> style) {
  BreatheNowIntent intent;
  // Length is checked before style, so when both are bad the error names the length.
  auto chosenLength = VOSSA_FILE::option("length", length, intent.length);
  if (!chosenLength) return unexpected(chosenLength.error());
  auto chosenStyle = VOSSA_FILE::option("style", style, intent.style);
  if (!chosenStyle) return unexpected(chosenStyle.error());
  intent.length = *chosenLength;
  intent.style = *chosenStyle;
  return intent;
}

IntentFromValues<StartFocusIntent> StartFocusIntent::with(std::optional<std::int64_t> length,
                                                          const std::vector<std::string>& lists,
                                                          std::optional<std::string> mode) {
  StartFocusIntent intent;
  auto chosenLength = VOSSA_FILE::option("length", length, intent.length);
  if (!chosenLength) return unexpected(chosenLength.error());
  // One malformed id fails the whole request. Order and duplicates are kept as given, and an empty
  // vector adds nothing.
  for (const auto& text : lists) {
    auto id = VOSSA_FILE::identifier("lists", text);
    if (!id) return unexpected(id.error());
    intent.lists.push_back(*id);
  }
  auto chosenMode = VOSSA_FILE::option("mode", mode, intent.mode);
  if (!chosenMode) return unexpected(chosenMode.error());
  intent.length = *chosenLength;
  intent.mode = *chosenMode;
  return intent;
}

IntentFromValues<SetBlockIntent> SetBlockIntent::with(const std::string& block, std::optional<std::string> state) {
  SetBlockIntent intent;
  auto id = VOSSA_FILE::identifier("block", block);
  if (!id) return unexpected(id.error());
  auto chosenState = VOSSA_FILE::option("state", state, intent.state);
  if (!chosenState) return unexpected(chosenState.error());
  intent.block = *id;
  intent.state = *chosenState;
  return intent;
}

IntentFromValues<IsBlockRunningIntent> IsBlockRunningIntent::with(const std::optional<std::string>& block) {
  IsBlockRunningIntent intent;
  // No block is a valid request and leaves the field at its initial value; a malformed id is an
  // error and is not treated as absent.
  if (block) {
    auto id = VOSSA_FILE::identifier("block", *block);
    if (!id) return unexpected(id.error());
    intent.block = *id;
  }
  return intent;
}

IntentFromValues<OpenVossaIntent> OpenVossaIntent::with(std::optional<std::string> view) {
  OpenVossaIntent intent;
  auto chosenView = VOSSA_FILE::option("view", view, intent.view);
  if (!chosenView) return unexpected(chosenView.error());
  intent.view = *chosenView;
  return intent;
}

// ---- Performs ----------------------------------------------------------------------------------------

AppIntentAnswer<EmptyIntentResult> BreatheNowIntent::perform(IntentServices& services) const {
  // Both halves of the session come from the intent, so the settings are not consulted, unlike
  // IntentServices::sessionKey, which fills a missing half from them.
  services.router.show(appcore::Router::Window::breathe(domain::SessionKey{breathStyle(style), breathLength(length)}));
  return EmptyIntentResult{};
}

AppIntentAnswer<DialogResult> StartFocusIntent::perform(IntentServices& services) const {
  // The option's raw value is the number of minutes itself, so the model and the dialog get the
  // same figure.
  const std::int64_t minutes = domain::rawValue(length);
  // The qualifier is needed: inside this method plain `mode` is the field, which hides the
  // function that converts it.
  auto started = services.model.startFocusFromShortcut(minutes, lists, app::mode(mode));
  if (!started) return unexpected(AppIntentError(started.error()));
  // The time told is the end of the session the model returned, not one worked out again from the
  // minutes.
  return DialogResult{
      copy::Copy::Shortcuts::focusStarted(minutes, VOSSA_FILE::timeText(services.model, started->end()))};
}

AppIntentAnswer<DialogResult> EndFocusIntent::perform(IntentServices& services) const {
  auto ended = services.model.endFocus(appcore::ShortcutSurface::shortcut);
  if (!ended) return unexpected(AppIntentError(ended.error()));
  // There are three outcomes: a refusal has already returned as an error, true means a focus was
  // ended, and false means none was running, which is a success with its own sentence.
  return DialogResult{*ended ? copy::Copy::Shortcuts::focusEnded() : copy::Copy::Shortcuts::noFocus()};
}

AppIntentAnswer<DialogResult> SetBlockIntent::perform(IntentServices& services) const {
  auto answer = services.model.setBlockFromShortcut(block, isOn(state));
  if (!answer) return unexpected(AppIntentError(answer.error()));
  // The model words the answer itself, so the sentence is passed on unchanged.
  return DialogResult{*answer};
}

AppIntentAnswer<ValueResult<bool>> IsBlockRunningIntent::perform(IntentServices& services) const {
  const bool running = services.model.isBlockRunning(block);
  return ValueResult<bool>{running, services.model.blockRunningLine(block)};
}

AppIntentAnswer<ValueResult<TodayNumbersEntity>> GetTodaysNumbersIntent::perform(IntentServices& services) const {
  TodayNumbersEntity numbers = TodayNumbersEntity::from(services.model);
  // The line is asked from the model again rather than read from `numbers`, which has been moved
  // from by the time this second member is initialised.
  return ValueResult<TodayNumbersEntity>{std::move(numbers), services.model.todaysNumbersLine()};
}

AppIntentAnswer<EmptyIntentResult> OpenVossaIntent::perform(IntentServices& services) const {
  services.router.show(section(view));
  return EmptyIntentResult{};
}

// ---- App Shortcuts -----------------------------------------------------------------------------------

std::string AppShortcut::spoken(std::string_view phrase, std::string_view applicationName) {
  std::string out(phrase);
  // Only the first token is replaced, and a phrase without one comes back unchanged. "Open
  // ${applicationName}" with the name "Vossa" becomes "Open Vossa".
  if (auto at = out.find(VossaShortcuts::applicationNameToken); at != std::string::npos) {
    out.replace(at, VossaShortcuts::applicationNameToken.size(), applicationName);
  }
  return out;
}

namespace {
namespace VOSSA_FILE {

// A phrase in these arrays should hold the application name's token once, since `spoken` fills in
// no more than one.
constexpr std::string_view breathePhrases[] = {
    "Breathe with ${applicationName}", "Take a breath with ${applicationName}", "${applicationName} breathe now"};
constexpr std::string_view startFocusPhrases[] = {"Start a Focus in ${applicationName}",
                                                  "${applicationName} focus now"};
constexpr std::string_view endFocusPhrases[] = {"End my Focus in ${applicationName}"};
constexpr std::string_view todaysNumbersPhrases[] = {"Get today’s numbers in ${applicationName}",
                                                     "How am I doing in ${applicationName}"};
constexpr std::string_view openPhrases[] = {"Open ${applicationName}"};

// The entries point at the descriptions instead of copying them, so the table does not depend on
// the descriptions being initialised first. Setting a Block and asking whether one is running have
// no shortcut.
const AppShortcut shortcuts[] = {
    {&BreatheNowIntent::description, breathePhrases, "Breathe Now", "circle.circle"},
    {&StartFocusIntent::description, startFocusPhrases, "Start Focus", "timer"},
    {&EndFocusIntent::description, endFocusPhrases, "End Focus", "stop.circle"},
    {&GetTodaysNumbersIntent::description, todaysNumbersPhrases, "Today’s Numbers", "chart.bar"},
    {&OpenVossaIntent::description, openPhrases, "Open Vossa", "sun.horizon"},
};

}  // namespace VOSSA_FILE
}  // namespace

// The span views the static table, so it stays valid after the call and the caller owns nothing.
std::span<const AppShortcut> VossaShortcuts::appShortcuts() { return VOSSA_FILE::shortcuts; }

}  // namespace vossa::app
