#pragma once
// The systemd user unit that runs the keep-alive agent of a bundle: started with the graphical
// session, stopped with it, and restarted whenever it ends. The keep-alive module's build writes the
// copy in Vossa.app/Contents/Library/LaunchAgents/ (vossa-write-agent-unit); the service manager
// writes it again for the bundle's current place.

#include <string>
#include <string_view>

namespace vossa::platform {

// "app.vossa.Vossa.keepalive.service".
std::string agentUnitName();

// The unit's text for the bundle at `bundlePath` (an absolute path), whose agent is
// <bundlePath>/Contents/MacOS/VossaKeepAlive.
std::string agentUnitText(std::string_view bundlePath);

// The ExecStart value that runs exactly the program at `executable` (an absolute path), with no
// argument: the path in double quotes, with "%" doubled for systemd's specifiers. Paths that
// systemd refuses as a program name (quotes, backslashes, "$", control characters, bytes that are
// not UTF-8) are passed as the one argument of /usr/bin/env instead, escaped in C style, with "$"
// doubled so that no variable is substituted.
std::string execStartOf(std::string_view executable);

}  // namespace vossa::platform
