#pragma once
// What every settings pane reads and writes through: two-way bindings of the user's settings, the
// panes' status and lock lines, and the rules of the two global hot keys. It holds only the app
// model and reads it afresh on every call, so it is made on the spot wherever a pane needs it.
//
// The settings lock (AppModel::settingsLock: the strictest firm or Ultra Hard source running) is
// enforced here as well as in the panes' disabled controls: while it holds, a write of
// `newBlockMode` or `hideOnStayOff` through a binding is ignored, and `blockUncoveredBrowsers`
// takes true but ignores false, so no path through the panes loosens a running commitment.
//
// Texts: times of day in the environment's locale and calendar zone; names joined and months named
// in the locale of the interface's language; key combinations in KeyText's `keyStyle` (the PC
// names on screen by default).
//
// Names: binding(_:) and refreshingBinding(_:) take a pointer to the member of MacSettings;
// setShortcut(_:to:) is setShortcut(shortcut, key).
//
// Main thread only. The model must outlive the value and the bindings it makes.

#include <VossaFeatures/KeyText.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaDesign/Component.h>

#include <DomainModel/Strictness.h>

#include <array>
#include <optional>
#include <string>
#include <type_traits>

namespace vossa::features {

class SettingsState {
 public:
  // The two global hot keys, breathe first; each is the other's other shortcut.
  enum class Shortcut { breathe, focus };
  static constexpr std::array<Shortcut, 2> allShortcuts{Shortcut::breathe, Shortcut::focus};

  explicit SettingsState(appcore::AppModel& model, KeyText::Style keyStyle = KeyText::Style::names)
      : model_(&model), keyStyle_(keyStyle) {}

  appcore::AppModel& model() const { return *model_; }

  // The setting's value now; a write stores it through AppModel::update (nothing happens when it
  // is equal), unless the settings lock refuses it (see above).
  template <class T>
  design::Binding<T> binding(T appcore::MacSettings::* member) const {
    appcore::AppModel* model = model_;
    return design::Binding<T>([model, member] { return (*model->settings).*member; },
                              [model, member](const T& value) {
                                if (lockRefuses(*model, member, value)) return;
                                model->update([&](appcore::MacSettings& s) { s.*member = value; });
                              });
  }
  // As binding(), and every write then runs a pass (AppModel::refresh), so notifications that
  // depend on the setting are scheduled or cancelled at once.
  design::Binding<bool> refreshingBinding(bool appcore::MacSettings::* member) const;

  // "Sundays at 18:00.": today's 18:00 (the next existing time on a day without one; now when
  // the calendar places none).
  std::string weeklyRecapLine() const;
  // Updates off, not checked yet, checked today at a time, or checked on a day of a month.
  std::string updateLine(const UpdatesControl* updates) const;
  // The lines of the settings lock; none while no lock holds.
  std::optional<std::string> resetLockedLine() const;
  std::optional<std::string> lockedLine() const;
  // Only while blocking uncovered browsers is on and a lock holds.
  std::optional<std::string> blockUncoveredLockedLine() const;
  // "1 of 4 browsers covered".
  std::string browsersCoveredLine() const;
  // The uncovered browsers' names joined as a list; none when every browser is covered.
  std::optional<std::string> uncoveredNames() const;

  // The hot key's stored setting.
  std::optional<blocking::HotKey> hotKey(Shortcut shortcut) const;
  // Why the system did not take the hot key; none when it has none, or it is registered or not
  // registered yet.
  std::optional<std::string> registrationRefusal(Shortcut shortcut) const;
  // A hot key is set and its registration is known and not `registered`.
  bool isTaken(Shortcut shortcut) const;
  // Stores the hot key (none clears it) and answers none; refuses, storing nothing, a key the
  // other shortcut already holds.
  std::optional<std::string> setShortcut(Shortcut shortcut, std::optional<blocking::HotKey> key) const;

 private:
  // Whether the settings lock ignores writing `value` to `member` (see above).
  template <class T>
  static bool lockRefuses([[maybe_unused]] const appcore::AppModel& model, [[maybe_unused]] T appcore::MacSettings::* member,
                          [[maybe_unused]] const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      if (member == &appcore::MacSettings::hideOnStayOff) return isLocked(model);
      if (member == &appcore::MacSettings::blockUncoveredBrowsers) return !value && isLocked(model);
    } else if constexpr (std::is_same_v<T, domain::Mode>) {
      if (member == &appcore::MacSettings::newBlockMode) return isLocked(model);
    }
    return false;
  }
  static bool isLocked(const appcore::AppModel& model);

  std::string keyText(const blocking::HotKey& key) const;
  // The lock's name and the time of day its interval ends.
  std::optional<std::pair<std::string, std::string>> lockNameAndEnd() const;

  appcore::AppModel* model_;
  KeyText::Style keyStyle_;
};

}  // namespace vossa::features
