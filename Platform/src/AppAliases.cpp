/*
 * Translates between the identifiers the program uses for applications and the ids the same
 * applications have on Linux. Both directions scan one fixed table and compare without regard to
 * case; an application without a row keeps its own id.
 */
#include <Foundation/Text.h>
#include <Platform/AppAliases.h>

namespace vossa::platform {

const std::vector<AppAlias>& appAliases() {
  // Built once, on the first call, so the returned reference stays valid between calls.
  static const std::vector<AppAlias> table{
      {"org.chromium.Chromium", {"chromium", "chromium-browser"}},
      {"com.google.Chrome", {"google-chrome"}},
      {"com.google.Chrome.beta", {"google-chrome-beta"}},
      {"com.brave.Browser", {"brave-browser"}},
      {"com.microsoft.edgemac", {"microsoft-edge", "com.microsoft.Edge"}},
      {"com.vivaldi.Vivaldi", {"vivaldi-stable"}},
      {"com.operasoftware.Opera", {"opera", "com.opera.Opera"}},
      {"org.mozilla.firefox", {"firefox", "firefox-esr"}},
      {"app.zen-browser.zen", {"zen", "app.zen_browser.zen"}},
      {"com.hnc.Discord", {"discord", "com.discordapp.Discord"}},
      {"com.tinyspeck.slackmacgap", {"slack", "com.slack.Slack"}},
      {"org.whispersystems.signal-desktop", {"signal-desktop", "org.signal.Signal"}},
      {"com.valvesoftware.steam", {"steam"}},
      {"org.telegram.desktop", {"telegramdesktop"}},
  };
  return table;
}

namespace {
namespace VOSSA_FILE {
// Application ids are the same when equal after Unicode default lower-casing.
bool sameAppID(std::string_view a, std::string_view b) { return text::lowercased(a) == text::lowercased(b); }
}  // namespace VOSSA_FILE
}  // namespace

std::string appIdentifierForLinuxID(std::string_view linuxID) {
  for (const auto& row : appAliases()) {
    for (auto id : row.linuxIDs) {
      // The first matching row wins, so a Linux id listed in two rows would only ever give the
      // earlier identifier.
      if (VOSSA_FILE::sameAppID(id, linuxID)) return std::string(row.identifier);
    }
  }
  // Returned as given, case included.
  return std::string(linuxID);
}

std::vector<std::string> linuxIDsForAppIdentifier(std::string_view identifier) {
  std::vector<std::string> out;
  for (const auto& row : appAliases()) {
    if (!VOSSA_FILE::sameAppID(row.identifier, identifier)) continue;
    for (auto id : row.linuxIDs) out.emplace_back(id);
  }
  // The identifier itself comes last, with or without a row, so the result is never empty: a row
  // with two ids gives three entries, an unknown identifier one.
  out.emplace_back(identifier);
  return out;
}

}  // namespace vossa::platform
