#pragma once
// A private D-Bus bus for one test process, so that names the tests own never meet those of
// tests running beside them (ctest -j) or of the desktop.
//
// Each discovered test runs as a process of its own: a module's bus tests form their own test
// executable whose main() calls startPrivateBus() before anything else (before any thread and
// before a QApplication), then runs the tests.

#include <Foundation/Expected.h>

#include <functional>
#include <string>

namespace vossa::testsupport {

// Starts `dbus-daemon --session` for this process (once; later calls give the same address) and
// points DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS at it, so clients of either bus
// meet only this test's bus. The daemon is stopped when the process exits, and also when it dies
// without exiting. Gives the bus's address, or why the daemon could not start.
Expected<std::string, std::string> startPrivateBus();

// Stops the daemon startPrivateBus started, now, as a desktop's bus ends before its programs.
// The variables keep naming it, so clients find no bus there.
void stopPrivateBus();

// main() of a bus test executable: starts the private bus (failing the run when it cannot),
// then runs every test, or calls `run` to do it (making, say, the application object first).
int runTestsOnPrivateBus(int argc, char** argv);
int runTestsOnPrivateBus(int argc, char** argv, const std::function<int()>& run);

}  // namespace vossa::testsupport
