#pragma once
// Everything the status item's popover shows, worked out from the app model at a date into a plain
// value: the now line, today's numbers, the Breathe now button's minutes and hot key, two or three
// action rows and at most one setup problem with the settings pane that fixes it. The popover view
// builds a new one every second and only lays it out.
//
// The builder reads the model and changes nothing; main thread only (every read asserts it). Times
// are the environment calendar's clock times and weekday names and joined names are written in the
// interface's locale (copy::Copy::interfaceLocale of the environment's locale). Key texts are
// KeyText's in the style asked for: the popover view shows the key names; the glyphs are the Mac
// form.
//
// Names: PopoverState.init(model:date:) is PopoverState(model, date, keyStyle);
// PopoverItem.move(from:by:in:) is move(from, by, in); PopoverState.Fix.init(health:switchedOff:)
// is Fix::make(health, switchedOff).

#include <DomainModel/DayCounts.h>
#include <Foundation/Date.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaDesign/NowLead.h>
#include <VossaFeatures/KeyText.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

// The popover's focusable items, in order: the Breathe now button, the rows, the phone line.
// Hashable as every enumeration is.
enum class PopoverItem { breatheNow, focusNow, endFocus, endFocusEarly, openVossa, settings, phone };

// The item that takes focus after a step (+1 or -1) from `from` over the ordered items: none for
// no items; from none, or from an item not among them, the first for a positive step and else the
// last; otherwise the neighbour, held at either end.
std::optional<PopoverItem> move(std::optional<PopoverItem> from, int by, std::span<const PopoverItem> in);

struct PopoverState {
  // The unlock in progress.
  struct Unlock {
    std::string text;      // "Mailbox open until 19:57"
    std::string timeLeft;  // "2:30 left"
    bool operator==(const Unlock&) const = default;
  };

  // The "now" line.
  struct Now {
    design::NowLead lead;
    std::string title;
    std::string detail;
    std::optional<std::string> mode;  // the strictness in words
    std::optional<double> progress;   // the share of the running Block's time still ahead, 0 to 1
    std::optional<Unlock> unlock;
    std::optional<std::string> next;  // what comes next, or the Ultra Hard note
    std::string sentence;             // the whole line, as a screen reader speaks it
    bool operator==(const Now&) const = default;
  };

  struct Row {
    PopoverItem id;
    std::string title;
    std::optional<std::string> shortcut;
    bool operator==(const Row&) const = default;
  };

  // The one setup problem shown; no pane means the system's login items settings fix it.
  struct Fix {
    std::string text;
    std::optional<appcore::Router::SettingsPane> pane;
    bool operator==(const Fix&) const = default;

    // The first problem of: a failure, no accessibility, the switched-off notices, a browser
    // waiting for or denied permission, a login item not enabled; none when all is well.
    static std::optional<Fix> make(const blocking::BlockingHealth& health,
                                   const std::optional<appcore::SwitchedOffNotice>& switchedOff);
  };

  PopoverState(const appcore::AppModel& model, Date date, KeyText::Style keyStyle = KeyText::Style::glyphs);

  Now now;
  std::optional<domain::DayCounts> numbers;  // absent when all five counters are zero
  int breatheMinutes = 1;                     // 1, 3 or 5
  std::optional<std::string> breatheShortcut;
  std::vector<Row> rows;
  std::optional<Fix> fix;

  bool operator==(const PopoverState&) const = default;
};

}  // namespace vossa::features

