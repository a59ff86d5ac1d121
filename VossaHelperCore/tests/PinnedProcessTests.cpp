/*
 * Runs real child processes to check that a pinned process keeps describing the same process while
 * it runs, after it is killed and once it is reaped. On top of that the tests follow the path from
 * a process to its executable, from there to the bundle around it, and from a bundle to the
 * identifier in its Info.json. State that changes asynchronously is polled with eventually before
 * it is compared.
 */
#include <support/Processes.h>
#include "HelperTestSupport.h"

#include <VossaHelperCore/PinnedProcess.h>

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <filesystem>
#include <fstream>

namespace vossa::helper {

namespace fs = std::filesystem;

TEST(PinnedProcess, HoldsTheProcessUntilItExitsAndReadsItsStateAndUsers) {
  pid_t child = vossa::testsupport::start({"/bin/sleep", "1000"}, {});
  ASSERT_GT(child, 0);
  auto process = PinnedProcess::open(child);
  ASSERT_TRUE(process.has_value());
  EXPECT_EQ(process->pid(), child);
  EXPECT_TRUE(process->isAlive());
  const std::string sleepProgram = fs::canonical("/bin/sleep").string();
  // Polled, as the child may not have reached its exec yet. The expected path is canonical because
  // /proc shows the resolved file, and /bin is a symbolic link on many systems.
  ASSERT_TRUE(vossa::testsupport::eventually([&] { return process->executablePath() == sleepProgram; }));
  auto status = process->status();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->isZombie());
  EXPECT_EQ(status->realUser, ::getuid());
  EXPECT_EQ(status->effectiveUser, ::geteuid());

  // A pidfd of another process is not taken for this one.
  int ownPidfd = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
  // The descriptor refers to the test's own process while the number names the child, so the pair
  // is refused; the matching pair below is taken.
  EXPECT_FALSE(PinnedProcess::adopt(ownPidfd, child).has_value());
  int childPidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  EXPECT_TRUE(PinnedProcess::adopt(childPidfd, child).has_value());

  ::kill(child, SIGKILL);
  ASSERT_TRUE(vossa::testsupport::eventually([&] { return !process->isAlive(); }));
  // The killed child stays a zombie until its parent waits for it, so these checks must come
  // before waitForExit. In that state the status can still be read, but there is no executable
  // path and hence no bundle.
  ASSERT_TRUE(vossa::testsupport::eventually([&] { return process->status() && process->status()->isZombie(); }));
  EXPECT_FALSE(process->executablePath().has_value());
  EXPECT_FALSE(bundleOf(*process).has_value());
  vossa::testsupport::waitForExit(child);
  // Once reaped, the process can't be opened by its number any more.
  EXPECT_FALSE(PinnedProcess::open(child).has_value());
  EXPECT_FALSE(PinnedProcess::open(0).has_value());
}

TEST(PinnedProcess, BundleOfAProcessIsTheBundleAroundItsExecutableEvenAfterItWasDeleted) {
  helpertest::TempFolder folder;
  const std::string bundle = folder / "Applications/Vossa.app";
  fs::create_directories(bundle + "/Contents/MacOS");
  const std::string executable = bundle + "/Contents/MacOS/Vossa";
  fs::copy_file("/bin/sleep", executable);
  pid_t child = vossa::testsupport::start({executable, "1000"}, {});
  auto process = PinnedProcess::open(child);
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(vossa::testsupport::eventually([&] { return process->executablePath() == executable; }));
  EXPECT_EQ(bundleOf(*process), (ProcessBundle{executable, false, bundle}));
  fs::remove(executable);
  // Linux marks the /proc link of a removed executable as deleted. The expected path is still the
  // plain one, with the deletion told by the flag, so the bundle is found as before.
  EXPECT_EQ(bundleOf(*process), (ProcessBundle{executable, true, bundle}));
  vossa::testsupport::stop(child);

  pid_t loose = vossa::testsupport::start({"/bin/sleep", "1000"}, {});
  auto looseProcess = PinnedProcess::open(loose);
  ASSERT_TRUE(looseProcess.has_value());
  const std::string sleepProgram = fs::canonical("/bin/sleep").string();
  ASSERT_TRUE(vossa::testsupport::eventually([&] { return looseProcess->executablePath() == sleepProgram; }));
  // No bundle surrounds the system's sleep program, so there is none to report.
  EXPECT_FALSE(bundleOf(*looseProcess).has_value());
  vossa::testsupport::stop(loose);
}

TEST(PinnedProcess, BundleIdentifierIsReadOnlyFromASmallRegularInfoFile) {
  helpertest::TempFolder folder;
  auto bundleWith = [&](const std::string& name, const std::string& info) {
    const std::string bundle = folder / name;
    fs::create_directories(bundle + "/Contents");
    std::ofstream(bundle + "/Contents/Info.json") << info;
    return bundle;
  };
  const std::string good = bundleWith("Good.app", R"({"CFBundleIdentifier":"app.vossa.Vossa","x":[1]})");
  const std::string linked = folder / "Linked.app";
  fs::create_directories(linked + "/Contents");
  fs::create_symlink(good + "/Contents/Info.json", linked + "/Contents/Info.json");
  // The padding alone is maxInfoBytes long, so the JSON around it pushes the file over the limit
  // although its identifier is valid.
  const std::string large = bundleWith(
      "Large.app", R"({"CFBundleIdentifier":"app.vossa.Vossa","pad":")" + std::string(maxInfoBytes, 'x') + "\"}");
  // An empty identifier is returned as an empty string, while a wrong type, broken JSON or a
  // missing file gives no value. The linked bundle points at the good file, so its refusal comes
  // from the link and not from the content.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {good, "app.vossa.Vossa"},
      {bundleWith("Empty.app", R"({"CFBundleIdentifier":""})"), ""},
      {bundleWith("Number.app", R"({"CFBundleIdentifier":7})"), std::nullopt},
      {bundleWith("Array.app", R"(["app.vossa.Vossa"])"), std::nullopt},
      {bundleWith("Broken.app", R"({"CFBundleIdentifier":)"), std::nullopt},
      {linked, std::nullopt},
      {large, std::nullopt},
      {folder / "Missing.app", std::nullopt},
  };
  for (const auto& [bundle, expected] : cases) EXPECT_EQ(bundleIdentifierOf(bundle), expected) << bundle;
}

}  // namespace vossa::helper
