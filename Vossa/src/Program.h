#pragma once
// The program's entry, shared by the application and its test builds.
//
// Before anything else is made, the launch settles whether this process is the primary: a later
// launch hands its arguments over and ends with 0, without a window, a store or a bus; a primary
// that does not answer, or a runtime folder that cannot be trusted, ends it with one line on
// standard error and 1. The primary makes the QApplication (handed no argument, so Qt reads none
// of ours), the main executor and the delegate, writes its desktop entry, serves later launches,
// and runs the event loop; its first turn is "launching finished".

#include "AppDelegate.h"
#include "MoveToApplications.h"

#include <functional>
#include <string_view>

namespace vossa::app {

struct ProgramHooks {
  // Called once the delegate exists, before the event loop runs (the test builds record the
  // router's window requests here).
  std::function<void(AppDelegate&, MainExecutor&)> delegateMade;
  // Adjusts the move offer's places and alerts before it is made (the tests' roots and answers);
  // unset, the live ones.
  std::function<void(MoveToApplications::Places&, std::unique_ptr<MoveAlerts>&)> moveSetup;
};

// `infoJSON` is the program's own information dictionary, embedded at build time.
int runApplication(int argc, char** argv, std::string_view infoJSON, const ProgramHooks& hooks = {});

}  // namespace vossa::app
