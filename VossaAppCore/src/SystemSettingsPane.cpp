/*
 * Turns a settings pane into the address that opens it in System Settings. url() finds the pane's
 * row in a constant table, completes the notifications address with the bundle identifier, and
 * passes the finished text through isURL(). If that check fails, the caller gets
 * systemSettingsAppURL instead, so an identifier with, say, a space in it still yields an address.
 */
#include <VossaAppCore/SystemSettingsPane.h>

#include <Foundation/Fatal.h>
#include <Foundation/URLComponents.h>

#include <array>
#include <utility>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// A pane with no row here ends in fatal() when url() is asked for it, so a new enumerator needs a
// row and a larger array size.
constexpr std::array<std::pair<SystemSettingsPane, std::string_view>, 6> table{{
    {SystemSettingsPane::accessibility,
     "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
    {SystemSettingsPane::automation, "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"},
    {SystemSettingsPane::loginItems, "x-apple.systempreferences:com.apple.LoginItems-Settings.extension"},
    {SystemSettingsPane::notifications, "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id="},
    {SystemSettingsPane::appearance, "x-apple.systempreferences:com.apple.Appearance-Settings.extension"},
    {SystemSettingsPane::display, "x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display"},
}};

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only the characters a URL may carry (RFC 3986's unreserved and reserved ones, and complete
// percent escapes), in a text whose parts split.
bool isURL(std::string_view text) {
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 allowed.find(c) != std::string_view::npos;
    if (plain) continue;
    // Both digits must exist: "%4" fails because 0 + 2 < 2 is false, while "%41" passes and i
    // skips its digits.
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return URLComponents::parse(text).has_value();
}

}  // namespace VOSSA_FILE
}  // namespace

std::string url(SystemSettingsPane pane, std::string_view bundleID) {
  for (const auto& [row, address] : VOSSA_FILE::table) {
    if (row != pane) continue;
    std::string text(address);
    // This row ends in "?id=", so the identifier becomes the value of that query item.
    if (pane == SystemSettingsPane::notifications) text += bundleID;
    if (!VOSSA_FILE::isURL(text)) return std::string(systemSettingsAppURL);
    return text;
  }
  fatal("SystemSettingsPane: a pane without an address");
}

}  // namespace vossa::appcore
