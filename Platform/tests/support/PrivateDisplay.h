#pragma once
// A private X server with a window manager for one test process, so that tests running beside
// each other (ctest -j) never share focus, stacking or key grabs, and never touch the desktop's
// own display.
//
// As with the private bus, a module's X tests form their own executable whose main() calls
// runTestsOnPrivateDisplay(): it starts `Xvfb -displayfd` (one 1920x1080 screen, no TCP) and
// openbox on it, points DISPLAY at it and selects Qt's xcb platform, all before any thread or
// QApplication exists.

#include <Foundation/Expected.h>

#include <string>

#include <sys/types.h>

namespace vossa::testsupport {

// Starts Xvfb and openbox for this process (once; later calls give the same display name), waits
// until the window manager has taken the screen, and sets DISPLAY and QT_QPA_PLATFORM=xcb. Both
// programs are stopped when the process exits, and also when it dies without exiting. Gives the
// display's name (":N"), or why it could not start.
Expected<std::string, std::string> startPrivateDisplay();

// The private display's window manager (openbox), or -1 before it started. A test may stop it for
// a moment to see what a request does while the window manager has not handled it yet.
pid_t windowManagerPid();

// main() of an X test executable: starts the private display (failing the run when it cannot),
// then runs every test.
int runTestsOnPrivateDisplay(int argc, char** argv);

}  // namespace vossa::testsupport
