#pragma once
// What the tab-page routes serve besides the watcher's own state (BrowserWatcher::handle).

#include <optional>
#include <string_view>

namespace vossa::blocking {

// The page served when no HTML callback is installed: three lines, 282 bytes of UTF-8.
extern const std::string_view tabPageFallback;

// Whether a name may follow "/fonts/" or "/audio/": letters, digits, ".", "_" and "-" only, not
// beginning with "." (so no "/", "\", "..", NUL or hidden file).
bool isTabPageResourceName(std::string_view name);

// For a request path: none when it is no resource route; true for "/timeline" and for "/fonts/"
// or "/audio/" followed by an allowed name; false for those folders followed by anything else.
std::optional<bool> tabPageResourceRoute(std::string_view path);

}  // namespace vossa::blocking
