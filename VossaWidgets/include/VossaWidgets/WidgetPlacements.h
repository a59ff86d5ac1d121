#pragma once
// Where the widget host shows what: one placement per window on the desktop (the status widget at
// a size, the breathe widget, or the window holding both controls), with the look the user picked
// for it and, once it was placed, the top left of its window.
//
// The placements live in "$XDG_CONFIG_HOME/app.vossa.Vossa/widget-host.json":
//   {"placements": [{"kind": "status", "size": "medium", "look": "automatic", "x": 1540, "y": 32}, ...]}
// A file that is missing, unreadable, larger than 64 KiB or does not decode (an unknown kind, a
// size the kind has not, a look that is none of the three) gives the default layout: a medium
// status widget and the medium controls, not yet placed. More than 16 placements keep the first
// 16. No Qt; any thread.

#include <Foundation/Expected.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossa::widgets {

// What one window of the host shows.
enum class HostedKind { status, breathe, controls };

// How the user asked a window to be drawn: full colour in the desktop's scheme, tinted with the
// desktop's window text colour, or tinted with its highlight colour.
enum class HostLook { automatic, mono, clear };

struct Placement {
  HostedKind kind = HostedKind::status;
  std::string size;  // one of sizes(kind)
  HostLook look = HostLook::automatic;
  std::optional<std::pair<int, int>> position;  // the window's top left; none: not placed yet

  friend bool operator==(const Placement&, const Placement&) = default;
};

namespace placements {

inline constexpr std::size_t maxPlacements = 16;
inline constexpr std::size_t maxFileBytes = 64 * 1024;

std::string_view kindName(HostedKind kind);
std::optional<HostedKind> kindNamed(std::string_view name);
std::string_view lookName(HostLook look);
std::optional<HostLook> lookNamed(std::string_view name);
// The sizes a kind is shown at, the default first: status medium, small, large; breathe small;
// controls medium, small, bar.
std::vector<std::string_view> sizes(HostedKind kind);

// A placement of `kind` at `size` (the kind's default size when empty), in the automatic look and
// not placed; refused with the accepted values for an unknown kind or a size the kind has not.
Expected<Placement, std::string> request(std::string_view kind, std::string_view size);
// The same from "KIND" or "KIND:SIZE" (the form of `VossaWidgets --add`).
Expected<Placement, std::string> request(std::string_view kindAndSize);

// A medium status widget and the medium controls, not yet placed.
std::vector<Placement> defaultLayout();

// "$XDG_CONFIG_HOME/app.vossa.Vossa/widget-host.json".
std::string defaultPath();

// The placements in the file's text; none when it does not decode (a list longer than 16 keeps
// its first 16).
std::optional<std::vector<Placement>> decode(std::string_view text);
std::string encode(const std::vector<Placement>& list);

// The placements of the file at `path`, else the default layout.
std::vector<Placement> read(const std::string& path);
// Writes the list (its first 16) atomically, making the folder when missing; why it failed.
std::optional<std::string> write(const std::string& path, const std::vector<Placement>& list);

}  // namespace placements

}  // namespace vossa::widgets
