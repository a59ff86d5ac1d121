#pragma once
// A computer in a temporary folder for the live catalogue: bundles and desktop entries written
// below it, a home and XDG folders pointing into it, a workspace that answers lookups from the
// entries as the desktop's own does (and counts them), and a count of the files opened below it.

#include <Foundation/ManualExecutor.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/Workspace.h>
#include <VossaAppCore/SystemAppCatalog.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace vossa::appcore::testing {

// Answers installedPath as the desktop does, from the entries the catalogue would read; counts the
// questions.
class DirectoryWorkspace final : public platform::Workspace {
 public:
  explicit DirectoryWorkspace(std::vector<std::string> entryFolders) : folders_(std::move(entryFolders)) {}

  std::vector<platform::RunningApp> runningApplications() const override { return {}; }
  std::optional<platform::RunningApp> frontmostApplication() const override { return std::nullopt; }
  bool activate(std::int32_t) override { return false; }
  bool hide(std::int32_t) override { return false; }
  std::optional<std::string> installedPath(const std::string& identifier) const override {
    ++questions;
    const platform::ApplicationDirectory directory(folders_, "C");
    if (const auto* app = directory.installed(identifier)) return app->path;
    return std::nullopt;
  }
  bool open(const std::string&) override { return false; }
  bool launch(const std::string&, bool) override { return false; }

  mutable int questions = 0;

 private:
  std::vector<std::string> folders_;
};

// Counts files and folders opened below a folder tree from the moment it is made.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& tree) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("inotify_init1 failed");
    namespace fs = std::filesystem;
    watch(tree);
    for (const auto& e : fs::recursive_directory_iterator(tree, fs::directory_options::skip_permission_denied)) {
      if (e.is_directory() && !e.is_symlink()) watch(e.path().string());
    }
    opened();  // the listing above opened them all once
  }
  ~OpenCounter() { ::close(fd_); }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // Opens since the last call.
  int opened() {
    int count = 0;
    alignas(inotify_event) char buffer[8192];
    while (true) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return count;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  void watch(const std::string& folder) { ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN); }
  int fd_;
};

class CatalogFixture {
 public:
  static constexpr const char* home = "/home/ada";
  static constexpr const char* userEntries = "/home/ada/.local/share/applications";
  static constexpr const char* systemEntries = "/usr/share/applications";

  CatalogFixture() {
    std::filesystem::create_directories(folder_.path() + "/Applications");
    std::filesystem::create_directories(folder_.path() + userEntries);
    std::filesystem::create_directories(folder_.path() + systemEntries);
  }

  const std::string& root() const { return folder_.path(); }
  std::string path(std::string_view absolute) const { return folder_.path() + std::string(absolute); }

  // Writes a file below the root (making its folders) and gives its full path.
  std::string write(std::string_view absolute, std::string_view content) const {
    const std::string p = path(absolute);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  // A bundle folder with its information dictionary.
  std::string bundle(std::string_view absolute, std::string_view infoJSON) const {
    write(std::string(absolute) + "/Contents/Info.json", infoJSON);
    return path(absolute);
  }
  std::string bundle(std::string_view absolute, std::string_view identifier, std::string_view category) const {
    std::string info = "{\"CFBundleIdentifier\": \"" + std::string(identifier) + "\"";
    if (!category.empty()) info += ", \"LSApplicationCategoryType\": \"" + std::string(category) + "\"";
    return bundle(absolute, info + "}");
  }
  // A desktop entry of an application in a folder of entries.
  std::string entry(std::string_view folder, std::string_view file, std::string_view name,
                    std::string_view extra = "") const {
    return write(std::string(folder) + "/" + std::string(file),
                 "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=true\n" + std::string(extra));
  }

  SystemAppCatalog& catalog() {
    if (!catalog_) {
      catalog_ = std::make_unique<SystemAppCatalog>(
          workspace, executor, SystemAppCatalogOptions{.root = folder_.path(), .locale = Locale("en_GB")});
    }
    return *catalog_;
  }

 private:
  testsupport::TempFolder folder_{{.prefix = "vossa-catalog"}};
  testsupport::ScopedEnv home_{"HOME", home};
  testsupport::ScopedEnv dataHome_{"XDG_DATA_HOME", std::string(home) + "/.local/share"};
  testsupport::ScopedEnv dataDirs_{"XDG_DATA_DIRS", "/usr/share"};
  testsupport::ScopedEnv path_{"PATH", "/usr/bin"};

 public:
  ManualExecutor executor;
  DirectoryWorkspace workspace{{folder_.path() + userEntries, folder_.path() + systemEntries}};

 private:
  std::unique_ptr<SystemAppCatalog> catalog_;
};

}  // namespace vossa::appcore::testing
