#pragma once
// The widget host's test modes, which draw or list without placing a window:
//   --render KIND --size S --look L --at ISO8601 [--fixture STATE] [--ratio R] --out FILE.png
//       draws one widget (status at small, medium or large; breathe; controls at small, medium or
//       bar) as it would show at the date, in the look (automatic, mono, clear), from the current
//       "widgets.json" or, with --fixture, from the sample moment of that state (now, next, focus,
//       paused, none, breathe); status and breathe with transparent rounded corners;
//   --timeline KIND --at ISO8601
//       prints the provider's timeline from that date as JSON: {"dates": [...], "reloadAfter": ...}.
// Usage errors give exit 64 with the reason; a picture that cannot be written gives 73.

#include <VossaWidgets/VossaProvider.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Expected.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::widgets::host_modes {

inline constexpr int usageExit = 64;
inline constexpr int cannotWriteExit = 73;

struct RenderRequest {
  std::string kind;
  std::string size;
  std::string look = "automatic";
  Date at;
  std::optional<std::string> fixture;
  double ratio = 1;
  std::string out;
};

struct TimelineRequest {
  std::string kind;
  Date at;
};

// The request of the arguments after the program name, when they ask for a test mode; none when
// they do not; the reason when they ask wrongly.
Expected<std::optional<RenderRequest>, std::string> renderRequest(const std::vector<std::string>& arguments);
Expected<std::optional<TimelineRequest>, std::string> timelineRequest(const std::vector<std::string>& arguments);

// Draws and writes the picture (needs a QApplication); the reason when it could not be written.
std::optional<std::string> render(const RenderRequest& request, const CalendarSource& calendar,
                                  const std::string& snapshotPath);
// The timeline's JSON text.
std::string timelineJSON(const TimelineRequest& request, std::shared_ptr<const CalendarSource> calendar,
                         const std::string& snapshotPath);

}  // namespace vossa::widgets::host_modes
