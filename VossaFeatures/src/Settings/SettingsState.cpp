/*
 * Turns the model's state into the texts and values that the settings panes show, and stores new
 * shortcuts. Nearly everything is computed from the model on each call, so a caller gets the state
 * of that moment and must ask again after a change. Functions that return an optional text use
 * nullopt for "nothing to say", which the panes take as a cue to hide a line or a section. Times,
 * names and keys are formatted here, while the sentences around them come from the copy catalogue.
 */
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <Foundation/DateText.h>
#include <Foundation/ListFormat.h>

#include <variant>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using Registration = blocking::GlobalHotKeys::Registration;

// hotKey() reads and setShortcut() writes through this same pointer, so the two cannot end up at
// different settings.
std::optional<blocking::HotKey> appcore::MacSettings::* setting(SettingsState::Shortcut shortcut) {
  return shortcut == SettingsState::Shortcut::breathe ? &appcore::MacSettings::breatheShortcut
                                                      : &appcore::MacSettings::focusShortcut;
}

SettingsState::Shortcut other(SettingsState::Shortcut shortcut) {
  return shortcut == SettingsState::Shortcut::breathe ? SettingsState::Shortcut::focus
                                                      : SettingsState::Shortcut::breathe;
}

// Returns a reference into the model's current registrations, so use it at once and do not keep
// it. Empty means there is no outcome for this shortcut.
const std::optional<Registration>& registration(const appcore::AppModel& model, SettingsState::Shortcut shortcut) {
  const appcore::ShortcutRegistrations& all = *model.shortcutRegistrations;
  return shortcut == SettingsState::Shortcut::breathe ? all.breathe : all.focus;
}

// Uses the user's own locale, unlike wordsLocale() below, and the time zone of the model's
// calendar.
std::string time(const appcore::AppModel& model, Date date) {
  return copy::Format::time(date, model.env().locale(), model.env().calendar().timeZone());
}

// The locale of words written beside the catalogue's: month names, lists of names.
Locale wordsLocale(const appcore::AppModel& model) { return Copy::interfaceLocale(model.env().locale()); }

}  // namespace VOSSA_FILE
}  // namespace

bool SettingsState::isLocked(const appcore::AppModel& model) { return model.settingsLock().has_value(); }

// Captures the plain binding and the model pointer but not this, because panes create
// SettingsState as a local and the binding outlives it.
design::Binding<bool> SettingsState::refreshingBinding(bool appcore::MacSettings::* member) const {
  const design::Binding<bool> plain = binding(member);
  appcore::AppModel* model = model_;
  return design::Binding<bool>([plain] { return plain.get(); },
                               [plain, model](const bool& value) {
                                 // The write comes first, so the refresh already works with the
                                 // new value.
                                 plain.set(value);
                                 model->refresh();
                               });
}

std::string SettingsState::weeklyRecapLine() const {
  const Date now = model_->now->wall;
  // Six in the evening on the current day of the model's clock: at 09:30 this gives 18:00 the same
  // day. If the calendar cannot produce that time, the current time stands in.
  const Date at = model_->env().calendar().dateBySettingHour(18, 0, 0, now).value_or(now);
  return VOSSA_FILE::Copy::Settings::weeklyRecapDetail(VOSSA_FILE::time(*model_, at));
}

// Goes from the least known to the most: no updates at all, never checked, checked today, checked
// on an earlier day.
std::string SettingsState::updateLine(const UpdatesControl* updates) const {
  namespace S = VOSSA_FILE::Copy::Settings;
  if (updates == nullptr || !updates->isAvailable()) return S::updatesOff();
  const std::optional<Date> last = updates->lastCheck();
  if (!last) return S::notCheckedYet();
  const Calendar calendar = model_->env().calendar();
  // Compares calendar days, not hours: a check at 23:50 is shown by its date at 00:10, though only
  // twenty minutes have passed.
  if (calendar.isDate(*last, model_->now->wall)) return S::lastCheckedToday(VOSSA_FILE::time(*model_, *last));
  // Day and month without a year, in the locale of the words around them.
  return S::lastChecked(formatSkeleton(*last, "dMMMM", VOSSA_FILE::wordsLocale(*model_), calendar.timeZone()));
}

// Shared by the lines that need only the name and the end time. lockedLine() reads the lock itself
// because it also needs the strictness.
std::optional<std::pair<std::string, std::string>> SettingsState::lockNameAndEnd() const {
  const std::optional<domain::ActiveSource> lock = model_->settingsLock();
  if (!lock) return std::nullopt;
  return std::pair(lock->name, VOSSA_FILE::time(*model_, lock->interval.end()));
}

std::optional<std::string> SettingsState::resetLockedLine() const {
  const auto lock = lockNameAndEnd();
  if (!lock) return std::nullopt;
  return VOSSA_FILE::Copy::Settings::resetLocked(lock->first, lock->second);
}

std::optional<std::string> SettingsState::lockedLine() const {
  const std::optional<domain::ActiveSource> lock = model_->settingsLock();
  if (!lock) return std::nullopt;
  const std::string until = VOSSA_FILE::time(*model_, lock->interval.end());
  // Every other strictness gets the firm wording.
  if (lock->strictness == domain::Strictness::ultraHard)
    return VOSSA_FILE::Copy::Settings::lockedUltraHard(lock->name, until);
  return VOSSA_FILE::Copy::Settings::lockedFirm(lock->name, until);
}

std::optional<std::string> SettingsState::blockUncoveredLockedLine() const {
  // The lock only matters while the setting is on. When it is off there is no locked line, so the
  // switch stays usable and can be turned on during a lock, but not off again.
  if (!model_->settings->blockUncoveredBrowsers) return std::nullopt;
  const auto lock = lockNameAndEnd();
  if (!lock) return std::nullopt;
  return VOSSA_FILE::Copy::Settings::blockUncoveredLocked(lock->first, lock->second);
}

// Counts only the covered state: of three browsers with one covered, one denied and one lacking
// permission, the line gets 1 and 3.
std::string SettingsState::browsersCoveredLine() const {
  const auto& browsers = model_->browsers();
  int covered = 0;
  for (const auto& b : browsers) covered += b.state == blocking::BrowserCoverage::State::covered ? 1 : 0;
  return VOSSA_FILE::Copy::Settings::browsersCovered(covered, static_cast<int>(browsers.size()));
}

std::optional<std::string> SettingsState::uncoveredNames() const {
  std::vector<std::string> names;
  for (const blocking::KnownBrowser& browser : model_->uncoveredBrowsers()) names.push_back(browser.name);
  // No names gives nullopt and not an empty text, and the browsers pane hides its section on that.
  if (names.empty()) return std::nullopt;
  return joinedList(names, VOSSA_FILE::wordsLocale(*model_));
}

std::optional<blocking::HotKey> SettingsState::hotKey(Shortcut shortcut) const {
  return (*model_->settings).*VOSSA_FILE::setting(shortcut);
}

std::string SettingsState::keyText(const blocking::HotKey& key) const { return KeyText::text(key, keyStyle_); }

std::optional<std::string> SettingsState::registrationRefusal(Shortcut shortcut) const {
  namespace S = VOSSA_FILE::Copy::Settings;
  const std::optional<blocking::HotKey> key = hotKey(shortcut);
  const auto& outcome = VOSSA_FILE::registration(*model_, shortcut);
  // Checks the outcome before using it. A shortcut without a key, without an outcome or with a
  // successful registration has nothing to report.
  if (!key || !outcome || outcome->isRegistered()) return std::nullopt;
  const std::string keys = keyText(*key);
  // Picks the sentence by the type of failure; a type not listed here yields no line.
  return std::visit(
      [&](const auto& value) -> std::optional<std::string> {
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, VOSSA_FILE::Registration::Failed>) return S::shortcutFailed(keys);
        if constexpr (std::is_same_v<V, VOSSA_FILE::Registration::TakenByAnotherApp>) return S::takenByApp(keys);
        if constexpr (std::is_same_v<V, VOSSA_FILE::Registration::TakenBySystem>) return S::takenBySystem(keys);
        return std::nullopt;
      },
      outcome->value());
}

// Broader than registrationRefusal(): any outcome that is not registered counts, even one without
// a sentence of its own.
bool SettingsState::isTaken(Shortcut shortcut) const {
  const auto& outcome = VOSSA_FILE::registration(*model_, shortcut);
  return hotKey(shortcut).has_value() && outcome.has_value() && !outcome->isRegistered();
}

// Returns the reason when the key is refused and nullopt when it was stored. Passing no key clears
// the shortcut.
std::optional<std::string> SettingsState::setShortcut(Shortcut shortcut, std::optional<blocking::HotKey> key) const {
  // The test for a key comes first because two empty optionals are equal: clearing one shortcut
  // while the other is empty would otherwise look like a clash. Only the other shortcut is
  // compared, so setting a key again to its current value is accepted.
  if (key && hotKey(VOSSA_FILE::other(shortcut)) == key) return VOSSA_FILE::Copy::Settings::takenByApp(keyText(*key));
  const auto member = VOSSA_FILE::setting(shortcut);
  model_->update([&](appcore::MacSettings& s) { s.*member = key; });
  return std::nullopt;
}

}  // namespace vossa::features
