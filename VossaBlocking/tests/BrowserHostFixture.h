#pragma once
// A live ExtensionScriptHost on a private runtime folder, with browsers started as real processes:
// the tests' fake browser "chromium" (which starts the real host program as its child) and others.

#include <VossaBlocking/BrowserMessages.h>
#include <VossaBlocking/ExtensionScriptHost.h>

#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/RuntimeFolder.h>
#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace browserhost {

using vossa::ManualExecutor;
using vossa::blocking::ExtensionScriptHost;
using vossa::platform::ScriptHost;
namespace messages = vossa::blocking::browser_messages;

inline const std::string chromiumID = "org.chromium.Chromium";

inline std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A process of the test; killed and reaped at the end when it is still there.
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
  }
  ~Process() { kill(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Kills it and waits for its end.
  void kill() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = 100 + SIGKILL;
    }
  }

  // The exit status once it ended (100 + the signal when killed); none while it runs.
  std::optional<int> status() {
    if (!status_ && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class BrowserHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    auto socketFolder = vossa::platform::runtimeFolder();
    ASSERT_TRUE(socketFolder) << socketFolder.error();
    options.socketPath = *socketFolder + "/browsers.sock";
    options.consentFile = folder / "config/app.vossa.Vossa/browsers.json";
    options.configHome = folder / "config";
    options.hostProgram = VOSSA_BROWSER_HOST;
    options.realTimeLimit = 120;  // the deadline runs on the executor's virtual clock
    // The fake browser stands for Chromium's installed executable.
    options.browserExecutables = {{chromiumID, VOSSA_FAKE_BROWSER}};
  }
  void TearDown() override {
    host.reset();
    for (auto& process : processes) vossa::testsupport::runUntil(executor, [&] { return process->status().has_value(); });
  }

  ExtensionScriptHost& startHost(ExtensionScriptHost::Prompt prompt = {}) {
    host = std::make_shared<ExtensionScriptHost>(executor, workspace, options, std::move(prompt));
    auto started = host->start();
    EXPECT_TRUE(started) << (started ? "" : started.error());
    return *host;
  }

  Process& spawn(std::vector<std::string> argv) {
    processes.push_back(std::make_unique<Process>(argv));
    return *processes.back();
  }

  // The fake browser with its windows, playing our extension; waits until it is connected.
  Process& startBrowser(const std::string& windowsJSON, const std::string& answers = "normal") {
    std::ofstream(stateFile) << R"({"windows":)" << windowsJSON << R"(,"answers":")" << answers << "\"}";
    auto& browser = spawn({VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST, "--state", stateFile});
    EXPECT_TRUE(vossa::testsupport::runUntil(executor, [&] { return !host->connectedBrowsers().empty(); }))
        << "the fake browser's host did not connect";
    return browser;
  }

  // Runs one script on a thread of its own (scripts wait for the main thread) while the executor
  // runs; gives its outcome.
  ScriptHost::Outcome run(const std::string& script) {
    auto outcome = std::async(std::launch::async, [&] { return host->execute(script); });
    vossa::testsupport::runUntil(executor, [&] {
      return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    return outcome.get();
  }

  std::int32_t consent(const std::string& bundleID, bool prompt) {
    auto status = std::async(std::launch::async, [&] { return host->consentStatus(bundleID, prompt); });
    vossa::testsupport::runUntil(executor, [&] {
      return status.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    return status.get();
  }

  void addRunningBrowser(const std::string& bundleID, std::int32_t pid = 4100) {
    vossa::platform::RunningApp app;
    app.pid = pid;
    app.bundleIdentifier = bundleID;
    workspace.addApp(app);
  }

  vossa::testsupport::TempFolder folder;
  std::string runtime = folder / "run";
  std::string stateFile = folder / "browser-state.json";
  vossa::testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime};
  ManualExecutor executor;
  vossa::platform::FakeWorkspace workspace;
  ExtensionScriptHost::Options options;
  std::shared_ptr<ExtensionScriptHost> host;
  std::vector<std::unique_ptr<Process>> processes;
};

}  // namespace browserhost
