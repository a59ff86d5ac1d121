#include <Platform/Spawn.h>

#include "PlatformTesting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace vossa::platform;
using vossa::platform::testing::ScopedEnv;
using vossa::platform::testing::TempFolder;

namespace {
namespace VOSSA_FILE {

bool waitFor(const std::function<bool()>& done) { return vossa::testsupport::eventually(done, 30); }

TEST(SpawnTests, ArgumentsReachTheProgramVerbatimAndTheChildIsReaped) {
  TempFolder folder;
  const std::string out = folder / "argv";
  // Words a shell would expand or split stay as they are.
  auto pid = spawnDetached({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"", out,
                            "$(touch " + (folder / "injected") + ")", "two words", "*"});
  ASSERT_TRUE(pid) << pid.error();
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(out); }));
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "$(touch " + (folder / "injected") + ")|two words|*|");
  EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
  // Once it has ended, nothing of it is left in the process table (no zombie).
  const std::string proc = "/proc/" + std::to_string(*pid);
  EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(proc); }));
}

TEST(SpawnTests, ProgramsThatCannotStartAreReportedAndPathIsSearchedSafely) {
  TempFolder bin;
  std::ofstream(bin / "runnable") << "#!/bin/sh\n";
  ::chmod((bin / "runnable").c_str(), 0755);
  std::ofstream(bin / "plain") << "#!/bin/sh\n";
  std::filesystem::create_directory(bin / "folder");
  ScopedEnv path("PATH", "::" + bin.path());

  EXPECT_TRUE(isOnPath("runnable"));
  for (const char* name : {"plain", "folder", "missing", "", "../bin/runnable", "/bin/sh"})
    EXPECT_FALSE(isOnPath(name)) << name;

  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{{}, {""}, {"missing"}, {"plain"}}) {
    auto started = spawnDetached(argv);
    EXPECT_FALSE(started);
  }
}

TEST(SpawnTests, ARunToItsEndGivesItsStatusAndOutputOrWhyItDidNotRun) {
  auto ran = runAndWait({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->first, 3);
  EXPECT_EQ(ran->second, "out\nerr\n");
  // A bare name is looked up on PATH; a program that is not there says so.
  auto bare = runAndWait({"sh", "-c", "exit 0"});
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->first, 0);
  auto missing = runAndWait({"/nonexistent/program"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/program"), std::string::npos);
  // One that is killed is no exit status.
  EXPECT_FALSE(runAndWait({"/bin/sh", "-c", "kill -9 $$"}));
}

}  // namespace VOSSA_FILE
}  // namespace
