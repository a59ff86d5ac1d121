// The real agent with the stub application: how soon a killed application runs again, and what
// the idle agent costs. Run by hand or by scripts/bench; it takes about five minutes, because open
// requests are more than 10 s apart.

#include "ProcessSupport.h"

#include <benchmark/benchmark.h>

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace keepalivetest {

using Clock = std::chrono::steady_clock;

namespace {

// The pid of a stub start not in `known`, waiting for it; -1 after 30 s.
pid_t newStart(const std::string& records, const std::set<pid_t>& known) {
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    for (const auto& s : stubStarts(records))
      if (!known.count(s.pid)) return s.pid;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return -1;
}

// Seconds the process has run on a CPU, from /proc/<pid>/schedstat.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long nanoseconds = 0;
  in >> nanoseconds;
  return static_cast<double>(nanoseconds) / 1e9;
}

// A "<key>:" line of /proc/<pid>/status in kB.
double statusKB(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
  return -1;
}

}  // namespace

// From kill -9 of the running application to the start of the next one, over 20 kills. Each kill
// waits until the last open request lies more than 10 s back, as the design's 0.4 s assumes.
void KillToRelaunch(benchmark::State& state) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  AgentRun run;
  std::set<pid_t> known;
  pid_t current = start({run.executable});
  if (current <= 0 || (current = newStart(run.records, known)) <= 0 || !run.writeHoldingState(current) ||
      !run.startAgent()) {
    state.SkipWithError("the agent or the stub application did not start");
    return;
  }
  known.insert(current);
  eventually([&] { return run.agentWatches(current); });
  auto lastStart = Clock::now() - std::chrono::seconds(60);
  std::vector<double> samples;
  for (auto _ : state) {
    std::this_thread::sleep_until(lastStart + std::chrono::milliseconds(10'300));
    auto killed = Clock::now();
    ::kill(current, SIGKILL);
    ::waitpid(current, nullptr, WNOHANG);  // the first application is this process's child
    pid_t next = newStart(run.records, known);
    auto started = Clock::now();
    if (next <= 0) {
      state.SkipWithError("no new application within 30 s");
      break;
    }
    double seconds = std::chrono::duration<double>(started - killed).count();
    state.SetIterationTime(seconds);
    samples.push_back(seconds);
    known.insert(next);
    current = next;
    lastStart = started;
    run.writeHoldingState(current);  // as the application does when it starts
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["min_s"] = samples.front();
  state.counters["median_s"] = samples[samples.size() / 2];
  state.counters["max_s"] = samples.back();
}
BENCHMARK(KillToRelaunch)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time and memory of the agent over 60 s while it watches a running application.
void IdleAgent(benchmark::State& state) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  AgentRun run;
  pid_t app = start({run.executable});
  if (app <= 0 || !run.writeHoldingState(app) || !run.startAgent() ||
      !eventually([&] { return run.agentWatches(app); })) {
    state.SkipWithError("the agent did not start watching the application");
    return;
  }
  // The measured minute begins once the start-up work is well over.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  for (auto _ : state) {
    double before = cpuSeconds(run.agent);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    state.counters["cpu_s_per_60s"] = cpuSeconds(run.agent) - before;
  }
  state.counters["rss_MB"] = statusKB(run.agent, "VmRSS") / 1024;
  state.counters["peak_rss_MB"] = statusKB(run.agent, "VmHWM") / 1024;
}
BENCHMARK(IdleAgent)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace keepalivetest
