/*
 * Holds the ready-made lists of apps, categories and sites that can be looked up by identifier.
 * The table is built on the first call of all and kept from then on, and list searches that same
 * table, so references from either stay valid while the program runs.
 */
#include <DomainModel/ReadyMade.h>

#include <Foundation/Fatal.h>

namespace vossa::domain::ReadyMadeCatalog {

namespace {
namespace VOSSA_FILE {

// Each pair is name first, bundle ID second, the reverse of AppRef's order. Both are plain
// strings, so a swapped pair would compile and put the name in as the ID.
std::vector<AppRef> refs(std::initializer_list<std::pair<const char*, const char*>> namedIDs) {
  std::vector<AppRef> out;
  out.reserve(namedIDs.size());
  for (const auto& [name, bundleID] : namedIDs) out.push_back(AppRef{AppID(bundleID), name});
  return out;
}

// Each entry gives its identifier, look, apps, categories and web domains, in that order. The
// array size is fixed at five here and in all, so a sixth list does not compile until both are
// raised.
std::array<ReadyMadeList, 5> makeCatalog() {
  return {{
      {ReadyMadeListID::social,
       Look{IdentityColor::periwinkle, IdentitySymbol::social},
       refs({{"Instagram", "com.burbn.instagram"},
             {"TikTok", "com.zhiliaoapp.musically"},
             {"X", "com.atebits.Tweetie2"},
             {"Facebook", "com.facebook.Facebook"},
             {"Threads", "com.burbn.barcelona"},
             {"Reddit", "com.reddit.Reddit"},
             {"Bluesky", "xyz.blueskyweb.app"},
             {"Pinterest", "pinterest"}}),
       {},
       {"instagram.com", "tiktok.com", "x.com", "facebook.com", "reddit.com", "snapchat.com", "threads.com",
        "pinterest.com", "bsky.app"}},
      {ReadyMadeListID::chat,
       Look{IdentityColor::teal, IdentitySymbol::chat},
       refs({{"Slack", "com.tinyspeck.slackmacgap"},
             {"Discord", "com.hnc.Discord"},
             {"WhatsApp", "net.whatsapp.WhatsApp"},
             {"Messages", "com.apple.MobileSMS"},
             {"Telegram", "ru.keepcoder.Telegram"},
             {"Telegram", "org.telegram.desktop"},
             {"Signal", "org.whispersystems.signal-desktop"},
             {"Microsoft Teams", "com.microsoft.teams2"}}),
       {},
       // Only the web clients of WhatsApp and Telegram, not the services' whole sites.
       {"discord.com", "web.whatsapp.com", "web.telegram.org"}},
      {ReadyMadeListID::video,
       Look{IdentityColor::mauve, IdentitySymbol::video},
       refs({{"Prime Video", "com.amazon.aiv.AIVApp"}, {"Apple TV", "com.apple.TV"}}),
       {},
       {"youtube.com", "twitch.tv", "netflix.com", "primevideo.com", "disneyplus.com"}},
      {ReadyMadeListID::news,
       Look{IdentityColor::sky, IdentitySymbol::news},
       refs({{"Apple News", "com.apple.news"}}),
       {},
       // Google's news part only, not the rest of google.com.
       {"nytimes.com", "cnn.com", "bbc.com", "theguardian.com", "foxnews.com", "news.google.com"}},
      {ReadyMadeListID::games,
       Look{IdentityColor::sage, IdentitySymbol::games},
       refs({{"Steam", "com.valvesoftware.steam"},
             {"Epic Games", "com.epicgames.EpicGamesLauncher"},
             {"Battle.net", "net.battle.app"},
             {"GOG Galaxy", "com.gog.galaxy"},
             {"Apple Games", "com.apple.games"},
             {"Chess", "com.apple.Chess"}}),
       {AppCategory::games()},
       {"poki.com", "crazygames.com", "miniclip.com", "coolmathgames.com", "addictinggames.com"}},
  }};
}

}  // namespace VOSSA_FILE
}  // namespace

// The local static is initialised once, even if several threads make the first call together.
const std::array<ReadyMadeList, 5>& all() {
  static const std::array<ReadyMadeList, 5> catalog = VOSSA_FILE::makeCatalog();
  return catalog;
}

// Walks the entries and compares identifiers, so a list's position in the table does not matter.
// An identifier with no entry ends in fatal rather than in an empty list.
const ReadyMadeList& list(ReadyMadeListID id) {
  for (const auto& entry : all())
    if (entry.id == id) return entry;
  fatal("ReadyMadeCatalog::list: an identifier outside the catalogue");
}

}  // namespace vossa::domain::ReadyMadeCatalog
