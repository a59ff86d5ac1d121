#pragma once
// The complete HTML of the pause page that a blocked website becomes in a browser tab, for one
// reach: the page template (TabPageTemplate.h) filled with a configuration built from the app
// model, the page title and language, the server's font address, the icon and the two palettes.
//
// Nothing is cached: every call reads the model as it is, so a page reloaded after its Block ended
// says so. The configuration is the only part that carries names from outside (an application's
// name, a host, a Block's name); it travels as JSON string values, which the page sets as plain
// text. Text that is not valid UTF-8 is written with U+FFFD in place of each bad sequence, so the
// configuration always encodes.
//
// Shaped to be the browser watcher's `tabPageHTML(reach, links)` with the model bound.
// Names: html(for:links:model:) is html(reach, links, model).
// Threads: main thread only (it reads the app model).

#include <VossaBlocking/Reach.h>
#include <VossaBlocking/TabPageEvent.h>

#include <Foundation/JSON.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

struct TabPageRenderer {
  // What the page is told, encoded as JSON under these member names; absent optionals are left out.
  struct Config {
    // One breath length the picker offers.
    struct Length {
      int minutes = 1;                   // 1, 3 or 5
      std::string title;                 // the tile's large label ("3 min")
      std::string name;                  // the tile's small label ("Settle")
      std::string spoken;                // the tile's accessible label
      std::string timeline;              // address of the session script
      std::optional<std::string> voice;  // address of the voice stem; absent while the voice is off
      std::optional<std::string> tones;  // address of the tones stem; absent when the page is silent
      bool selected = false;             // the length the settings hold
    };
    // One unlock length the check-in may offer.
    struct Open {
      int minutes = 5;  // 5, 10 or 15
      std::string title;
      bool last = false;  // the length taken last time, when the check-in highlights it
    };
    // One check-in mood.
    struct Mood {
      std::string id;  // the mood's stored name
      std::string title;
    };

    std::string mode;  // "gentle", "firm" or "ultraHard"
    bool captions = false;
    std::string events;  // where the page posts its events
    std::vector<Length> lengths;
    std::optional<std::string> ambience;  // address of the ambience loop; absent for none
    std::vector<Mood> moods;
    std::vector<Open> opens;
    std::map<std::string, std::string> copy;  // the page's texts under their 16 keys

    void toJSON(json::Encoder& e) const;
  };

  // The page for the reach, its server addresses and the model as it is now.
  static std::string html(const blocking::Reach& reach, const blocking::TabPageLinks& links,
                          const appcore::AppModel& model);
};

}  // namespace vossa::features
