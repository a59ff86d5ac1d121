#pragma once
// The program's entry, shared by the application and its test builds.
//
// Before anything else is made, the launch settles whether this process is the primary: a later
// launch hands its arguments over and ends with 0, without a window, a store or a bus; a primary
// that does not answer, or a runtime folder that cannot be trusted, ends it with one line on
// standard error and 1. The primary makes the QApplication (handed no argument, so Qt reads none
// of ours), the main executor and the delegate, writes its desktop entry, serves later launches,
// and runs the event loop; its first turn is "launching finished".
//
// Everything after the primary is settled, up to the event loop, is runProgram(), which the
// demonstration program (vossa-demo) runs too with its own environment, defaults and desktop; what
// only the application does (the single instance, the desktop entry, the live desktop) stays in
// runApplication().

#include "AppDelegate.h"
#include "MoveToApplications.h"

#include <Foundation/UserDefaults.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// What one kind of run puts around the shared part of the entry (runProgram): the application's
// own run, or a demonstration run.
struct ProgramRun {
  // The run's user defaults, made once the QApplication exists.
  std::function<UserDefaults()> makeDefaults;
  // Called once the delegate exists, before its quit requests and the event loop: gives the
  // delegate its environment maker and whatever else the run needs. What it gives back is kept
  // until the delegate is gone (it may hold what the environment works through), and is gone
  // before the executor and the QApplication end.
  std::function<std::shared_ptr<void>(AppDelegate&, MainExecutor&, UserDefaults&)> prepare;
  // Called as soon as the event loop returned, before anything ends.
  std::function<void()> loopEnded;
  // The links the process was started with, opened once launching finished.
  std::vector<std::string> links;
};

// The part of the entry every run shares: makes the QApplication (handed no argument, so Qt reads
// none of ours) named as the application, the main executor, the user defaults and the delegate
// (reopen asks the visible windows, a wake fires the timers that fell due), prepares the run,
// makes the quit requests, and runs the event loop, whose first turn is "launching finished".
// Gives the loop's status.
int runProgram(char* programName, const ProgramRun& run);

}  // namespace vossa::app
