// vossa-demo as a program: its usage errors.

#include "DemoFixture.h"

#include <VossaAppCore/Seed.h>

#include <gtest/gtest.h>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
using demotest::Session;

// Runs the demo program once for each faulty command line in a table and checks its exit status,
// its message and that standard output stays empty. The checks are EXPECTs, so one failing case
// does not stop the rest.
TEST(DemoProgram, UsageErrorsExit64AndSayWhatWasWrong) {
  struct Case {
    std::vector<std::string> arguments;
    // A fragment looked for anywhere in standard error, so the text around it may change freely.
    std::string says;
  };
  // The seed names are exact: another casing is no seed.
  const std::vector<Case> cases = {
      {{"--seed", "Running"}, "unknown seed \"Running\""},
      {{"--seed"}, "--seed needs a value"},
      {{"--now", "yesterday"}, "--now needs a date"},
      {{"--breath-speed", "0"}, "--breath-speed needs a number above 0"},
      {{"--breath-speed=fast"}, "--breath-speed needs a number above 0"},
      {{"--screenshots="}, "--screenshots needs a folder"},
      {{"vossa://today"}, "unknown argument \"vossa://today\""},
  };
  Session session;
  for (const auto& c : cases) {
    // front() needs at least one argument in each case; both "--seed" cases get the same trace
    // label.
    SCOPED_TRACE(c.arguments.front());
    // Built anew for each case, so no arguments carry over.
    std::vector<std::string> argv{VOSSA_DEMO_PROGRAM};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Process demo(session.root, argv, session.environment());
    EXPECT_EQ(demo.wait(), 64);
    const std::string error = demo.standardError();
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Every usage error lists the 14 seeds.
    for (auto seed : vossa::appcore::Seeds::allCases)
      EXPECT_NE(error.find(std::string(vossa::domain::rawValue(seed))), std::string::npos) << error;
    EXPECT_EQ(demo.standardOutput(), "");
  }
}

}  // namespace VOSSA_FILE
}  // namespace
