// Installing the helper for systemd into a root folder of the test's own (like DESTDIR), through
// scripts/install-helper and the installer program it runs; never into the real /etc or /usr.

#include "DaemonTestSupport.h"

#include "src/HelperInstaller.h"
#include "src/HelperService.h"

#include <VossaHelperCore/VossaHelperXPC.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace daemontest;
namespace fs = std::filesystem;

namespace {
namespace VOSSA_FILE {

const char* const installerProgram = VOSSA_HELPER_INSTALLER;
const char* const shippedHelper = VOSSA_HELPER_SHIPPED_PROGRAM;
const char* const shippedUnits = VOSSA_HELPER_UNITS_DIR;
const char* const installScript = VOSSA_INSTALL_HELPER_SCRIPT;
// The path as the installed system sees it. placed() puts the test root before it to find the
// file, while the units must name it without that root.
const std::string installedProgram = "/usr/local/libexec/app.vossa.Vossa/VossaHelper";
const std::string socketUnit = "app.vossa.Vossa.helper.socket";
const std::string serviceUnit = "app.vossa.Vossa.helper.service";

// The code stays -1 when the pipe cannot be opened or the command does not exit normally, so it
// matches none of the codes the tests expect.
struct CommandRun {
  int code = -1;
  std::string output;
};

// The text goes through a shell, so callers put paths in single quotes. Error output is joined to
// normal output, and all of it is read before the wait in pclose.
CommandRun runCommand(const std::string& command) {
  CommandRun run;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) run.output += buffer;
    // pclose gives a wait status, not the exit code: on Linux an exit with 77 arrives as 77 * 256
    // = 19712, and WEXITSTATUS turns it back into 77.
    int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

// The value of the first "Key=" line of a unit.
std::string unitValue(const std::string& text, const std::string& key) {
  // The match includes the equals sign and starts at column 0, so asking for ExecStart skips a
  // line such as ExecStartPre=. Sections are ignored, and a missing key gives the same empty text
  // as an empty value.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

class HelperInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "installing the helper needs root (CI runs the tests as root)";
    ASSERT_FALSE(folder_.path().empty());
    macOS_ = folder_.path() + "/bundle/Vossa.app/Contents/MacOS";
    fs::create_directories(macOS_);
    // The bundle gets copies because a test overwrites its helper, which must not touch the
    // build's own file. copy_file keeps the permissions, so both stay executable.
    fs::copy_file(installerProgram, macOS_ + "/VossaHelperInstaller");
    fs::copy_file(shippedHelper, macOS_ + "/VossaHelper");
    root_ = folder_.path() + "/root";
    ASSERT_EQ(::mkdir(root_.c_str(), 0755), 0);
  }

  // The extra text is appended as it is, right after a closing quote, so it must begin with a
  // space, as " --uninstall" does.
  CommandRun script(const std::string& extra = {}) {
    return runCommand(std::string("'") + installScript + "' --bundle '" + folder_.path() + "/bundle/Vossa.app' --root '" +
                      root_ + "'" + extra);
  }
  // Plain joining is needed here: the / operator of fs::path would drop the root before an
  // absolute path and lead to the real system folders.
  std::string placed(const std::string& path) const { return root_ + path; }

  TestFolder folder_;
  std::string macOS_;
  std::string root_;
};

TEST_F(HelperInstallerTest, InstallsARootOwnedCopyThatTheUnitsRunAndThatTheBundleCannotChange) {
  auto installed = script();
  ASSERT_EQ(installed.code, 0) << installed.output;

  // The program: a root-owned copy, mode 755, in root-owned folders nobody else may write.
  struct stat st {};
  // lstat does not follow links, so a link to the bundle's helper would fail the regular file
  // check below.
  ASSERT_EQ(::lstat(placed(installedProgram).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  const std::string program = readFile(placed(installedProgram));
  EXPECT_EQ(program, readFile(shippedHelper));
  // Climbs from the program's folder through libexec and local to /usr. The walk stops at "/", so
  // the test root itself is not checked.
  for (std::string folder = fs::path(installedProgram).parent_path(); folder != "/";
       folder = fs::path(folder).parent_path()) {
    ASSERT_EQ(::lstat(placed(folder).c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & 022) == 0) << folder;
  }

  // The units: the bundle's texts; the service runs the copy, on demand, as root.
  const std::string units = placed("/etc/systemd/system/");
  for (const auto& name : {socketUnit, serviceUnit}) {
    EXPECT_EQ(readFile(units + name), readFile(std::string(shippedUnits) + "/" + name)) << name;
    ASSERT_EQ(::lstat((units + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
  const std::string service = readFile(units + serviceUnit);
  EXPECT_EQ(unitValue(service, "ExecStart"), installedProgram);
  EXPECT_EQ(unitValue(service, "KillMode"), "process");
  EXPECT_EQ(unitValue(service, "User"), "root");
  // Room for every connection the daemon keeps, a pidfd per peer process and the pending checks.
  using vossa::helper::HelperService;
  // A missing or non-numeric limit makes stoul throw, which fails the test as well.
  EXPECT_GT(std::stoul(unitValue(service, "LimitNOFILE")),
            2 * HelperService::connectionsInAll + HelperService::pendingAdmissions);
  EXPECT_EQ(unitValue(readFile(units + socketUnit), "ListenStream"),
            vossa::helper::helperSocketPath(appIdentity()));
  // Reads the link's stored text without following it: the target carries no test root and would
  // lead into the real /etc.
  EXPECT_EQ(fs::read_symlink(units + "sockets.target.wants/" + socketUnit), "/etc/systemd/system/" + socketUnit);

  // systemd's own check, inside the test root (with a copy of the system's units that ours
  // depend on): it also finds a missing or non-executable ExecStart. Warnings fail it too.
  if (::access("/usr/bin/systemd-analyze", X_OK) == 0 && fs::is_directory("/usr/lib/systemd/system")) {
    fs::create_directories(placed("/usr/lib/systemd"));
    ASSERT_EQ(runCommand("cp -a /usr/lib/systemd/system '" + placed("/usr/lib/systemd/") + "'").code, 0);
    auto verified = runCommand("/usr/bin/systemd-analyze verify --man=no --root='" + root_ + "' '" + units +
                               socketUnit + "' '" + units + serviceUnit + "'");
    EXPECT_EQ(verified.code, 0) << verified.output;
    // Only output naming our units counts, since the copied system units may bring messages of
    // their own.
    EXPECT_EQ(verified.output.find("app.vossa.Vossa.helper"), std::string::npos) << verified.output;
  }

  // A user replacing the bundle's helper changes nothing that root runs.
  {
    // Truncating rewrites the same file in place, so an installed program that was a hard or
    // symbolic link to it would change too. The block closes the stream, so the new text is on
    // file before the comparison.
    std::ofstream replaced(macOS_ + "/VossaHelper", std::ios::binary | std::ios::trunc);
    replaced << "#!/bin/sh\necho replaced\n";
  }
  EXPECT_EQ(readFile(placed(installedProgram)), program);
  EXPECT_EQ(unitValue(readFile(units + serviceUnit), "ExecStart"), installedProgram);

  // Removing takes everything away again.
  auto removed = script(" --uninstall");
  ASSERT_EQ(removed.code, 0) << removed.output;
  // symlink_status looks at the entry itself. A plain exists would follow a leftover link in
  // sockets.target.wants to its target outside the test root and could miss it.
  for (const auto& path : {placed(installedProgram), placed(fs::path(installedProgram).parent_path()),
                           units + socketUnit, units + serviceUnit, units + "sockets.target.wants/" + socketUnit})
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  // A second removal finds nothing to remove and is no error.
  EXPECT_EQ(script(" --uninstall").code, 0);
}

TEST_F(HelperInstallerTest, RefusesFoldersThatOthersThanRootMayWriteOrThatAreLinks) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"a program folder anyone may write",
       [&] {
         // The mode is set by a separate chmod because the umask would take write bits away at
         // creation.
         fs::create_directories(placed("/usr/local/libexec/app.vossa.Vossa"));
         ::chmod(placed("/usr/local/libexec/app.vossa.Vossa").c_str(), 0777);
       }},
      {"a program folder owned by a user",
       [&] {
         fs::create_directories(placed("/usr/local/libexec/app.vossa.Vossa"));
         // The user gets the parent, not the program's own folder, so the installer has to look
         // further up the path. A failed ASSERT leaves only this lambda; the loop still goes on.
         ASSERT_EQ(::chown(placed("/usr/local/libexec").c_str(), testUser, testUser), 0);
       }},
      {"a unit folder that is a link",
       [&] {
         // The link leads to an existing, usable folder, so an installer that followed it would
         // succeed and leave files there.
         fs::create_directories(placed("/etc/systemd"));
         fs::create_directories(folder_.path() + "/elsewhere");
         fs::create_directory_symlink(folder_.path() + "/elsewhere", placed("/etc/systemd/system"));
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty root, so what an earlier one prepared cannot cause the
    // refusal.
    fs::remove_all(root_);
    ASSERT_EQ(::mkdir(root_.c_str(), 0755), 0);
    c.prepare();
    auto run = script();
    EXPECT_EQ(run.code, 1) << c.name << "\n" << run.output;
    // Fails only if program and service unit are both there; one of them alone may remain after a
    // refusal.
    EXPECT_FALSE(fs::exists(placed(installedProgram)) && fs::exists(placed("/etc/systemd/system/" + serviceUnit)))
        << c.name;
    // The first two cases never create this folder, and is_empty would throw on a missing path, so
    // existence is tested first.
    EXPECT_TRUE(!fs::exists(folder_.path() + "/elsewhere") || fs::is_empty(folder_.path() + "/elsewhere")) << c.name;
  }
}

TEST_F(HelperInstallerTest, TheInstallerRunsOnlyAsRoot) {
  // Calls the installer directly, not through the script, and drops user, group and supplementary
  // groups together.
  auto run = runCommand("/usr/bin/setpriv --reuid " + std::to_string(testUser) + " --regid " +
                        std::to_string(testUser) + " --clear-groups '" + macOS_ + "/VossaHelperInstaller' --root '" +
                        root_ + "'");
  EXPECT_EQ(run.code, 77) << run.output;
  // The root was created empty, so a missing /usr shows that the refusal came before any program
  // folder was made.
  EXPECT_FALSE(fs::exists(placed("/usr")));
}

}  // namespace VOSSA_FILE
}  // namespace
