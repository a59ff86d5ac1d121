/*
 * Logs the calls made to an updater as strings, in call order, and keeps the values they set.
 */
#include <Platform/FakeUpdaterController.h>

namespace vossa::platform {

void FakeUpdaterController::startUpdater() {
  calls.push_back("start");
  started = true;
}

void FakeUpdaterController::setAutomaticallyChecksForUpdates(bool on) {
  calls.push_back(std::string("automaticallyChecks=") + (on ? "YES" : "NO"));
  automaticallyChecks = on;
}

void FakeUpdaterController::checkForUpdates() {
  // Logged even when no check is possible; checks counts just the permitted ones.
  calls.push_back("check");
  if (canCheckForUpdates()) ++checks;
}

void FakeUpdaterController::setSendsSystemProfile(bool on) {
  calls.push_back(std::string("sendsSystemProfile=") + (on ? "YES" : "NO"));
  sendsProfile = on;
}

}  // namespace vossa::platform
