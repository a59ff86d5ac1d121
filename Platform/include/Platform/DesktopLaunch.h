#pragma once
// Handing addresses and applications to the desktop: the process side of Workspace::open and
// Workspace::launch that every live workspace shares.

#include <Foundation/Expected.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vossa::platform {

// Whether `text` is an absolute address: a scheme (a letter, then letters, digits, "+", "-" or
// "."), a colon and at least one more character, with no white space or control characters.
bool isAbsoluteURL(std::string_view text);

// Opens an absolute address with the desktop's handler for its scheme (`xdg-open <url>`, by
// argv). Anything else is refused before a program runs, so no option ("--help") or file name
// can reach the handler in place of an address.
Expected<std::int32_t, std::string> openURL(std::string_view url);

// Starts an installed application from its desktop-entry file (`gio launch <file>`, by argv, in a
// new session). Fails when the path is not absolute, the file is missing or gio is not installed.
Expected<std::int32_t, std::string> launchDesktopFile(const std::string& path);

}  // namespace vossa::platform
