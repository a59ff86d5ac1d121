/*
 * Holds the table of browsers the blocker recognises by bundle identifier and, for Chromium ones,
 * a second table of their places on Linux. Lookups go through named(), which ignores letter case
 * and returns the row as the first table spells it; linuxBrowser() relies on that spelling to find
 * its own entry. Each table is built on first use and is constant from then on.
 */
#include <VossaBlocking/KnownBrowser.h>
#include <VossaBlocking/LinuxBrowsers.h>

#include <Foundation/Hash.h>

#include <Foundation/Text.h>

#include <map>

namespace vossa::blocking {

const std::vector<KnownBrowser>& KnownBrowser::all() {
  using F = Family;
  static const std::vector<KnownBrowser> rows = {
      {"com.apple.Safari", "Safari", F::safari},
      {"com.apple.SafariTechnologyPreview", "Safari Technology Preview", F::safari},
      {"com.google.Chrome", "Chrome", F::chromium},
      {"com.google.Chrome.beta", "Chrome Beta", F::chromium},
      {"com.google.Chrome.canary", "Chrome Canary", F::chromium},
      {"com.brave.Browser", "Brave", F::chromium},
      {"com.microsoft.edgemac", "Edge", F::chromium},
      {"company.thebrowser.Browser", "Arc", F::chromium},
      {"com.vivaldi.Vivaldi", "Vivaldi", F::chromium},
      {"com.operasoftware.Opera", "Opera", F::chromium},
      {"org.chromium.Chromium", "Chromium", F::chromium},
      {"org.mozilla.firefox", "Firefox", F::uncovered},
      {"app.zen-browser.zen", "Zen", F::uncovered},
  };
  return rows;
}

std::optional<KnownBrowser> KnownBrowser::named(std::string_view bundleID) {
  if (bundleID.empty()) return std::nullopt;
  // The lowered keys stand at the same index as their rows in all(), so a match at i names row i.
  // "COM.GOOGLE.CHROME" is lowered, equals the key at index 2, and gives the Chrome row.
  static const std::vector<std::string> lowered = [] {
    std::vector<std::string> keys;
    for (const auto& row : all()) keys.push_back(text::lowercased(row.bundleID));
    return keys;
  }();
  const std::string key = text::lowercased(bundleID);
  for (std::size_t i = 0; i < lowered.size(); ++i)
    if (lowered[i] == key) return all()[i];
  return std::nullopt;
}

const LinuxBrowser& linuxBrowser(const KnownBrowser& browser) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const LinuxBrowser none;
  static const std::map<std::string, LinuxBrowser, std::less<>> places = {
      {"com.google.Chrome", {{"/opt/google/chrome/chrome"}, "google-chrome"}},
      {"com.google.Chrome.beta", {{"/opt/google/chrome-beta/chrome"}, "google-chrome-beta"}},
      {"com.google.Chrome.canary", {{"/opt/google/chrome-canary/chrome"}, "google-chrome-canary"}},
      {"com.brave.Browser", {{"/opt/brave.com/brave/brave"}, "BraveSoftware/Brave-Browser"}},
      {"com.microsoft.edgemac", {{"/opt/microsoft/msedge/msedge"}, "microsoft-edge"}},
      {"com.vivaldi.Vivaldi", {{"/opt/vivaldi/vivaldi-bin"}, "vivaldi"}},
      {"com.operasoftware.Opera", {{"/usr/lib/x86_64-linux-gnu/opera/opera"}, "opera"}},
      // Debian's package, then the places of other distributions' packages.
      {"org.chromium.Chromium",
       {{"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser",
         "/usr/lib64/chromium-browser/chromium-browser"},
        "chromium"}},
  };
  // The map compares case, so the identifier is first brought to the table's spelling. Arc passes
  // the family check but has no place listed, so it gets the empty entry, just as Safari does.
  const auto row = KnownBrowser::named(browser.bundleID);
  if (!row || row->family != KnownBrowser::Family::chromium) return none;
  const auto found = places.find(row->bundleID);
  return found == places.end() ? none : found->second;
}

}  // namespace vossa::blocking

std::size_t std::hash<vossa::blocking::KnownBrowser>::operator()(const vossa::blocking::KnownBrowser& b) const {
  return vossa::hashValues(b.bundleID, b.name, b.family);
}
