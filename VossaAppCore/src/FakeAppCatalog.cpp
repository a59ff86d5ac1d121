/*
 * Stands in for the installed applications with a fixed list of samples and answers lookups by
 * identifier or by path from the catalog's own list. Neither lookup changes that list, and a miss
 * gives nullopt.
 */
#include <Foundation/Text.h>
#include <VossaAppCore/FakeAppCatalog.h>

#include <algorithm>

namespace vossa::appcore {

const std::vector<InstalledApp>& FakeAppCatalog::standard() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<InstalledApp> apps = [] {
    struct Sample {
      const char* name;
      const char* bundleID;
      const char* category;
    };
    // Other vendors' applications carry the identifiers the ready-made lists and browser tables use.
    const Sample samples[] = {
        {"Slack", "com.tinyspeck.slackmacgap", nullptr},
        {"Discord", "com.hnc.Discord", nullptr},
        {"WhatsApp", "net.whatsapp.WhatsApp", nullptr},
        {"Messages", "com.apple.MobileSMS", nullptr},
        {"Notes", "com.apple.Notes", nullptr},
        {"Mail", "com.apple.mail", nullptr},
        {"News", "com.apple.news", nullptr},
        {"TV", "com.apple.TV", nullptr},
        {"Steam", "com.valvesoftware.steam", "public.app-category.games"},
        {"Chess", "com.apple.Chess", "public.app-category.board-games"},
        {"Safari", "com.apple.Safari", nullptr},
        {"Google Chrome", "com.google.Chrome", nullptr},
        {"Firefox", "org.mozilla.firefox", nullptr},
    };
    std::vector<InstalledApp> out;
    for (const auto& s : samples) {
      // The path is made from the name, as in /Applications/Chess.app, and appAt finds an
      // application only by exactly this string. A sample without a category gets nullopt, not an
      // empty category.
      out.push_back(InstalledApp{domain::AppID(s.bundleID), s.name, std::string("/Applications/") + s.name + ".app",
                                 s.category ? std::optional(domain::AppCategory(s.category)) : std::nullopt});
    }
    return out;
  }();
  return apps;
}

std::optional<InstalledApp> FakeAppCatalog::app(const domain::AppID& id) {
  auto it = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp& a) { return a.id == id; });
  if (it == apps.end()) return std::nullopt;
  return *it;
}

std::vector<InstalledApp> FakeAppCatalog::installedApps() {
  // A copy is sorted, so the catalog keeps its own order. Names are compared by their scalars, not
  // by the rules of a language, and equal names keep their order.
  auto out = apps;
  std::stable_sort(out.begin(), out.end(),
                   [](const InstalledApp& a, const InstalledApp& b) { return text::compareScalars(a.name, b.name) < 0; });
  return out;
}

std::optional<InstalledApp> FakeAppCatalog::appAt(const std::string& url) {
  auto it = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp& a) { return a.url == url; });
  if (it == apps.end()) return std::nullopt;
  return *it;
}

}  // namespace vossa::appcore
