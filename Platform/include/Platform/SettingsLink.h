#pragma once
// The system settings the application sends the user to, and where each one opens here: the
// desktop's own settings panel where it has one, else a pane of the application's own Settings
// window.

#include <Foundation/Logger.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::platform {

// A settings topic the application links to. Raw values are the case names.
enum class SystemSettingsPane { accessibility, automation, loginItems, notifications, appearance, display };

inline constexpr std::array<SystemSettingsPane, 6> allSystemSettingsPanes = {
    SystemSettingsPane::accessibility, SystemSettingsPane::automation,    SystemSettingsPane::loginItems,
    SystemSettingsPane::notifications, SystemSettingsPane::appearance,    SystemSettingsPane::display};

std::string_view rawValue(SystemSettingsPane pane);
// The pane of a raw value; none for an unknown word.
std::optional<SystemSettingsPane> systemSettingsPane(std::string_view raw);

// Where one link opens: a program to run (by argv) or a pane of the application's own Settings
// window, named by its raw value ("general", "blocking", ...).
struct SettingsTarget {
  std::vector<std::string> program;  // empty for the own pane
  std::string ownPane;
  bool isOwnPane() const { return program.empty(); }
  bool operator==(const SettingsTarget&) const = default;
};

// One row of the table of settings links.
struct SettingsLink {
  SystemSettingsPane topic;
  std::vector<std::string> gnome;  // the GNOME panel's argv; empty when GNOME has none
  std::vector<std::string> kde;    // the KDE panel's argv; empty when KDE has none
  std::string ownPane;

  // The row of a topic.
  static const SettingsLink& forTopic(SystemSettingsPane topic);

  // Where the topic opens under a desktop: `currentDesktop` is XDG_CURRENT_DESKTOP's list
  // ("ubuntu:GNOME"); a desktop's panel is used when the list names it and its program is on
  // PATH, as `isOnPath` answers; otherwise the own pane.
  SettingsTarget target(std::string_view currentDesktop,
                        const std::function<bool(std::string_view program)>& isOnPath) const;
};

// Opens settings links for the live application: runs the desktop's panel program or hands the
// own pane to `paneHandler` (the application's router). The desktop and PATH are read from the
// process environment at each open. A panel program that cannot start is logged (once per
// program) and the own pane opens instead.
class SettingsOpener {
 public:
  using PaneHandler = std::function<void(const std::string& pane)>;
  explicit SettingsOpener(PaneHandler paneHandler);

  void open(SystemSettingsPane topic);

 private:
  PaneHandler paneHandler_;
  std::set<std::string> failedPrograms_;
  Logger log_;
};

}  // namespace vossa::platform
