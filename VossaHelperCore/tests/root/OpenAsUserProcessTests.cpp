// The reopen-as-user mode as a process of its own, with the test users: root only.
#include <support/Processes.h>
#include "../HelperTestSupport.h"

#include <VossaHelperCore/OpenAsUser.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vossa::helper {

// Runs the reopen-as-user mode in a driver process for each test and judges it by the exit code
// and by what the started program leaves behind. Where a start should succeed, a recorder is
// installed at the path of the application or of systemd-run; it writes its arguments, identity
// and environment beside itself, and the test reads that record back. The recorder's folder must
// be handed to the target user before the driver runs, because the recorder writes there under
// that identity. Tests that need the test users skip with a reason when there are none.
class OpenAsUserProcess : public ::testing::Test {
 protected:
  helpertest::TempFolder folder;
  std::string root;
  std::string bundle;
  std::string executable;

  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    // The started program runs as uid 4242 and must be able to pass through this folder to reach
    // the executable and write its record.
    chmod(folder.path().c_str(), 0755);
    root = folder.path();
    bundle = folder / "Applications/Vossa.app";
    executable = bundle + "/Contents/MacOS/Vossa";
  }

  // The caller's environment carries a marker and variables that must not pass through.
  static std::vector<std::string> callerEnvironment() {
    return {"VOSSA_TEST_MARKER=leaked", "PATH=/tmp/evil:/usr/bin", "XAUTHORITY=/tmp/evil/Xauthority", "XDG_RUNTIME_DIR=/tmp/evil", "DISPLAY=:99",
            "HOME=/root", "ASAN_OPTIONS=abort_on_error=1"};
  }

  // The default "--systemd no" fixes the answer, so the result does not depend on the init system
  // of the machine running the tests.
  static std::vector<std::string> driverCommand(std::vector<std::string> modeArgs,
                                                std::vector<std::string> options = {"--systemd", "no"}) {
    std::vector<std::string> argv{VOSSA_OPEN_AS_USER_DRIVER};
    argv.insert(argv.end(), options.begin(), options.end());
    // The driver stops reading its own options at this word, so they must stand before it;
    // everything after it reaches the mode unchanged.
    argv.push_back("--open-as-user");
    argv.insert(argv.end(), modeArgs.begin(), modeArgs.end());
    return argv;
  }

  // Returns -1 when the driver could not be started, a value outside the 0 to 255 of real exit
  // codes.
  static int runDriver(std::vector<std::string> modeArgs, std::vector<std::string> options = {"--systemd", "no"}) {
    pid_t pid = vossa::testsupport::start(driverCommand(std::move(modeArgs), std::move(options)), callerEnvironment());
    return pid > 0 ? vossa::testsupport::waitForExit(pid) : -1;
  }

  // Lets the test user write the recorder's file next to the program at path.
  static void handFolderTo(const std::string& program, std::uint32_t uid) {
    auto dir = std::filesystem::path(program).parent_path();
    // The recorder creates a temporary file and renames it, and both need write access to the
    // folder itself. A failed assertion here returns from this function only; the calling test
    // runs on, marked as failed.
    ASSERT_EQ(chown(dir.c_str(), uid, uid), 0);
  }

  static void expectOnlyAllowedEnvironment(const vossa::testsupport::Record& record, const passwd& user) {
    std::string login = user.pw_name, home = user.pw_dir;
    const std::vector<std::string> base{"HOME=" + home, "USER=" + login, "LOGNAME=" + login,
                                        "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(record.environment.size(), base.size());
    EXPECT_EQ(std::vector<std::string>(record.environment.begin(), record.environment.begin() + 4), base);
    for (std::size_t i = 4; i < record.environment.size(); ++i) {
      const std::string& entry = record.environment[i];
      // These three may be present but need not be.
      bool allowed = entry.starts_with("DISPLAY=") || entry.starts_with("XAUTHORITY=") ||
                     entry.starts_with("XDG_RUNTIME_DIR=");
      EXPECT_TRUE(allowed) << entry;
      // Whole entries are compared: DISPLAY=:99 fails as the caller's value, while DISPLAY=:0
      // would be accepted.
      for (const auto& inherited : callerEnvironment()) EXPECT_NE(entry, inherited) << "passed through";
    }
  }
};

TEST_F(OpenAsUserProcess, RefusesBadArgumentsWithUsage) {
  // This uid fits in 32 bits (the largest is 4294967295), so its case below tests a missing user
  // and not an overflow.
  ASSERT_EQ(getpwuid(3999999999u), nullptr) << "uid 3999999999 must have no user record for this test";
  const std::string good = "/Applications/Vossa.app";
  // 4294967296 is 2^32 and would become 0, root, if it were cut to 32 bits. The last two cases put
  // the flag where the uid or the bundle path belongs.
  const std::vector<std::vector<std::string>> cases{
      {},
      {"4242"},
      {"0", good},
      {"-0", good},
      {"4242 ", good},
      {"42a", good},
      {"4294967296", good},
      {"4242", good + "/"},
      {"4242", "Applications/Vossa.app"},
      {"4242", "/Applications//Vossa.app"},
      {"4242", "/Applications/Vossa"},
      {"3999999999", good},
      {"--after-quit", good, "--after-quit"},
      {"4242", "--after-quit"},
  };
  for (const auto& args : cases) {
    std::string shown;
    // The brackets make the trailing space of "4242 " visible in a failure message.
    for (const auto& a : args) shown += "[" + a + "]";
    EXPECT_EQ(runDriver(args), OpenAsUserExit::usage) << shown;
  }
}

TEST_F(OpenAsUserProcess, StartsTheApplicationAsTheUserWithACleanEnvironment) {
  if (auto why = vossa::testsupport::whyNoTestUsers(); !why.empty()) GTEST_SKIP() << why;
  vossa::testsupport::installProgram(VOSSA_TEST_RECORDER, executable, root);
  handFolderTo(executable, vossa::testsupport::testUser);
  const passwd user = *getpwuid(vossa::testsupport::testUser);

  struct Case {
    std::vector<std::string> extra;
    std::vector<std::string> appArguments;
  };
  // The flag counts at any place after the bundle path, but only when spelled exactly; other words
  // are dropped and do not reach the application.
  const Case cases[] = {
      {{}, {}},
      {{"--after-quit"}, {"-vossaRelaunchedAfterQuit", "YES"}},
      {{"ignored", "+1", "--after-quit"}, {"-vossaRelaunchedAfterQuit", "YES"}},
      {{"--after-quit=1", "--AFTER-QUIT"}, {}},
  };
  for (const auto& c : cases) {
    // Without this, a case that started nothing would pass on the record of the case before it.
    std::filesystem::remove(vossa::testsupport::recordPath(executable));
    // A leading plus sign is accepted, so "+4242" means uid 4242.
    std::vector<std::string> args{"+4242", bundle};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(runDriver(args), 0);
    auto record = vossa::testsupport::readRecord(executable);
    ASSERT_TRUE(record);
    std::vector<std::string> expected{executable};
    expected.insert(expected.end(), c.appArguments.begin(), c.appArguments.end());
    EXPECT_EQ(record->arguments, expected);
    // Real, effective and saved ids must all change; a saved id of 0 would let the program become
    // root again.
    EXPECT_EQ(record->uids, "4242 4242 4242");
    std::string gid = std::to_string(user.pw_gid);
    EXPECT_EQ(record->gids, gid + " " + gid + " " + gid);
    // The whole list is compared, so a single supplementary group left over from the caller fails
    // the test.
    EXPECT_EQ(record->groups, gid);
    expectOnlyAllowedEnvironment(*record, user);
  }
}

TEST_F(OpenAsUserProcess, StartsTheExecutableTheBundlesDictionaryNames) {
  if (auto why = vossa::testsupport::whyNoTestUsers(); !why.empty()) GTEST_SKIP() << why;
  const std::string next = bundle + "/Contents/MacOS/VossaNext";
  // Nothing is installed under the default name Vossa, so a start that ignored the dictionary
  // would find no program.
  vossa::testsupport::installProgram(VOSSA_TEST_RECORDER, next, root);
  ASSERT_FALSE(writeFileAtomically(bundle + "/Contents/Info.json", R"({"CFBundleExecutable":"VossaNext"})"));
  handFolderTo(next, vossa::testsupport::testUser);
  ASSERT_EQ(runDriver({"4242", bundle}), 0);
  auto record = vossa::testsupport::readRecord(next);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->arguments, std::vector<std::string>{next});
}

TEST_F(OpenAsUserProcess, StartsThroughSystemdRunWhereSystemdIsInit) {
  if (auto why = vossa::testsupport::whyNoTestUsers(); !why.empty()) GTEST_SKIP() << why;
  const std::string launcher = folder / "bin/systemd-run";
  vossa::testsupport::installProgram(VOSSA_TEST_RECORDER, launcher, root);
  handFolderTo(launcher, vossa::testsupport::testUser);
  const passwd user = *getpwuid(vossa::testsupport::testUser);

  // The bundle is never created in this test: the recorder stands in for systemd-run, which only
  // receives the application's path as an argument.
  ASSERT_EQ(runDriver({"4242", bundle, "--after-quit"}, {"--systemd", "yes", "--launcher", launcher}), 0);
  auto record = vossa::testsupport::readRecord(launcher);
  ASSERT_TRUE(record);
  // The "--" ends systemd-run's own options, so "-vossaRelaunchedAfterQuit" goes to the
  // application.
  EXPECT_EQ(record->arguments, (std::vector<std::string>{launcher, "--user", "--no-block", "--collect", "--",
                                                         executable, "-vossaRelaunchedAfterQuit", "YES"}));
  // The identity changes before the launcher starts, because "--user" addresses the manager of the
  // user who calls it.
  EXPECT_EQ(record->uids, "4242 4242 4242");
  expectOnlyAllowedEnvironment(*record, user);
  // Stricter than the shared check, which admits both variables; of the optional three only
  // XDG_RUNTIME_DIR may remain here.
  for (const auto& entry : record->environment) {
    EXPECT_FALSE(entry.starts_with("DISPLAY=")) << "the user's manager supplies the display";
    EXPECT_FALSE(entry.starts_with("XAUTHORITY="));
  }
}

TEST_F(OpenAsUserProcess, FailsWithNoPermissionWhenTheIdentityCannotBeTaken) {
  if (auto why = vossa::testsupport::whyNoTestUsers(); !why.empty()) GTEST_SKIP() << why;
  // With a program in place, the absent record below cannot be explained by a missing executable.
  vossa::testsupport::installProgram(VOSSA_TEST_RECORDER, executable, root);
  // Started by another ordinary user, the mode cannot change to uid 4242 and must not start anything.
  pid_t pid = vossa::testsupport::startAs(vossa::testsupport::otherTestUser, driverCommand({"4242", bundle}),
                                          callerEnvironment());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(vossa::testsupport::waitForExit(pid), OpenAsUserExit::noPermission);
  EXPECT_FALSE(std::filesystem::exists(vossa::testsupport::recordPath(executable)));
}

TEST_F(OpenAsUserProcess, FailsWithOSErrorWhenTheApplicationCannotStart) {
  if (auto why = vossa::testsupport::whyNoTestUsers(); !why.empty()) GTEST_SKIP() << why;
  // The folders exist but hold no program, so the arguments are well formed and the failure comes
  // from the start itself.
  std::filesystem::create_directories(bundle + "/Contents/MacOS");
  chmod((folder / "Applications").c_str(), 0755);
  EXPECT_EQ(runDriver({"4242", bundle}), OpenAsUserExit::osError);
}

}  // namespace vossa::helper
