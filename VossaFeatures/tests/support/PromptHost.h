#pragma once
// The live script host with the program's extension prompt, for a Chromium that is installed and
// runs without its extension connected: runtime and configuration folders of the test's own, the
// host's options there, and a workspace that shows Chromium. The test owns the executor, which
// must outlive the kit (declare it first).
//
//   ManualExecutor executor;
//   PromptHost chromium;
//   ASSERT_TRUE(chromium.start(executor));

#include <VossaFeatures/ExtensionPrompt.h>

#include <VossaBlocking/ExtensionScriptHost.h>

#include <Foundation/MainExecutor.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/RuntimeFolder.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vossa::features::featuretest {

struct PromptHost {
  static constexpr const char* chromiumID = "org.chromium.Chromium";
  static constexpr const char* extensionFolder = "/opt/Vossa.app/Contents/Resources/BrowserExtension";

  PromptHost() {
    std::filesystem::create_directories(runtime);
    auto socketFolder = platform::runtimeFolder();
    EXPECT_TRUE(socketFolder) << (socketFolder ? "" : socketFolder.error());
    if (socketFolder) options.socketPath = *socketFolder + "/browsers.sock";
    options.consentFile = folder / "config/app.vossa.Vossa/browsers.json";
    options.configHome = folder / "config";
    options.hostProgram = "/opt/Vossa.app/Contents/MacOS/vossa-browser-host";
    options.realTimeLimit = 120;  // the host's deadline runs on the executor's clock
    platform::RunningApp app;
    app.pid = 4100;
    app.bundleIdentifier = chromiumID;
    workspace.addApp(app);
    workspace.setInstalledPath(chromiumID, "/usr/share/applications/chromium.desktop");
  }

  // Starts the host on `executor` with the prompt as the program installs it; whether it listens.
  bool start(MainExecutor& executor) {
    ExtensionPrompt::Ports ports;
    ports.extensionFolder = extensionFolder;
    ports.watchConnections = [this](std::function<void(const std::string&)> slot) {
      return host->browserConnected.connect(std::move(slot));
    };
    host = std::make_shared<blocking::ExtensionScriptHost>(executor, workspace, options, extensionPrompt(ports));
    return host->start().has_value();
  }

  testsupport::TempFolder folder;
  std::string runtime = folder / "run";
  testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime};
  platform::FakeWorkspace workspace;
  blocking::ExtensionScriptHost::Options options;
  std::shared_ptr<blocking::ExtensionScriptHost> host;
};

}  // namespace vossa::features::featuretest
