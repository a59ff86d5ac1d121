#pragma once
// The native-messaging host program's work: relays frames between the browser (on standard input
// and output) and the application's socket, checking each one on the way.
//
// Without a socket at the path, or with nobody listening on it, there is nothing to relay to: the
// host ends at once with status 0. A socket that is not this user's, or that others may use, is
// not connected to (status 1), nor is an application of another user. From the browser, a frame
// with the length 0 or over 1 MiB, a frame cut off by the end of input, or a body that is not one
// JSON object ends the host with status 1, and that frame is not relayed; the same holds for the
// application's frames over 1 000 000 bytes. The end of either side ends the host with status 0.
// Nothing that either side sends is ever executed.

#include <Foundation/Expected.h>

#include <string>
#include <string_view>

namespace vossa::blocking {

// Runs until one side ends; gives the exit status.
int runBrowserHost(int browserInput, int browserOutput, const std::string& socketPath);

// The socket in the runtime folder, or why the folder cannot be used.
Expected<std::string, std::string> browserSocketPath();

}  // namespace vossa::blocking
