#pragma once
// What the app bundle guard's tests share: a folder /tmp/vossa-guardtest-XXXXXX (mode 755) with
// the user's data folder inside ($XDG_DATA_HOME, so its Trash is the Bin), the user defaults, an
// executor on virtual time whose clock is the guard's "now", captured log lines, and the bundles
// and guards a test makes.

#include <VossaBlocking/AppBundleGuard.h>

#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/UserDefaults.h>

#include <gtest/gtest.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace guardtest {

namespace fs = std::filesystem;

class GuardFixture : public ::testing::Test {
 protected:
  GuardFixture() {
    ::chmod(root.c_str(), 0755);
    dataHome = root + "/data";
    trashFiles = dataHome + "/Trash/files";
    trashInfo = dataHome + "/Trash/info";
    fs::create_directories(trashFiles);
    fs::create_directories(trashInfo);
    dataHomeEnv.emplace("XDG_DATA_HOME", dataHome);
    defaults = std::make_unique<vossa::UserDefaults>(root + "/defaults.json");
  }

  ~GuardFixture() override {
    guards.clear();
    dataHomeEnv.reset();
  }

  // A bundle folder (with a Contents folder inside) at root/<relative>, and the folders on the way.
  std::string makeBundle(const std::string& relative, mode_t mode = 0755) {
    std::string path = root + "/" + relative;
    fs::create_directories(path + "/Contents");
    ::chmod(path.c_str(), mode);
    return path;
  }

  // A guard of the bundle at `path` that counts its onChange calls, with the application's 2 s.
  vossa::blocking::AppBundleGuard& makeGuard(const std::string& path) {
    guards.push_back(std::make_unique<vossa::blocking::AppBundleGuard>(path, 2.0, *defaults, executor,
                                                                     [this] { return now(); }));
    guards.back()->setOnChange([this] { ++changes; });
    return *guards.back();
  }

  vossa::Date now() const { return vossa::Date(executor.now()); }

  // Waits (generously) for the guard's watch to see what has happened to the bundle.
  void seeEvents() { ASSERT_GT(executor.waitAndRun(20), 0) << "the guard saw no change of the bundle"; }

  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
  }
  static bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }
  long logged(const std::string& message) const {
    auto messages = logs.messages();
    return std::count(messages.begin(), messages.end(), message);
  }

  vossa::testsupport::TempFolder folder{{.prefix = "vossa-guardtest"}};
  std::string root = folder.path();
  std::string dataHome, trashFiles, trashInfo;
  vossa::ManualExecutor executor{800000000};
  vossa::LogCapture logs;
  std::unique_ptr<vossa::UserDefaults> defaults;
  std::vector<std::unique_ptr<vossa::blocking::AppBundleGuard>> guards;
  int changes = 0;

 private:
  std::optional<vossa::testsupport::ScopedEnv> dataHomeEnv;
};

inline constexpr const char* putBack = "Vossa was moved to the Bin during Ultra Hard mode and put itself back";
inline constexpr const char* released = "Vossa was unlocked and moved to the Bin during Ultra Hard mode";

}  // namespace guardtest
