/*
 * Takes a settings topic to the place where it can be changed: a panel program of the running
 * desktop, or else a page inside the application. A fixed table gives each topic its commands and
 * its own page; target picks between them from the desktop list and the PATH, without starting
 * anything. SettingsOpener then starts the program and falls back to the application's page when
 * that fails.
 */
#include <Platform/SettingsLink.h>
#include <Platform/Spawn.h>

#include <Foundation/Fatal.h>
#include <VossaIdentity.h>

#include <cstdlib>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// Indexed by the numeric value of the pane in rawValue, so the order must follow the enum; a new
// pane needs an entry here and a row in table().
constexpr std::array<std::string_view, 6> rawValues = {"accessibility", "automation", "loginItems",
                                                       "notifications", "appearance", "display"};

const std::vector<SettingsLink>& table() {
  // Built once and kept until the program ends, which lets forTopic hand out references to its
  // rows. An empty command means that desktop has no panel for the topic.
  static const std::vector<SettingsLink> rows = {
      {SystemSettingsPane::accessibility, {}, {}, "blocking"},
      {SystemSettingsPane::automation, {}, {}, "browsers"},
      {SystemSettingsPane::loginItems, {}, {"systemsettings", "kcm_autostart"}, "general"},
      {SystemSettingsPane::notifications,
       {"gnome-control-center", "notifications"},
       {"systemsettings", "kcm_notifications"},
       "notifications"},
      {SystemSettingsPane::appearance,
       {"gnome-control-center", "background"},
       {"systemsettings", "kcm_lookandfeel"},
       "general"},
      {SystemSettingsPane::display,
       {"gnome-control-center", "universal-access"},
       {"systemsettings", "kcm_access"},
       "general"},
  };
  return rows;
}

// Desktop names compare without regard to ASCII case ("gnome" in some sessions).
bool sameDesktop(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string_view rawValue(SystemSettingsPane pane) {
  return VOSSA_FILE::rawValues[static_cast<std::size_t>(pane)];
}

std::optional<SystemSettingsPane> systemSettingsPane(std::string_view raw) {
  for (auto pane : allSystemSettingsPanes)
    if (rawValue(pane) == raw) return pane;
  return std::nullopt;
}

const SettingsLink& SettingsLink::forTopic(SystemSettingsPane topic) {
  for (const auto& row : VOSSA_FILE::table())
    if (row.topic == topic) return row;
  fatal("SettingsLink: a topic without a row");
}

SettingsTarget SettingsLink::target(std::string_view currentDesktop,
                                    const std::function<bool(std::string_view)>& isOnPath) const {
  std::string_view rest = currentDesktop;
  // With "ubuntu:GNOME", the first turn takes "ubuntu", which matches neither name, and the second
  // takes "GNOME" and chooses its command.
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string_view desktop = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    const std::vector<std::string>* panel = nullptr;
    if (VOSSA_FILE::sameDesktop(desktop, "GNOME")) panel = &gnome;
    if (VOSSA_FILE::sameDesktop(desktop, "KDE")) panel = &kde;
    if (!panel) continue;
    // The first desktop of the list that the application knows decides.
    if (!panel->empty() && isOnPath((*panel)[0])) return {*panel, {}};
    // A known desktop without a usable panel ends the search: later names in the list aren't
    // tried.
    break;
  }
  return {{}, ownPane};
}

SettingsOpener::SettingsOpener(PaneHandler paneHandler)
    : paneHandler_(std::move(paneHandler)), log_(std::string(identity::identifierPrefix), "Settings") {}

void SettingsOpener::open(SystemSettingsPane topic) {
  const SettingsLink& link = SettingsLink::forTopic(topic);
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  SettingsTarget target = link.target(desktop ? desktop : "", [](std::string_view p) { return isOnPath(p); });
  if (!target.isOwnPane()) {
    auto started = spawnDetached(target.program);
    if (started) return;
    // insert reports true only for a program not yet in the set, so one that keeps failing is
    // logged once.
    if (failedPrograms_.insert(target.program[0]).second)
      log_.error("Settings panel didn't start: %{public}s", started.error());
    target = {{}, link.ownPane};
  }
  if (paneHandler_) paneHandler_(target.ownPane);
}

}  // namespace vossa::platform
