// The quit signals sent with kill to real application processes on folders of their own: with
// quitting allowed each ends the program cleanly with 0 after the quit path; while a firm Block
// refuses, the process ends at once, killed by the signal, without the quit path.

#include "AppProcesses.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;
using apptest::Session;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(QuitSignals, TheQuitPathOrAnImmediateEndDependsOnTheModel) {
  struct Case {
    std::string seed;
    int signal;
    int status;  // -signal: killed by it
  };
  const Case cases[] = {
      {"running", SIGTERM, 0}, {"running", SIGINT, 0}, {"running", SIGHUP, 0},
      {"firm", SIGTERM, -SIGTERM}, {"firm", SIGHUP, -SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed + " " + std::to_string(c.signal));
    Session session;
    auto environment = session.environment();
    environment.push_back("VOSSA_TEST_SEED=" + c.seed);
    Process app(session.root, {VOSSA_QUIT_APP}, environment);
    ASSERT_TRUE(eventually([&] { return contains(session.recorded(), "started") || app.status(); }))
        << app.standardError();
    ASSERT_FALSE(app.status()) << app.standardError();
    ::kill(app.pid(), c.signal);
    EXPECT_EQ(app.wait(), c.status) << app.standardError();
    // The widgets hear that the application quit only when it quit through the quit path.
    EXPECT_EQ(contains(session.recorded(), "published isRunning=NO"), c.status == 0);
  }
}

// The application itself blocks the signals before anything else and reads them on its main
// thread: SIGTERM ends it with 0 instead of killing it.
TEST(QuitSignals, TheApplicationEndsWithZeroOnSigterm) {
  Session session;
  Process app(session.root, {VOSSA_APP_PROGRAM}, session.environment());
  ASSERT_TRUE(eventually([&] {
    return std::filesystem::exists(session.appRuntime() + "/instance.sock") || app.status();
  }));
  ASSERT_FALSE(app.status()) << app.standardError();
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.wait(), 0) << app.standardError();
}

}  // namespace VOSSA_FILE
}  // namespace
