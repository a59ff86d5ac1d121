/*
 * Checks the live session probe and the live opener against real processes and files. The probe
 * tests start copies of sleep at bundle paths under test users and ask whether the app counts as
 * running; others cover the console user and the executable name read from Info.json. The opener
 * tests put a recording program in the helper's place and read back the arguments and environment
 * it was started with. Process changes are awaited by polling, since they happen outside the
 * test's control.
 */
#include <support/Processes.h>
#include "HelperTestSupport.h"

#include <VossaHelperCore/LiveOpener.h>
#include <VossaHelperCore/LiveSessionProbe.h>

#include <Foundation/Files.h>
#include <Foundation/Logger.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>

namespace vossa::helper {

TEST(LiveSessionProbe, ConsoleUserIsAnOrdinaryUserOfAUserSession) {
  EXPECT_EQ(LiveSessionProbe::consoleUserFrom("user", 1000), 1000u);
  EXPECT_EQ(LiveSessionProbe::consoleUserFrom("user", 0), std::nullopt);
  for (const char* other : {"greeter", "lock-screen", "background", "manager", ""})
    EXPECT_EQ(LiveSessionProbe::consoleUserFrom(other, 1000), std::nullopt) << other;

  LiveSessionProbe probe;
  auto live = probe.consoleUser();
  // The live answer depends on the machine, so only two things are fixed: it is never root, and it
  // is absent where logind has no seat0.
  EXPECT_NE(live, std::optional<std::uint32_t>(0));
  if (access("/run/systemd/seats/seat0", F_OK) != 0) {
    EXPECT_EQ(live, std::nullopt) << "no logind seat0 here";
  }
}

// Runs programs as separate test users and skips its tests with a reason where that isn't
// possible. Each started process is noted in the list that TearDown stops, so none outlives its
// test.
class LiveSessionProbeProcesses : public ::testing::Test {
 protected:
  helpertest::TempFolder folder;
  std::vector<pid_t> started;

  void SetUp() override {
    if (auto why = vossa::testsupport::whyNoTestUsers(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(folder.path().empty());
    // The test users must be able to pass through this folder to reach the programs installed
    // inside it.
    chmod(folder.path().c_str(), 0755);
  }
  void TearDown() override {
    for (pid_t pid : started) vossa::testsupport::stop(pid);
  }

  // Runs the program at path as uid and waits until /proc shows it running that program.
  void runAs(std::uint32_t uid, const std::string& path) {
    pid_t pid = vossa::testsupport::startAs(uid, {path, "600"}, {});
    ASSERT_GT(pid, 0);
    // Noted before the wait below, so that TearDown stops the process even when the wait fails.
    started.push_back(pid);
    ASSERT_TRUE(vossa::testsupport::eventually([&] { return vossa::testsupport::executableOf(pid) == path; })) << path;
  }
};

TEST_F(LiveSessionProbeProcesses, CountsOnlyTheBundlesExecutableRunningAsTheUser) {
  const std::string bundle = folder / "Applications/Vossa.app";
  const std::string executable = bundle + "/Contents/MacOS/Vossa";
  const std::string copy = folder / "Copy/Vossa.app/Contents/MacOS/Vossa";
  vossa::testsupport::installProgram("/bin/sleep", executable, folder.path());
  vossa::testsupport::installProgram("/bin/sleep", copy, folder.path());
  LiveSessionProbe probe;

  EXPECT_FALSE(probe.isAppRunning(bundle, vossa::testsupport::testUser));
  runAs(vossa::testsupport::testUser, copy);
  // The same user runs a program of the same name here, so only the path can make the difference.
  EXPECT_FALSE(probe.isAppRunning(bundle, vossa::testsupport::testUser)) << "a copy at another path does not count";

  runAs(vossa::testsupport::testUser, executable);
  EXPECT_TRUE(probe.isAppRunning(bundle, vossa::testsupport::testUser));
  EXPECT_FALSE(probe.isAppRunning(bundle, vossa::testsupport::otherTestUser));
  // The bundle's program is running by now; asking for another user or another bundle must still
  // give no.
  EXPECT_FALSE(probe.isAppRunning(folder / "Applications/Other.app", vossa::testsupport::testUser));

  // Replaced on disk while running (an update): the running process still counts.
  ASSERT_TRUE(std::filesystem::remove(executable));
  EXPECT_TRUE(probe.isAppRunning(bundle, vossa::testsupport::testUser));
}

TEST_F(LiveSessionProbeProcesses, AStoppedApplicationDoesNotCountAndIsLetRunOn) {
  const std::string bundle = folder / "Applications/Vossa.app";
  const std::string executable = bundle + "/Contents/MacOS/Vossa";
  vossa::testsupport::installProgram("/bin/sleep", executable, folder.path());
  LiveSessionProbe probe;
  runAs(vossa::testsupport::testUser, executable);
  const pid_t app = started.back();
  ASSERT_EQ(::kill(app, SIGSTOP), 0);
  ASSERT_TRUE(vossa::testsupport::eventually([&] { return vossa::testsupport::stateOf(app) == 'T'; }));
  // This call does two things: it answers no for the stopped process and also lets it continue.
  // The next check waits for the state to go from T (stopped) to S (sleeping), and only then does
  // the app count again.
  EXPECT_FALSE(probe.isAppRunning(bundle, vossa::testsupport::testUser));
  EXPECT_TRUE(vossa::testsupport::eventually([&] { return vossa::testsupport::stateOf(app) == 'S'; }))
      << "the probe resumed it";
  EXPECT_TRUE(probe.isAppRunning(bundle, vossa::testsupport::testUser));
}

TEST_F(LiveSessionProbeProcesses, TheBundlesDictionaryNamesTheExecutable) {
  const std::string bundle = folder / "Applications/Vossa.app";
  const std::string next = bundle + "/Contents/MacOS/VossaNext";
  const std::string old = bundle + "/Contents/MacOS/Vossa";
  vossa::testsupport::installProgram("/bin/sleep", next, folder.path());
  vossa::testsupport::installProgram("/bin/sleep", old, folder.path());
  // The write returns an error if there is one, so a false value means success.
  ASSERT_FALSE(writeFileAtomically(bundle + "/Contents/Info.json", R"({"CFBundleExecutable":"VossaNext"})"));
  LiveSessionProbe probe;
  EXPECT_EQ(LiveSessionProbe::expectedExecutable(bundle), next);

  // Both programs lie in the bundle, but only the one named by Info.json counts. The old one is
  // started first and alone, so the yes further down can come only from VossaNext.
  runAs(vossa::testsupport::testUser, old);
  EXPECT_FALSE(probe.isAppRunning(bundle, vossa::testsupport::testUser)) << "not the executable the bundle names";
  runAs(vossa::testsupport::testUser, next);
  EXPECT_TRUE(probe.isAppRunning(bundle, vossa::testsupport::testUser));
}

TEST(LiveSessionProbe, ExecutableNameComesFromTheDictionaryAndOnlyAsAPlainName) {
  helpertest::TempFolder folder;
  const std::string bundle = folder / "Vossa.app";
  const std::string info = bundle + "/Contents/Info.json";
  ASSERT_FALSE(createDirectories(bundle + "/Contents", 0755));
  EXPECT_EQ(LiveSessionProbe::executableName(bundle), "Vossa") << "no dictionary";
  // Spaces and accents are fine in a name, but anything that is empty, a dot entry, holds a slash
  // or a NUL, or isn't a string falls back to "Vossa". In the last row the name itself is valid;
  // the 100000 nested arrays beside it make the result fall back, and reading them must not crash.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"CFBundleExecutable":"VossaNext"})", "VossaNext"},
      {R"({"CFBundleExecutable":"Vossa Beta é"})", "Vossa Beta é"},
      {R"({"CFBundleIdentifier":"app.vossa.Vossa"})", "Vossa"},
      {R"({"CFBundleExecutable":""})", "Vossa"},
      {R"({"CFBundleExecutable":"."})", "Vossa"},
      {R"({"CFBundleExecutable":".."})", "Vossa"},
      {R"({"CFBundleExecutable":"../../../bin/sh"})", "Vossa"},
      {R"({"CFBundleExecutable":"sub/Vossa"})", "Vossa"},
      {R"({"CFBundleExecutable":"a\u0000b"})", "Vossa"},
      {R"({"CFBundleExecutable":7})", "Vossa"},
      {R"(["VossaNext"])", "Vossa"},
      {"not JSON", "Vossa"},
      {R"({"CFBundleExecutable":"VossaNext","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}", "Vossa"},
  };
  for (const auto& [text, name] : cases) {
    ASSERT_FALSE(writeFileAtomically(info, text));
    // Only the first 60 bytes are shown on failure, as the last row is over 200000 bytes long.
    EXPECT_EQ(LiveSessionProbe::executableName(bundle), name) << text.substr(0, 60);
  }
  ASSERT_EQ(std::remove(info.c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a plain open would hang the test. The regular file has to be removed first because mkfifo
  // fails on an existing path.
  ASSERT_EQ(mkfifo(info.c_str(), 0644), 0);
  EXPECT_EQ(LiveSessionProbe::executableName(bundle), "Vossa") << "a FIFO is not waited on";
}

// Gives each opener test its own folder and stops before the test body if that folder couldn't be
// made.
class LiveOpenerTest : public ::testing::Test {
 protected:
  helpertest::TempFolder folder;
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
};

TEST_F(LiveOpenerTest, StartsTheHelperInReopenModeWithAnEmptyEnvironmentAndReapsIt) {
  const std::string helper = folder / "libexec/VossaHelper";
  const std::string bundle = folder / "Applications/Vossa.app";
  // The recorder sits at the path the opener takes for the helper, so it is what gets started and
  // what leaves the record.
  vossa::testsupport::installProgram(VOSSA_TEST_RECORDER, helper, folder.path());
  std::filesystem::create_directories(bundle);
  LiveOpener opener(helper);

  struct Case {
    bool afterQuit;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, {helper, "--open-as-user", "501", bundle}},
      {true, {helper, "--open-as-user", "501", bundle, "--after-quit"}},
  };
  for (const auto& c : cases) {
    // Without this the second case could read the record of the first and compare the wrong
    // arguments.
    std::filesystem::remove(vossa::testsupport::recordPath(helper));
    LogCapture logs;
    opener.open(bundle, 501, c.afterQuit);
    ASSERT_TRUE(vossa::testsupport::eventually([&] { return vossa::testsupport::readRecord(helper).has_value(); }));
    auto record = vossa::testsupport::readRecord(helper);
    EXPECT_EQ(record->arguments, c.expected);
    EXPECT_TRUE(record->environment.empty());
    // The child may still be exiting when its record appears, so the empty list of children is
    // waited for.
    EXPECT_TRUE(vossa::testsupport::eventually([] { return vossa::testsupport::childrenOfThisProcess().empty(); }))
        << "the finished child must be reaped";
    EXPECT_TRUE(logs.records().empty());
  }
}

TEST_F(LiveOpenerTest, DoesNothingWithoutABundleAndLogsAFailedStart) {
  const std::string bundle = folder / "Applications/Vossa.app";
  // The helper doesn't exist, so an attempt to start it would log an error. The silence in the
  // first block therefore shows that nothing was tried without the bundle; once the folder exists,
  // the same opener logs exactly one error.
  LiveOpener opener(folder / "missing/VossaHelper");
  {
    LogCapture logs;
    opener.open(bundle, 501, false);
    EXPECT_TRUE(logs.records().empty()) << "no bundle: nothing is started, nothing logged";
  }
  std::filesystem::create_directories(bundle);
  LogCapture logs;
  opener.open(bundle, 501, true);
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].level, LogLevel::error);
  EXPECT_EQ(logs.records()[0].message, "Couldn't open Vossa: No such file or directory");
  EXPECT_EQ(logs.records()[0].category, "Helper");
}

}  // namespace vossa::helper
