#pragma once
// The folders of a live run in the test process: XDG data, configuration, state and runtime
// folders of its own, and the application's identity as its information dictionary.

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <string>

namespace vossa::app::livetest {

struct LiveFolders {
  std::string storePath() const { return home / "data/app.vossa.Vossa/Vossa.store"; }

  testsupport::TempFolder home;
  testsupport::ScopedEnv data{"XDG_DATA_HOME", home / "data"};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
  testsupport::ScopedEnv state{"XDG_STATE_HOME", home / "state"};
  testsupport::ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path()};
  testsupport::ScopedInfo info{R"({"CFBundleIdentifier": "app.vossa.Vossa"})"};
};

}  // namespace vossa::app::livetest
