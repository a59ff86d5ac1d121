// The real agent program with a stub application.

#include "ProcessSupport.h"

#include <Foundation/Files.h>

#include <sys/prctl.h>

#include <map>

namespace keepalivetest {

namespace fs = std::filesystem;

// Every file of a folder with its content and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_directory()) {
      out[entry.path().string()] = {"(folder)", fs::last_write_time(entry.path())};
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out[entry.path().string()] = {content, fs::last_write_time(entry.path())};
  }
  return out;
}

TEST(KeepAliveAgent, RelaunchesTheApplicationKilledDuringACommitmentWithTheRelaunchArguments) {
  // Processes orphaned by the agent's end come back to the test, which reaps them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  AgentRun run;
  pid_t first = start({run.executable});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(eventually([&] { return stubStarts(run.records).size() == 1; }));
  ASSERT_TRUE(run.writeHoldingState(first));
  const auto before = snapshot(run.data);

  ASSERT_TRUE(run.startAgent());
  ASSERT_TRUE(eventually([&] { return run.agentWatches(first); }));
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);

  ASSERT_TRUE(eventually([&] { return stubStarts(run.records).size() == 2; }));
  for (const auto& s : stubStarts(run.records)) {
    if (s.pid == first) continue;
    EXPECT_EQ(s.arguments, (std::vector<std::string>{"-vossaRelaunchedAfterQuit", "YES"}));
  }
  EXPECT_EQ(snapshot(run.data), before);
  EXPECT_EQ(vossa::readFile(run.root / "agent.out"), std::string());
}

}  // namespace keepalivetest
